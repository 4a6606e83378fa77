#pragma once

#include "platform/NotificationCenter.h"
#include "timelines/Marker.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nuvra::platform {
class CloudKeyValueStore;
class UserDefaults;
} // namespace nuvra::platform

namespace nuvra::timelines {

// Where markers live. Each store left null is the application's: the cloud store, the marker
// suite, the standard settings and the default notification centre.
struct MarkerStores {
    platform::CloudKeyValueStore* cloud = nullptr;
    platform::UserDefaults* local = nullptr;
    platform::UserDefaults* settings = nullptr;
    platform::NotificationCenter* center = nullptr;
    QString deviceName; // empty: this machine's host name
};

// Shares the reading position of one timeline of one account between the user's machines
// through the cloud key-value store, under the key "<account id>-<collection id>". The local
// suite "it.orbeck.ios.nuvra.marker" keeps the last marker this machine wrote or adopted. When a
// strictly later marker from another machine is found, it is adopted and onUpdatedMarker gets its
// status id. Nothing happens while the setting "syncReadingPosition" is off. Main thread.
class TweetMarkerUpdater {
public:
    static inline const QString kLocalSuiteName = QStringLiteral("it.orbeck.ios.nuvra.marker");

    TweetMarkerUpdater(const QString& collectionId, const QString& accountId, MarkerStores stores = MarkerStores());
    ~TweetMarkerUpdater();
    TweetMarkerUpdater(const TweetMarkerUpdater&) = delete;
    TweetMarkerUpdater& operator=(const TweetMarkerUpdater&) = delete;

    std::function<void(const QString& statusId)> onUpdatedMarker;

    const QString& collectionId() const { return collectionId_; }
    const QString& markerId() const { return markerId_; }

    // Records that the status was read last, in the cloud store and then in the local suite.
    void mark(const QString& statusId);
    // Adopts the shared marker when it is strictly later than the local one (or there is none).
    void sync();

    std::optional<Marker> remoteMarker() const;
    std::optional<Marker> localMarker() const;

private:
    bool enabled() const;
    void storeDidChange(const platform::Notification& notification);

    QString collectionId_;
    QString markerId_;
    MarkerStores stores_;
    platform::NotificationToken observation_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace nuvra::timelines
