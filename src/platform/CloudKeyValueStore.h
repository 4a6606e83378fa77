#pragma once

#include "platform/TypedValueFile.h"

#include <QObject>
#include <QVariant>

#include <mutex>
#include <optional>

class QFileSystemWatcher;

namespace nuvra::platform {

class NotificationCenter;

// Values shared with the user's other machines: a typed JSON file in the XDG data folder
// (a folder a sync tool may carry between machines), rewritten atomically on every change and
// watched for writes by others. When another writer changes the file, the store posts
// didChangeExternallyNotification on the main thread, with this store as object and the
// changed keys (a QStringList) under changedKeysKey. Its own writes announce nothing.
// Create it on the main thread; reads and writes are safe from any thread.
class CloudKeyValueStore : public QObject {
    Q_OBJECT
public:
    static inline const QString kDidChangeExternallyNotification =
        QStringLiteral("NSUbiquitousKeyValueStoreDidChangeExternallyNotification");
    static inline const QString kChangedKeysKey = QStringLiteral("NSUbiquitousKeyValueStoreChangedKeysKey");
    static inline const QString kChangeReasonKey = QStringLiteral("NSUbiquitousKeyValueStoreChangeReasonKey");
    static constexpr int kServerChangeReason = 0;

    explicit CloudKeyValueStore(const QString& filePath, NotificationCenter* center = nullptr,
                                QObject* parent = nullptr);
    ~CloudKeyValueStore() override;

    // The store of the application, in the XDG data folder; created on first use (main thread).
    static CloudKeyValueStore& defaultStore();

    QVariant object(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;

    // Merges outside changes first (announcing them), then stores value; an invalid QVariant
    // removes the key. A file that cannot be read is kept aside (".unreadable-<time>") first, as
    // the defaults do; one that can be neither read nor moved is not replaced. False for a value of
    // no supported kind or a failed write.
    bool setValue(const QString& key, const QVariant& value);
    bool remove(const QString& key) { return setValue(key, QVariant()); }

    // Reads the file now and announces what others changed. False when it cannot be read.
    bool synchronize();

    QString filePath() const { return file_.path(); }

private:
    QStringList mergeFromDiskLocked(bool* readable = nullptr, bool writing = false);
    void announce(const QStringList& changedKeys);
    void watch();

    TypedValueFile file_;
    NotificationCenter* center_;
    QFileSystemWatcher* watcher_;
    mutable std::mutex mutex_;
    QVariantMap values_;
};

} // namespace nuvra::platform
