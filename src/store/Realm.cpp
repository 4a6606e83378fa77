#include "store/RealmPrivate.h"
#include "store/SchemaRegistry.h"
#include "store/StoreFaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace nuvra::store {

namespace {

QMutex& configMutex() {
    static QMutex m;
    return m;
}
Configuration& defaultConfig() {
    static Configuration c;
    return c;
}

// The handles of this thread, by file path.
thread_local QHash<QString, std::weak_ptr<Realm>> t_handles;

} // namespace

QString Configuration::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/Nuvra");
}

QString Configuration::defaultPath() {
    return defaultDirectory() + QLatin1String("/default.realm");
}

void Realm::setDefaultConfiguration(const Configuration& configuration) {
    if (configuration.classes.isEmpty()) {
        qCCritical(lcObjectStore) << "the store's configuration lists no classes";
        Q_ASSERT_X(false, "Realm::setDefaultConfiguration", "the store's configuration lists no classes");
    }
    setConfiguredClasses(configuration.classes);
    QMutexLocker lock(&configMutex());
    defaultConfig() = configuration;
}

Configuration Realm::defaultConfiguration() {
    QMutexLocker lock(&configMutex());
    Configuration c = defaultConfig();
    if (c.path.isEmpty())
        c.path = Configuration::defaultPath();
    return c;
}

RealmRef Realm::openDefault(StoreError* error) {
    return open(defaultConfiguration(), error);
}

RealmRef Realm::open(const Configuration& configuration, StoreError* error) {
    StoreError localError;
    StoreError* err = error ? error : &localError;
    const QString key = QFileInfo(configuration.path).absoluteFilePath();
    if (RealmRef existing = t_handles.value(key).lock()) {
        // A handle without observers follows the newest state whenever it is opened again; one
        // with observers advances when its notifications are delivered.
        RealmPrivate* d = existing->d.get();
        if (!d->inWrite && d->observers.empty())
            d->endRead();
        return existing;
    }
    std::shared_ptr<Core> core = Core::get(configuration, err);
    if (!core) {
        qCCritical(lcObjectStore).noquote() << "cannot open the store:" << err->message;
        return nullptr;
    }
    Connection* conn = core->takeConnection(err);
    if (!conn) {
        qCCritical(lcObjectStore).noquote() << "cannot open the store:" << err->message;
        return nullptr;
    }
    auto d = std::make_unique<RealmPrivate>();
    d->core = std::move(core);
    d->conn = conn;
    d->thread = QThread::currentThreadId();
    auto realm = std::make_shared<Realm>(std::move(d));
    realm->d->q = realm.get();
    t_handles.insert(key, realm);
    return realm;
}

Realm::Realm(std::unique_ptr<RealmPrivate> dd) : d(std::move(dd)) {}

Realm::~Realm() {
    if (d->inWrite)
        cancelWrite();
    d->endRead();
    d->core->removeObserving(d.get());
    d->notifier.reset();
    d->core->returnConnection(d->conn);
}

const Configuration& Realm::configuration() const {
    return d->core->config;
}
quint64 Realm::schemaVersion() const {
    return d->core->schemaVersion;
}

ClassRef Realm::schemaFor(const QString& className) const {
    const int i = d->schema().indexOf(className);
    return i < 0 ? nullptr : d->cls(i).schema;
}

bool RealmPrivate::checkThread(const char* what) const {
    if (onThread())
        return true;
    qCCritical(lcObjectStore) << what << "called on a thread other than its store handle's";
    return false;
}

void RealmPrivate::ensureRead() {
    if (inWrite || readOpen)
        return;
    forgetSnapshot();
    const quint64 finishedBefore = core->finished.load();
    if (!conn->exec("BEGIN")) {
        clearCaches();
        return;
    }
    readOpen = true;
    // Fix the snapshot now (a deferred BEGIN takes it at the first read).
    {
        auto st = conn->prepare("SELECT 1 FROM _meta LIMIT 1");
        if (st.isValid())
            st.step();
    }
    // Commits are made one at a time: every commit up to `finishedBefore` was done before the
    // snapshot was taken, and none numbered above `started` now had begun. When the two meet, the
    // snapshot holds exactly those commits.
    snapshotFrom = finishedBefore;
    snapshotTo = core->started.load();
    snapshotGeneration = snapshotFrom == snapshotTo ? snapshotFrom : 0;
    reconcileCaches(snapshotGeneration);
}

void RealmPrivate::endRead() {
    if (readOpen) {
        conn->exec("COMMIT");
        readOpen = false;
    }
    forgetSnapshot();
    bumpVersion();
}

bool RealmPrivate::requireWrite(const char* what) {
    if (!checkThread(what))
        return false;
    if (!inWrite) {
        qCCritical(lcObjectStore) << what << "called outside a write transaction";
        return false;
    }
    return true;
}

void RealmPrivate::fail(StoreError::Kind kind, const QString& message) {
    qCWarning(lcObjectStore).noquote() << "store write failed:" << message;
    if (inWrite && !writeError) {
        writeError = conn->lastFailure(kind);
        writeError->message = message;
    }
}

void Realm::refresh() {
    if (!d->checkThread("refresh") || d->inWrite)
        return;
    // With observers the handle moves together with their notifications, delivered right here.
    if (!d->observers.empty()) {
        if (!d->delivering)
            d->deliver();
        return;
    }
    d->endRead();
}

MaybeError Realm::beginWrite() {
    if (!d->onThread())
        return StoreError::make(StoreError::Kind::Thread,
                                QStringLiteral("a write begun on another thread than its handle's"));
    if (d->inWrite) {
        qCCritical(lcObjectStore) << "a write transaction was begun inside another one";
        return StoreError::make(StoreError::Kind::Transaction,
                                QStringLiteral("a write transaction is already running"));
    }
    // This thread's observers hear of the commits handed over so far before the write moves the
    // handle to the newest state (not from inside a delivery, and before taking the writer lock,
    // so an observer may itself write).
    if (!d->delivering && !d->observers.empty() && d->hasPending())
        d->deliver();
    ++d->core->writersWaiting;
    d->writeLock = std::unique_lock<std::mutex>(d->core->writeMutex);
    --d->core->writersWaiting;
    if (d->readOpen) {
        d->conn->exec("COMMIT");
        d->readOpen = false;
    }
    QString message;
    d->forgetSnapshot();
    if (!d->conn->exec("BEGIN IMMEDIATE", &message)) {
        const StoreError failure = d->conn->lastFailure(StoreError::Kind::Transaction);
        d->writeLock.unlock();
        qCCritical(lcObjectStore).noquote() << "cannot begin a write:" << message;
        return failure;
    }
    // Under the writer lock no commit is under way: the write starts from the last one.
    d->reconcileCaches(d->core->finished.load());
    d->bumpVersion();
    d->inWrite = true;
    d->log.clear();
    d->writeError.reset();
    return std::nullopt;
}

MaybeError Realm::commitWrite(const TokenList& withoutNotifying) {
    if (!d->onThread())
        return StoreError::make(StoreError::Kind::Thread,
                                QStringLiteral("a commit on another thread than its handle's"));
    if (!d->inWrite)
        return StoreError::make(StoreError::Kind::Transaction, QStringLiteral("no write transaction to commit"));
    MaybeError result;
    quint64 generation = 0;
    if (d->writeError) {
        result = d->writeError;
        result->kind = result->kind == StoreError::Kind::Block ? StoreError::Kind::Block : StoreError::Kind::Write;
        d->conn->exec("ROLLBACK");
    } else {
        QString message;
        generation = d->core->started.fetch_add(1) + 1;
        if (!d->conn->exec("COMMIT", &message)) {
            result = d->conn->lastFailure(StoreError::Kind::Commit);
            d->conn->exec("ROLLBACK");
        } else if (!d->log.isEmpty()) {
            // Only a commit that wrote something shows that the disk takes writes again.
            noteWriteCommitted(d->conn->db());
            for (auto it = d->log.classes.cbegin(); it != d->log.classes.cend(); ++it)
                d->core->lastChange[size_t(it.key())].store(generation);
        }
        d->core->finished.store(generation);
    }
    if (result) {
        qCCritical(lcObjectStore).noquote() << "a write was not committed:" << result->message;
    } else if (d->log.isEmpty()) {
        d->core->recordCommit(generation, nullptr);
    } else {
        auto record = std::make_shared<CommitRecord>();
        record->log = std::move(d->log);
        record->log.normalise();
        for (const NotificationToken* token : withoutNotifying)
            if (token)
                record->skip.insert(token->id());
        d->core->recordCommit(generation, record);
        d->core->publish(record);
    }
    d->log.clear();
    d->writeError.reset();
    d->inWrite = false;
    // The next read takes a new snapshot, which may already hold other threads' later commits. The
    // caches stay labelled with the state the write began from, so that snapshot drops every row
    // and list this commit (and any later one) touched.
    if (result)
        d->clearCaches();
    d->bumpVersion();
    d->writeLock.unlock();
    return result;
}

void Realm::cancelWrite() {
    if (!d->checkThread("cancelWrite") || !d->inWrite)
        return;
    d->conn->exec("ROLLBACK");
    d->log.clear();
    d->writeError.reset();
    d->inWrite = false;
    d->clearCaches();
    d->bumpVersion();
    d->writeLock.unlock();
    if (d->hasPending())
        d->schedule();
}

bool Realm::isInWriteTransaction() const {
    return d->inWrite;
}

MaybeError Realm::finishWrite(const TokenList& withoutNotifying, MaybeError blockError) {
    if (blockError) {
        if (d->inWrite)
            cancelWrite();
        blockError->kind = StoreError::Kind::Block;
        qCWarning(lcObjectStore).noquote() << "a write block failed:" << blockError->message;
        return blockError;
    }
    if (!d->inWrite)
        return std::nullopt;
    return commitWrite(withoutNotifying);
}

Object Realm::getOrCreate(const QString& className, const QVariant& primaryKey, StoreError* error) {
    StoreError localError;
    StoreError* err = error ? error : &localError;
    const int cls = d->schema().indexOf(className);
    if (cls < 0) {
        *err = StoreError::make(StoreError::Kind::Schema, className + QLatin1String(" is not a class of the store"));
        return Object();
    }
    if (Object existing = object(className, primaryKey))
        return existing;
    const ObjectSchema& s = *d->cls(cls).schema;
    if (s.primaryKeyIndex() < 0) {
        *err = StoreError::make(StoreError::Kind::Schema, className + QLatin1String(" has no primaryKey defined"));
        qCCritical(lcObjectStore).noquote() << err->message;
        return Object();
    }
    Object created;
    MaybeError failed = safeWrite([&] {
        // Inside the write the handle sees the newest state: another thread's object is kept.
        created = create(className, QVariantMap{{s.primaryKey(), primaryKey}}, UpdatePolicy::Modified);
    });
    if (failed) {
        *err = *failed;
        return Object();
    }
    return object(className, primaryKey);
}

} // namespace nuvra::store
