/*
 * Opens a store file once per process and shares the resulting Core among the handles that ask for
 * the same path. Core::get looks in the registry first; otherwise it prepares the file, opens a
 * connection and runs setUp, which creates or migrates the tables and matches the indexes in one
 * transaction. The Core is registered after that has succeeded. From then on it serves several
 * threads: mutex_ guards its idle connections, the history of commits by generation, the cached
 * query results, the parked trackers and the observing handles. Whether a cached result still
 * holds is decided by checking the history between two generations.
 */
#include "store/MigrationState.h"
#include "store/SchemaSql.h"
#include "store/StoreFaults.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuvra::store {

namespace {

// Recursive because Core::get holds it through the migration block, which is the application's own
// code on the same thread; with a plain mutex, opening a store from there would deadlock.
QRecursiveMutex& registryMutex() {
    static QRecursiveMutex m;
    return m;
}
// Files stay open for the life of the process once opened, so opening a handle again is cheap.
QHash<QString, std::shared_ptr<Core>>& registry() {
    // Guarded by registryMutex(). The key is the absolute path, so a relative and an absolute
    // spelling of one path find the same Core.
    static QHash<QString, std::shared_ptr<Core>> r;
    return r;
}

bool sameClasses(const QList<ClassRef>& a, const QList<ClassRef>& b) {
    // The list comparison is the short way; classes that differ by it but serialise to the same
    // JSON still count as the same.
    if (a == b)
        return true;
    return schemaToJson(a) == schemaToJson(b);
}

// The file is private to the user; SQLite gives its -wal and -shm files the same mode.
bool prepareFile(const QString& path, StoreError* error) {
    const QFileInfo info(path);
    // mkpath returns just a bool. Clearing errno first keeps a stale code from an earlier call out
    // of the message.
    errno = 0;
    if (!QDir().mkpath(info.absolutePath())) {
        // Why it could not be made: the system's word, else whether the nearest folder that is
        // there may be written.
        int why = errno;
        QDir existing(info.absolutePath());
        while (!existing.exists() && existing.cdUp()) {}
        if (!why && ::access(QFile::encodeName(existing.absolutePath()).constData(), W_OK) != 0)
            why = errno;
        *error =
            StoreError::make(StoreError::Kind::Open,
                             QStringLiteral("cannot create the folder %1%2")
                                 .arg(info.absolutePath(),
                                      why ? QStringLiteral(": ") + QString::fromLocal8Bit(strerror(why)) : QString()),
                             SQLITE_CANTOPEN, why);
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    // The mode given here applies when the file is created, hence the fchmod for one that already
    // exists. The descriptor has to be closed before SQLite opens the file, since closing any
    // descriptor of a file drops the POSIX locks the process holds on it.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Copied at once: building the message may call functions that change errno.
        const int why = errno;
        *error = StoreError::make(StoreError::Kind::Open,
                                  QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(strerror(why))),
                                  SQLITE_CANTOPEN, why);
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

// Stops at the first failure and leaves the earlier statements in effect, so callers run it inside
// a transaction they can roll back.
bool execAll(Connection* c, const QList<QByteArray>& statements, QString* error) {
    for (const QByteArray& s : statements)
        if (!c->exec(s.constData(), error))
            return false;
    return true;
}

// A missing key is no failure: the result is true and `value` stays as it was. setUp relies on
// this, taking a schema value that is still invalid as the sign of a new file.
bool readMeta(Connection* c, const char* key, QVariant* value, QString* error) {
    auto st = c->prepare("SELECT value FROM _meta WHERE key=?", error);
    if (!st.isValid())
        return false;
    st.bindText(1, QString::fromLatin1(key));
    const int rc = st.step();
    if (rc == SQLITE_ROW)
        *value = st.columnValue(0);
    else if (rc != SQLITE_DONE) {
        *error = c->lastError();
        return false;
    }
    return true;
}

// REPLACE works through the primary key on `key`, so a second write overwrites the first instead
// of adding a row.
bool writeMeta(Connection* c, const char* key, const QVariant& value, QString* error) {
    auto st = c->prepare("INSERT OR REPLACE INTO _meta(key, value) VALUES(?, ?)", error);
    if (!st.isValid())
        return false;
    st.bindText(1, QString::fromLatin1(key));
    st.bind(2, value);
    if (st.step() != SQLITE_DONE) {
        *error = c->lastError();
        return false;
    }
    return true;
}

// Expects a name already in double quotes: the opening quote is cut off and put back before the
// prefix, so "Note" becomes "_old_Note" with the closing quote kept.
QByteArray oldName(const QByteArray& quotedName) {
    return "\"_old_" + quotedName.mid(1);
}

// Brings the tables of `oldClasses` to the new schema: every old table is set aside, the new ones
// are made and filled with the values whose property kept its name and kind, the migration block
// sees old and new objects, then the old tables go.
bool migrate(Connection* c, const QList<ClassRef>& oldClasses, const SchemaInfo& info, const Configuration& config,
             quint64 oldVersion, QString* error) {
    SchemaInfo oldInfo;
    {
        QString ignored;
        // Old link targets may be gone; resolve what still resolves.
        QList<ClassRef> resolvable;
        for (const ClassRef& cls : oldClasses)
            resolvable << cls;
        // When the links do not resolve, a bare SchemaInfo is enough: the copy below needs just
        // the position of a class by name and its old ObjectSchema, not the resolved properties.
        if (!buildSchemaInfo(resolvable, &oldInfo, &ignored)) {
            oldInfo = SchemaInfo();
            for (const ClassRef& cls : oldClasses) {
                ClassInfo ci;
                // The index must equal the position in `classes`, as byName leads from a name to
                // that position.
                ci.index = int(oldInfo.classes.size());
                ci.schema = cls;
                ci.name = cls->name();
                ci.table = classTable(cls->name());
                oldInfo.byName.insert(ci.name, ci.index);
                oldInfo.classes.push_back(ci);
            }
        }
    }
    // Set the old tables aside and drop their indexes, whose names the new tables reuse.
    QList<QByteArray> oldTables;
    for (const ClassRef& cls : oldClasses) {
        // A class owns one table for its objects and one more for each list property, so a class
        // with two lists sets three tables aside.
        QList<QByteArray> tables{classTable(cls->name())};
        for (const Property& p : cls->properties())
            if (p.type == PropertyType::List || p.type == PropertyType::ValueList)
                tables << listTable(cls->name(), p.name);
        for (const QByteArray& t : tables) {
            // The names are gathered first and the query ends with its block, because SQLite
            // refuses to drop an index while a SELECT is still running on the connection.
            QStringList indexes;
            {
                // Indexes with NULL as their SQL are those SQLite made itself for a constraint;
                // they cannot be dropped by name and go with their table.
                auto st = c->prepare(
                    "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL AND tbl_name=?", error);
                if (!st.isValid())
                    return false;
                // sqlite_master holds bare names, so the quotes come off: the six characters of
                // "Note" with its quotes give mid(1, 4), which is Note.
                st.bindText(1, QString::fromUtf8(t.mid(1, t.size() - 2)));
                while (st.step() == SQLITE_ROW)
                    indexes << st.columnText(0);
            }
            for (const QString& ix : indexes)
                if (!c->exec("DROP INDEX " + quoted(ix), error))
                    return false;
            if (!c->exec("ALTER TABLE " + t + " RENAME TO " + oldName(t), error))
                return false;
            oldTables << oldName(t);
        }
    }
    // Possible only now that the renames have freed the table names.
    for (const ClassInfo& ci : info.classes)
        if (!execAll(c, createStatements(ci), error))
            return false;
    // Copy what kept its name and kind.
    for (const ClassInfo& ci : info.classes) {
        // A class the old schema lacks starts with an empty table. An old class the new schema
        // lacks is not copied; its rows can be read until the old tables are dropped.
        const int oldIndex = oldInfo.indexOf(ci.name);
        if (oldIndex < 0)
            continue;
        const ObjectSchema& oldSchema = *oldInfo.classes[oldIndex].schema;
        // Both lists grow in step, and `defaults` follows the order of the question marks. With a
        // kept, b turned from optional to required and c new, the columns are _id, a, b, c, the
        // selects _id, a, COALESCE(b, ?), ?, and the defaults those of b and c. Copying _id lets
        // each object keep its row id.
        QByteArray columns = "_id", selects = "_id";
        QVariantList defaults;
        for (int i = 0; i < ci.schema->propertyCount(); ++i) {
            const Property& p = ci.schema->property(i);
            const int oi = oldSchema.indexOf(p.name);
            const Property* op = oi >= 0 ? &oldSchema.property(oi) : nullptr;
            // Properties are matched by name, so a renamed one counts as new and gets its default.
            // Being optional is not part of the kind; it is dealt with below.
            const bool sameKind =
                op && op->type == p.type && op->targetClass == p.targetClass && op->elementType == p.elementType;
            if (p.isStoredColumn()) {
                columns += ", " + ci.props[i].column;
                bool ok = false;
                const QVariant def = toStorage(p.type, p.defaultValue, p.optional, &ok);
                // The old value can be taken as it is unless it may be null where the new property
                // allows none. Optional to optional, required to optional and required to required
                // copy directly; optional to required needs the default for its nulls.
                if (sameKind && (p.optional || !op->optional)) {
                    selects += ", " + ci.props[i].column;
                } else if (sameKind) {
                    selects += ", COALESCE(" + ci.props[i].column + ", ?)";
                    defaults << def;
                } else {
                    selects += ", ?";
                    defaults << def;
                }
            } else if ((p.type == PropertyType::List || p.type == PropertyType::ValueList) && sameKind) {
                // SELECT * relies on both list tables having the same columns in the same order,
                // which the equal kind stands for. A list whose kind changed starts empty.
                const QByteArray t = ci.props[i].listTable;
                if (!c->exec("INSERT INTO " + t + " SELECT * FROM " + oldName(t), error))
                    return false;
            }
        }
        auto st = c->prepare(
            "INSERT INTO " + ci.table + "(" + columns + ") SELECT " + selects + " FROM " + oldName(ci.table), error);
        if (!st.isValid())
            return false;
        // SQLite counts parameters from 1, so defaults[0] fills the first question mark.
        for (int i = 0; i < defaults.size(); ++i)
            st.bind(i + 1, defaults[i]);
        if (st.step() != SQLITE_DONE) {
            *error = c->lastError();
            return false;
        }
    }
    // The block runs after the copy, so it finds the carried-over values in place, and before the
    // old tables go, so it can still read them. `state` points at locals of this call and must not
    // be used after it; a failure is reported through state.error alone.
    if (config.migration) {
        MigrationState state;
        state.conn = c;
        for (const ClassRef& cls : oldClasses)
            state.oldClasses.insert(cls->name(), cls);
        state.newSchema = &info;
        state.oldVersion = oldVersion;
        state.newVersion = config.schemaVersion;
        Migration migration(&state);
        config.migration(migration, oldVersion);
        if (!state.error.isEmpty()) {
            *error = state.error;
            return false;
        }
    }
    // Reached on success only. After an earlier failure the renamed tables are still there, and
    // the caller's ROLLBACK gives them their names back.
    for (const QByteArray& t : oldTables)
        if (!c->exec("DROP TABLE " + t, error))
            return false;
    return true;
}

// Class Note with the properties folder and date gives qx_Note_folder_date; the other order is
// another index. dropUnlistedIndexes finds these indexes by the qx_ prefix, so the two must change
// together.
QString indexName(const StoreIndex& index) {
    return QLatin1String("qx_") + index.className + QLatin1Char('_') + index.properties.join(QLatin1Char('_'));
}

// Configured indexes the configuration no longer lists: every write pays for an index, so one no
// query needs any more goes.
bool dropUnlistedIndexes(Connection* c, const Configuration& config, QString* error) {
    QSet<QString> listed;
    for (const StoreIndex& index : config.indexes)
        listed.insert(indexName(index));
    QStringList unlisted;
    {
        // substr compares the prefix exactly, where the underscore in a LIKE pattern would match
        // any character. The names are gathered before the first DROP for the same reason as in
        // migrate.
        auto st = c->prepare("SELECT name FROM sqlite_master WHERE type='index' AND substr(name, 1, 3)='qx_'", error);
        if (!st.isValid())
            return false;
        while (st.step() == SQLITE_ROW)
            if (const QString name = st.columnText(0); !listed.contains(name))
                unlisted << name;
    }
    for (const QString& name : std::as_const(unlisted))
        if (!c->exec("DROP INDEX " + quoted(name), error))
            return false;
    return true;
}

// The configured indexes the file lacks, made now (a file written before they were configured
// gains them here, rows untouched), and those it no longer lists dropped.
bool createIndexes(Connection* c, const SchemaInfo& info, const Configuration& config, QString* error) {
    if (!dropUnlistedIndexes(c, config, error))
        return false;
    for (const StoreIndex& index : config.indexes) {
        const int cls = info.indexOf(index.className);
        if (cls < 0)
            continue; // a class this store does not hold
        // Checked here because an empty column list would reach SQLite as a syntax error that does
        // not name the class.
        if (index.properties.isEmpty()) {
            *error = QStringLiteral("an index of %1 names no property").arg(index.className);
            return false;
        }
        const ClassInfo& ci = info.classes[size_t(cls)];
        QByteArray columns;
        for (const QString& property : index.properties) {
            // A property without a column in the class's own table, such as a list, cannot be
            // indexed, so it is refused along with unknown names.
            const int prop = ci.schema->indexOf(property);
            if (prop < 0 || !ci.schema->property(prop).isStoredColumn()) {
                *error =
                    QStringLiteral("an index names %1.%2, which is no stored property").arg(index.className, property);
                return false;
            }
            columns += (columns.isEmpty() ? "" : ", ") + ci.props[size_t(prop)].column;
        }
        // IF NOT EXISTS goes by the name alone. That is enough because the name spells out the
        // class and the properties in order. After a migration the old indexes are gone, so they
        // are built here over the filled tables.
        if (!c->exec("CREATE INDEX IF NOT EXISTS " + quoted(indexName(index)) + " ON " + ci.table + "(" + columns + ")",
                     error))
            return false;
    }
    return true;
}

// The same classes, whatever order the configuration lists them in.
bool sameSchemaJson(const QByteArray& a, const QByteArray& b) {
    if (a == b)
        return true;
    // Keying by class name takes the order out: [A, B] and [B, A] give equal maps. Text that does
    // not parse gives an empty map and so differs from text that lists a class.
    const auto byName = [](const QByteArray& json) {
        QMap<QString, QJsonValue> classes;
        for (const QJsonValue& cls : QJsonDocument::fromJson(json).array())
            classes.insert(cls.toObject().value(QLatin1String("name")).toString(), cls);
        return classes;
    };
    return byName(a) == byName(b);
}

// Realm::compact gives free pages back in steps, which needs incremental auto-vacuum. A new file
// gets it before its first table; a file made without it is rebuilt once, as it opens (no other
// connection of this process has it open yet). A failed rebuild leaves the file as it was.
void useIncrementalVacuum(Connection* c) {
    QString message;
    {
        auto mode = c->prepare("PRAGMA auto_vacuum", &message);
        // Mode 2 is INCREMENTAL, so there is nothing to do. The statement must end with this
        // block, as VACUUM fails while another statement is running.
        if (!mode.isValid() || mode.step() != SQLITE_ROW || mode.columnInt(0) == 2)
            return;
    }
    bool hasTables = false;
    {
        auto st = c->prepare("SELECT count(*) FROM sqlite_master", &message);
        hasTables = st.isValid() && st.step() == SQLITE_ROW && st.columnInt(0) > 0;
    }
    if (!c->exec("PRAGMA auto_vacuum=INCREMENTAL", &message) || (hasTables && !c->exec("VACUUM", &message)))
        qCWarning(lcObjectStore).noquote() << "the store keeps its free pages:" << message;
}

// On failure `error` is filled in, an open transaction is rolled back, and the connection stays
// the caller's to delete.
bool setUp(Connection* c, const QList<ClassRef>& classes, const SchemaInfo& info, const Configuration& config,
           StoreError* error) {
    QString message;
    QVariant mode;
    // Comes before the switch to WAL and before BEGIN: a new file needs its vacuum mode before
    // anything is written to it, and VACUUM cannot run inside a transaction.
    useIncrementalVacuum(c);
    {
        auto st = c->prepare("PRAGMA journal_mode=WAL", &message);
        if (!st.isValid() || st.step() != SQLITE_ROW) {
            *error = c->lastFailure(StoreError::Kind::Open);
            // Empty when the statement compiled but its step failed; the text from lastFailure
            // then stays.
            if (!message.isEmpty())
                error->message = message;
            return false;
        }
        mode = st.columnValue(0);
    }
    if (mode.toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        *error = StoreError::make(StoreError::Kind::Open, QStringLiteral("the store cannot use write-ahead logging"));
        return false;
    }
    // IMMEDIATE takes the write lock before _meta is read. When two processes open a new file
    // together, the second waits here, up to the busy timeout, and then reads the schema the first
    // has written instead of creating the tables again.
    if (!c->exec("BEGIN IMMEDIATE", &message)) {
        *error = c->lastFailure(StoreError::Kind::Open);
        error->message = message;
        return false;
    }
    // The codes of the statement that failed, read before the rollback replaces them; none for a
    // failure of another kind (a newer file).
    auto rollback = [&](StoreError::Kind kind, const QString& why, bool fromSqlite = true) {
        *error = fromSqlite ? c->lastFailure(kind) : StoreError::make(kind, QString());
        error->message = why;
        c->exec("ROLLBACK");
        return false;
    };
    if (!c->exec("CREATE TABLE IF NOT EXISTS _meta(key TEXT PRIMARY KEY, value)", &message))
        return rollback(StoreError::Kind::Open, message);
    QVariant storedVersion, storedSchema;
    if (!readMeta(c, "schemaVersion", &storedVersion, &message) || !readMeta(c, "schema", &storedSchema, &message))
        return rollback(StoreError::Kind::Open, message);
    const QByteArray newSchemaJson = schemaJsonText(classes);
    // No stored schema means a new file: the tables are made directly and the migration block does
    // not run.
    if (!storedSchema.isValid()) {
        for (const ClassInfo& ci : info.classes)
            if (!execAll(c, createStatements(ci), &message))
                return rollback(StoreError::Kind::Open, message);
    } else {
        const quint64 oldVersion = storedVersion.toULongLong();
        // Stops before any table is changed, so an older program leaves a newer file as it found
        // it.
        if (oldVersion > config.schemaVersion)
            return rollback(
                StoreError::Kind::Schema,
                QStringLiteral("the store was written by a newer version (schema %1, this program knows %2)")
                    .arg(oldVersion)
                    .arg(config.schemaVersion),
                false);
        const QByteArray oldJson = storedSchema.toByteArray();
        // The usual reopening: tables and _meta stay untouched and just the indexes are matched to
        // the configuration. A higher version with the same classes does not come this way, so its
        // migration block still runs.
        if (oldVersion == config.schemaVersion && sameSchemaJson(oldJson, newSchemaJson)) {
            if (!createIndexes(c, info, config, &message))
                return rollback(StoreError::Kind::Schema, message);
            // rollback returns false, so the whole expression is true exactly when the COMMIT
            // succeeded.
            return c->exec("COMMIT", &message) || rollback(StoreError::Kind::Open, message);
        }
        if (oldVersion == config.schemaVersion)
            qCWarning(lcObjectStore) << "the store's classes changed without a new schema version; migrating";
        const QList<ClassRef> oldClasses = schemaFromJson(QJsonDocument::fromJson(oldJson).array());
        if (!migrate(c, oldClasses, info, config, oldVersion, &message))
            return rollback(StoreError::Kind::Migration, message);
    }
    // Written in the transaction that changed the tables, so a crash leaves either the old schema
    // with the old tables or the new with the new.
    if (!writeMeta(c, "schemaVersion", qulonglong(config.schemaVersion), &message) ||
        !writeMeta(c, "schema", newSchemaJson, &message))
        return rollback(StoreError::Kind::Open, message);
    if (!createIndexes(c, info, config, &message))
        return rollback(StoreError::Kind::Schema, message);
    if (!c->exec("COMMIT", &message))
        return rollback(StoreError::Kind::Open, message);
    return true;
}

} // namespace

// Holds the registry lock from the lookup to the insertion, so two threads asking for one path
// cannot both set the file up. Returns null with `error` filled in on failure, and registers
// nothing then.
std::shared_ptr<Core> Core::get(const Configuration& configuration, StoreError* error) {
    const QString path = QFileInfo(configuration.path).absoluteFilePath();
    QMutexLocker lock(&registryMutex());
    // A failure to open goes to the caller, which asks about the file; it is not a fault found later.
    const QuietFaults quiet;
    const QList<ClassRef>& wanted = configuration.classes;
    if (wanted.isEmpty()) {
        *error =
            StoreError::make(StoreError::Kind::Schema, QStringLiteral("the store's configuration lists no classes"));
        return nullptr;
    }
    if (std::shared_ptr<Core> existing = registry().value(path)) {
        // Version, classes and indexes must all match for the Core to be shared; a difference in
        // any of them means the file has to be set up again.
        if (existing->schemaVersion == configuration.schemaVersion && sameClasses(existing->config.classes, wanted) &&
            existing->config.indexes == configuration.indexes) {
            return existing;
        }
        if (existing.use_count() > 2) { // the registry's and ours: nobody else holds it
            *error = StoreError::make(StoreError::Kind::Schema,
                                      QStringLiteral("the store is open with another schema in this process"));
            return nullptr;
        }
        // Dropping both references destroys the old Core and closes its pooled connections, before
        // the new one changes the file.
        registry().remove(path);
        existing.reset();
    }

    auto core = std::make_shared<Core>();
    core->config = configuration;
    core->path = path;
    core->schemaVersion = configuration.schemaVersion;
    const QList<ClassRef> classes = wanted;
    core->config.classes = classes;
    QString message;
    // Done before the file is touched, so a schema that does not resolve creates no file.
    if (!buildSchemaInfo(classes, &core->schema, &message)) {
        *error = StoreError::make(StoreError::Kind::Schema, message);
        return nullptr;
    }
    // Counts up from 1 across all paths, so a file opened again after its Core was replaced has a
    // different identity.
    static std::atomic<quint64> opened{0};
    core->identity = ++opened;
    // Atomics can be neither copied nor moved, so the vector is built at its final size, one entry
    // per class, and cannot grow later.
    core->lastChange = std::vector<std::atomic<quint64>>(core->schema.classes.size());
    if (!prepareFile(path, error))
        return nullptr;
    Connection* c = Connection::open(path, &message, error);
    if (!c)
        return nullptr;
    // The connection is not in the pool yet, so the Core's destructor would not delete it.
    if (!setUp(c, classes, core->schema, core->config, error)) {
        delete c;
        return nullptr;
    }
    // No lock is needed: until it is registered, no other thread can reach this Core.
    core->pool_.push_back(c);
    registry().insert(path, core);
    return core;
}

// Closes the idle connections only; one that was taken and not returned still belongs to its
// taker.
Core::~Core() {
    for (Connection* c : pool_)
        delete c;
}

// The caller holds mutex_. The range leaves out `from` and includes `to`: 5 to 8 checks commits 6,
// 7 and 8, and equal generations pass without a check. A commit kept with a null record counts as
// touching nothing.
bool Core::untouched(const Query& query, const CompiledQuery& compiled, quint64 from, quint64 to,
                     bool ignoreSourceList) const {
    for (quint64 g = from + 1; g <= to; ++g) {
        auto it = history_.find(g);
        if (it == history_.end())
            return false; // not known (an old, failed or unfinished commit): assume it mattered
        if (it->second.record && logTouches(query, compiled, it->second.record->log, ignoreSourceList))
            return false;
    }
    return true;
}

// Merges as it goes, so after a false result `merged` may hold part of the range and must be
// thrown away.
bool Core::changesBetween(quint64 from, quint64 to, ChangeLog* merged) {
    QMutexLocker lock(&mutex_);
    for (quint64 g = from + 1; g <= to; ++g) {
        auto it = history_.find(g);
        if (it == history_.end())
            return false;
        if (it->second.record)
            merged->merge(it->second.record->log);
    }
    return true;
}

bool Core::unchangedBetween(const Query& query, const CompiledQuery& compiled, quint64 from, quint64 to) {
    QMutexLocker lock(&mutex_);
    return untouched(query, compiled, from, to);
}

// An entry is valid for the generations from `from` to `to`, and a hit outside widens it. Stored
// at 10 and asked at 12, it needs commits 11 and 12 not to matter and then covers 10 to 12; asked
// at 8, it needs the same of 9 and 10. A failed check leaves the entry for readers at the
// generations it covers.
bool Core::cachedIds(const QByteArray& key, quint64 generation, RowIds* ids) {
    QMutexLocker lock(&mutex_);
    auto it = idCache_.find(key);
    if (it == idCache_.end())
        return false;
    CachedIds& e = it.value();
    if (generation > e.to) {
        if (!untouched(e.query, e.compiled, e.to, generation))
            return false;
        e.to = generation;
    } else if (generation < e.from) {
        if (!untouched(e.query, e.compiled, generation, e.from))
            return false;
        e.from = generation;
    }
    *ids = e.ids;
    return true;
}

// Works forwards only, from the newest generation the entry is known to hold for, and does not
// widen it: the check ignores the source list, so passing it does not prove the ids still valid.
SharedKeys Core::reusableKeys(const QByteArray& key, quint64 generation) {
    QMutexLocker lock(&mutex_);
    auto it = idCache_.constFind(key);
    if (it == idCache_.constEnd() || !it->keys || generation < it->to ||
        !untouched(it->query, it->compiled, it->to, generation, true))
        return nullptr;
    return it->keys;
}

void Core::cacheIds(const QByteArray& key, quint64 generation, const RowIds& ids, const Query& query,
                    const CompiledQuery& compiled, SharedKeys keys) {
    QMutexLocker lock(&mutex_);
    // The 65th key empties the whole cache; storing a key again replaces its entry and evicts
    // nothing.
    if (idCache_.size() >= 64 && !idCache_.contains(key))
        idCache_.clear();
    // Only what decides validity: predicates may hold objects, and so their store handle.
    Query source = query;
    source.predicates.clear();
    CompiledQuery deps = compiled;
    deps.binds.clear();
    idCache_.insert(key, CachedIds{generation, generation, ids, std::move(source), std::move(deps), std::move(keys)});
}

// A tracker build goes through claimTrackerBuild, startTrackerBuild and parkTracker, and
// takeParkedTracker collects the result. The entry in parked_ is the claim: false here means the
// key is already claimed or parked, or that 16 builds are under way.
bool Core::claimTrackerBuild(const QByteArray& key) {
    constexpr qsizetype kMostParked = 16;
    QMutexLocker lock(&mutex_);
    if (parked_.contains(key))
        return false;
    if (parked_.size() >= kMostParked) {
        // Trackers nobody took (their observation ended first) make room; builds under way stay,
        // as observations wait for them.
        parked_.removeIf([](const auto& entry) { return entry.value().ready; });
        if (parked_.size() >= kMostParked)
            return false;
    }
    parked_.insert(key, ParkedTracker{});
    return true;
}

// True for one caller per claim. False also when the entry was taken before the build began, so
// that build need not run.
bool Core::startTrackerBuild(const QByteArray& key) {
    QMutexLocker lock(&mutex_);
    auto it = parked_.find(key);
    if (it == parked_.end() || it->ready || it->started)
        return false;
    it->started = true;
    return true;
}

// Counts a claimed build that has not started yet as well.
bool Core::trackerBuildUnderWay(const QByteArray& key) {
    QMutexLocker lock(&mutex_);
    auto it = parked_.constFind(key);
    return it != parked_.constEnd() && !it->ready;
}

void Core::parkTracker(const QByteArray& key, quint64 generation, std::shared_ptr<ResultTracker> tracker) {
    QMutexLocker lock(&mutex_);
    auto it = parked_.find(key);
    // Taken meanwhile (the delivery built its own) leaves nothing to keep; either way the
    // observations that waited for this build are delivered now.
    if (it != parked_.end() && !it->ready) {
        // A null tracker or generation 0 stands for a build without a result; erasing the entry
        // lets the key be claimed again.
        if (tracker && generation)
            *it = ParkedTracker{true, true, generation, std::move(tracker)};
        else
            parked_.erase(it);
    }
    // One condition serves all keys, so each waiter is woken and looks at its own entry again.
    parkedChanged_.wakeAll();
    for (RealmPrivate* h : std::as_const(observing_))
        h->schedule();
}

// Removes the entry whatever its state. Taking an unfinished one returns null, and the build then
// finds its claim gone in startTrackerBuild or parkTracker.
std::shared_ptr<ResultTracker> Core::takeParkedTracker(const QByteArray& key, quint64* generation, bool wait) {
    QMutexLocker lock(&mutex_);
    auto it = parked_.find(key);
    // Waits only for a build that has started; one still queued might not begin soon, so it is
    // taken away instead.
    while (wait && it != parked_.end() && !it->ready && it->started) {
        parkedChanged_.wait(&mutex_);
        // The wait releases mutex_, and other threads may change the hash meanwhile, so the old
        // iterator cannot be used.
        it = parked_.find(key);
    }
    if (it == parked_.end())
        return nullptr;
    ParkedTracker parked = std::move(*it);
    parked_.erase(it);
    *generation = parked.generation;
    return parked.ready ? std::move(parked.tracker) : nullptr;
}

namespace {

// The rows a log names (inserted, deleted, changed) and its lists' operations.
qsizetype logEntries(const ChangeLog& log) {
    qsizetype entries = log.lists.size();
    for (const ClassChanges& c : log.classes)
        entries += c.inserted.size() + c.deleted.size() + c.modified.size();
    for (const ListOps& ops : log.listOps)
        entries += qsizetype(ops.ops.size());
    return entries;
}

// The last commits are kept, up to this many, and fewer when they name many rows: the hourly trim
// deletes tens of thousands, and 256 commits of pages and trims held megabytes for as long as the
// program ran. An observer further behind than what is kept evaluates its result again.
constexpr size_t kMostKeptCommits = 256;
constexpr qsizetype kMostKeptEntries = 40000;
// However many rows they name: observers a few commits behind are the common case.
constexpr size_t kFewestKeptCommits = 8;

} // namespace

void Core::recordCommit(quint64 generation, const std::shared_ptr<const CommitRecord>& record) {
    QMutexLocker lock(&mutex_);
    // Finds or creates the entry. Taking its old count off first keeps the total right when a
    // generation is recorded twice.
    PastCommit& kept = history_[generation];
    historyEntries_ -= kept.entries;
    kept = {record, record ? logEntries(record->log) : 0};
    historyEntries_ += kept.entries;
    // With 20 commits naming 44,000 entries, the first of 3,000 and the next of 1,000, both go and
    // the loop stops at exactly 40,000 with 18 left. One huge commit can exceed the limit, as the
    // last eight stay regardless.
    while (history_.size() > kMostKeptCommits ||
           (history_.size() > kFewestKeptCommits && historyEntries_ > kMostKeptEntries)) {
        historyEntries_ -= history_.begin()->second.entries;
        history_.erase(history_.begin());
    }
}

// The caller owns the connection until returnConnection. A new one is opened outside the lock, so
// a slow open does not hold up other threads, and it skips setUp because tables and WAL mode are
// already in the file.
Connection* Core::takeConnection(StoreError* error) {
    {
        QMutexLocker lock(&mutex_);
        if (!pool_.empty()) {
            Connection* c = pool_.back();
            pool_.pop_back();
            return c;
        }
    }
    QString message;
    return Connection::open(path, &message, error);
}

// Takes ownership back; up to four idle connections are kept and a further one is closed.
void Core::returnConnection(Connection* connection) {
    QMutexLocker lock(&mutex_);
    if (pool_.size() < 4)
        pool_.push_back(connection);
    else
        delete connection;
}

void Core::addObserving(RealmPrivate* handle) {
    QMutexLocker lock(&mutex_);
    // A handle listed twice would receive each commit twice.
    if (!observing_.contains(handle))
        observing_.append(handle);
}

// Must run before the handle is destroyed, as the list holds plain pointers. publish and
// parkTracker call handles under the same mutex, so once this returns no such call is still
// running.
void Core::removeObserving(RealmPrivate* handle) {
    QMutexLocker lock(&mutex_);
    observing_.removeAll(handle);
}

// Runs under mutex_, which is not recursive: enqueue must not call back into a method of this Core
// that locks it.
void Core::publish(const std::shared_ptr<const CommitRecord>& record) {
    QMutexLocker lock(&mutex_);
    for (RealmPrivate* h : std::as_const(observing_))
        h->enqueue(record);
}

} // namespace nuvra::store
