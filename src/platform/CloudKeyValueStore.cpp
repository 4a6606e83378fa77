#include "platform/CloudKeyValueStore.h"

#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/TypedValue.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>

namespace platform {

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
      m_file(filePath),
      m_center(center ? center : &NotificationCenter::defaultCenter()),
      m_watcher(new QFileSystemWatcher(this)) {
    assertMainThread("CloudKeyValueStore");
    m_values = m_file.load().values;
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { synchronize(); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { synchronize(); });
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
    const QString folder = QFileInfo(m_file.path()).absolutePath();
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
    if (QFileInfo::exists(m_file.path()) && !m_watcher->files().contains(m_file.path()))
        m_watcher->addPath(m_file.path());
}

QVariant CloudKeyValueStore::object(const QString& key) const {
    std::lock_guard lock(m_mutex);
    return m_values.value(key);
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
// the values as they are until its next change.
QStringList CloudKeyValueStore::mergeFromDiskLocked(bool* readable) {
    auto contents = m_file.load();
    if (readable)
        *readable = contents.status != TypedValueFile::Status::Unreadable;
    if (contents.status != TypedValueFile::Status::Loaded)
        return {};
    QStringList keys = changedKeys(m_values, contents.values);
    m_values = std::move(contents.values);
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
        std::lock_guard lock(m_mutex);
        external = mergeFromDiskLocked();
        QVariantMap next = m_values;
        if (normal)
            next.insert(key, *normal);
        else
            next.remove(key);
        saved = m_file.save(next);
        if (saved)
            m_values = std::move(next);
    }
    announce(external);
    return saved;
}

bool CloudKeyValueStore::synchronize() {
    QStringList external;
    bool readable = true;
    {
        std::lock_guard lock(m_mutex);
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
    QPointer<CloudKeyValueStore> self(this);
    runOnMainNowOrLater([self, changedKeys] {
        if (!self)
            return;
        self->m_center->post(didChangeExternallyNotification, self.data(),
                             {{changedKeysKey, changedKeys}, {changeReasonKey, serverChangeReason}});
    });
}

} // namespace platform
