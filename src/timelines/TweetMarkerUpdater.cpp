/*
 * Keeps one reading position in two places, a cloud store shared between machines and a local
 * copy, under the same key. Marking writes both; syncing compares their timestamps and adopts the
 * cloud's marker only when it is later. A change notification from the cloud store leads to the
 * same sync, moved to the main thread if needed.
 */
#include "timelines/TweetMarkerUpdater.h"

#include "platform/CloudKeyValueStore.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "platform/Settings.h"

#include <QSysInfo>

namespace nuvra::timelines {

TweetMarkerUpdater::TweetMarkerUpdater(const QString& collectionId, const QString& accountId, MarkerStores stores)
    : collectionId_(collectionId), markerId_(accountId + u'-' + collectionId), stores_(std::move(stores)) {
    if (!stores_.cloud)
        stores_.cloud = &platform::CloudKeyValueStore::defaultStore();
    if (!stores_.local)
        stores_.local = &platform::UserDefaults::suite(kLocalSuiteName);
    if (!stores_.center)
        stores_.center = &platform::NotificationCenter::defaultCenter();
    if (stores_.deviceName.isEmpty())
        stores_.deviceName = QSysInfo::machineHostName();
    // Registered last, when the cloud store to observe has been settled. The callback captures
    // this, so the destructor ends the observation before the members go.
    observation_ =
        stores_.center->addObserver(platform::CloudKeyValueStore::kDidChangeExternallyNotification, stores_.cloud,
                                    [this](const platform::Notification& n) { storeDidChange(n); });
}

TweetMarkerUpdater::~TweetMarkerUpdater() {
    observation_.reset();
}

bool TweetMarkerUpdater::enabled() const {
    return stores_.settings ? platform::settings::syncReadingPosition(*stores_.settings)
                            : platform::settings::syncReadingPosition();
}

void TweetMarkerUpdater::mark(const QString& statusId) {
    if (!enabled())
        return;
    // One marker with one timestamp goes to both stores. If it cannot be encoded, neither store is
    // touched.
    const Marker marker = Marker::make(statusId, platform::Scheduler::shared().now(), stores_.deviceName);
    const QByteArray bytes = marker.encoded();
    if (bytes.isEmpty())
        return;
    stores_.cloud->setValue(markerId_, bytes);
    stores_.local->setValue(markerId_, bytes);
}

void TweetMarkerUpdater::sync() {
    if (!enabled())
        return;
    const std::optional<Marker> remote = remoteMarker();
    if (!remote)
        return;
    const std::optional<Marker> local = localMarker();
    // Equal timestamps do not count as later, so this machine's own mark, read back from the
    // cloud, is not reported as a new position.
    if (local && !(remote->timestamp > local->timestamp))
        return;
    // Saved before the callback runs, so a sync started from inside it finds equal timestamps and
    // stops.
    const QByteArray bytes = remote->encoded();
    if (!bytes.isEmpty())
        stores_.local->setValue(markerId_, bytes);
    if (onUpdatedMarker)
        onUpdatedMarker(remote->id);
}

std::optional<Marker> TweetMarkerUpdater::remoteMarker() const {
    const std::optional<QByteArray> bytes = stores_.cloud->dataValue(markerId_);
    return bytes ? Marker::decode(*bytes) : std::nullopt;
}

std::optional<Marker> TweetMarkerUpdater::localMarker() const {
    // A marker that is missing or cannot be decoded counts as none, and sync then adopts the
    // remote one.
    const std::optional<QByteArray> bytes = stores_.local->dataValue(markerId_);
    return bytes ? Marker::decode(*bytes) : std::nullopt;
}

void TweetMarkerUpdater::storeDidChange(const platform::Notification& notification) {
    const QVariant keys = notification.userInfo.value(platform::CloudKeyValueStore::kChangedKeysKey);
    // A single string would also convert to a string list, so it is refused explicitly.
    if (!keys.canConvert<QStringList>() || keys.typeId() == QMetaType::QString)
        return;
    if (!keys.toStringList().contains(markerId_))
        return;
    // The handler may run on another thread; sync where the owning controller lives.
    if (platform::isMainThread()) {
        sync();
        return;
    }
    // The weak pointer expires with the updater, so a sync still queued by then does nothing.
    std::weak_ptr<bool> alive = alive_;
    platform::runOnMain([this, alive] {
        if (alive.lock())
            sync();
    });
}

} // namespace nuvra::timelines
