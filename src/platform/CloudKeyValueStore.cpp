#include "platform/CloudKeyValueStore.h"

#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/TypedValue.h"
#include "platform/Guarded.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QStandardPaths>

namespace nuvra::platform {

namespace {

QStringList changedKeys(const QVariantMap& before, const QVariantMap& after) {
    QSet<QString> keys;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()) || after.value(it.key()) != it.value())
            keys.insert(it.key());
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            keys.insert(it.key());
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    return sorted;
}

} // namespace

CloudKeyValueStore::CloudKeyValueStore(const QString& filePath, NotificationCenter* center, QObject* parent)
    : QObject(parent),
      file_(filePath),
      center_(center ? center : &NotificationCenter::defaultCenter()),
      watcher_(new QFileSystemWatcher(this)) {
    assertMainThread("CloudKeyValueStore");
    bool writable = true;
    values_ = file_.loadKeepingUnreadableAside(&writable).values;
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { synchronize(); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { synchronize(); });
    watch();
}

CloudKeyValueStore::~CloudKeyValueStore() = default;

CloudKeyValueStore& CloudKeyValueStore::defaultStore() {
    static CloudKeyValueStore store(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                    QStringLiteral("/cloud-key-value-store.json"));
    return store;
}

// An atomic replace gives the path a new file, which a file watch loses; the folder watch
// sees the replace, and the file is watched again each time it is seen.
void CloudKeyValueStore::watch() {
    const QString folder = QFileInfo(file_.path()).absolutePath();
    if (!watcher_->directories().contains(folder))
        watcher_->addPath(folder);
    if (QFileInfo::exists(file_.path()) && !watcher_->files().contains(file_.path()))
        watcher_->addPath(file_.path());
}

QVariant CloudKeyValueStore::object(const QString& key) const {
    std::lock_guard lock(mutex_);
    return values_.value(key);
}

std::optional<QByteArray> CloudKeyValueStore::dataValue(const QString& key) const {
    const QVariant value = object(key);
    if (typedvalue::kindOf(value) != typedvalue::Kind::Data)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QString> CloudKeyValueStore::stringValue(const QString& key) const {
    const QVariant value = object(key);
    if (typedvalue::kindOf(value) != typedvalue::Kind::String)
        return std::nullopt;
    return value.toString();
}

// Adopts the file's values and returns the keys another writer changed. A file that is
// missing or unreadable (a writer that does not replace atomically, caught half-way) leaves
// the values as they are until its next change; before a write (`writing`), an unreadable file is
// kept aside rather than replaced, and `readable` is false when it could not be moved.
QStringList CloudKeyValueStore::mergeFromDiskLocked(bool* readable, bool writing) {
    bool writable = true;
    auto contents = writing ? file_.loadKeepingUnreadableAside(&writable) : file_.load();
    if (readable)
        *readable = writing ? writable : contents.status != TypedValueFile::Status::Unreadable;
    if (contents.status != TypedValueFile::Status::Loaded)
        return {};
    QStringList keys = changedKeys(values_, contents.values);
    values_ = std::move(contents.values);
    return keys;
}

bool CloudKeyValueStore::setValue(const QString& key, const QVariant& value) {
    std::optional<QVariant> normal;
    if (value.isValid()) {
        normal = typedvalue::normalize(value);
        if (!normal) {
            qCWarning(lcPlatform) << "refusing a value of unsupported kind for" << key;
            return false;
        }
    }
    QStringList external;
    bool saved = false;
    {
        std::lock_guard lock(mutex_);
        bool writable = true;
        external = mergeFromDiskLocked(&writable, /*writing=*/true);
        QVariantMap next = values_;
        if (normal)
            next.insert(key, *normal);
        else
            next.remove(key);
        saved = writable && file_.save(next);
        if (saved)
            values_ = std::move(next);
    }
    announce(external);
    return saved;
}

bool CloudKeyValueStore::synchronize() {
    QStringList external;
    bool readable = true;
    {
        std::lock_guard lock(mutex_);
        external = mergeFromDiskLocked(&readable);
    }
    if (isMainThread())
        watch();
    announce(external);
    return readable;
}

void CloudKeyValueStore::announce(const QStringList& changedKeys) {
    if (changedKeys.isEmpty())
        return;
    runOnMainNowOrLater(platform::guarded(this, [this, changedKeys] {
        center_->post(kDidChangeExternallyNotification, this,
                      {{kChangedKeysKey, changedKeys}, {kChangeReasonKey, kServerChangeReason}});
    }));
}

} // namespace nuvra::platform
