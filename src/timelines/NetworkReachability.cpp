#include "timelines/NetworkReachability.h"

#include "platform/LogCategories.h"
#include "platform/MainThread.h"

#include <QNetworkInformation>
#include <QObject>

#include <utility>

namespace nuvra::timelines {

namespace {

NetworkConnection connectionOf(QNetworkInformation::Reachability reachability,
                               QNetworkInformation::TransportMedium medium) {
    // Unknown is taken as reachable: a backend that cannot tell must not stop every refresh.
    if (reachability == QNetworkInformation::Reachability::Disconnected)
        return NetworkConnection::unavailable;
    return medium == QNetworkInformation::TransportMedium::Cellular ? NetworkConnection::cellular
                                                                    : NetworkConnection::wifi;
}

// Follows QNetworkInformation on the main thread and keeps the latest answer for every thread.
class SystemReachability final : public NetworkReachability {
public:
    SystemReachability() { platform::assertMainThread("SystemReachability"); }

    void follow() {
        platform::assertMainThread("NetworkReachability::followTheSystem");
        if (std::exchange(following_, true))
            return;
        if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) {
            qCDebug(lcTimelines) << "no network information backend; counting the network as reachable";
            return;
        }
        QNetworkInformation* info = QNetworkInformation::instance();
        update(info);
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, &context_, [this, info] { update(info); });
        QObject::connect(info, &QNetworkInformation::transportMediumChanged, &context_, [this, info] { update(info); });
    }

    NetworkConnection currentConnection() const override { return connection_.load(); }

private:
    void update(QNetworkInformation* info) {
        connection_.store(connectionOf(info->reachability(), info->transportMedium()));
    }

    QObject context_;
    bool following_ = false;
    std::atomic<NetworkConnection> connection_{NetworkConnection::wifi};
};

std::shared_ptr<SystemReachability> systemMonitor() {
    static const std::shared_ptr<SystemReachability> kMonitor = std::make_shared<SystemReachability>();
    return kMonitor;
}

} // namespace

std::shared_ptr<NetworkReachability> NetworkReachability::shared() {
    return systemMonitor();
}

void NetworkReachability::followTheSystem() {
    systemMonitor()->follow();
}

} // namespace nuvra::timelines
