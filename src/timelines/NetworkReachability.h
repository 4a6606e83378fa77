#pragma once

#include <atomic>
#include <memory>

namespace nuvra::timelines {

// The kind of connection the machine has now. Any reachable connection that is not cellular
// counts as wifi (a wired link among them).
enum class NetworkConnection { unavailable, wifi, cellular };

// Whether a refresh may go out over the connection: a timer refresh only over wifi, one somebody
// asked for (forced, or waiting on a completion) over cellular too.
inline bool acceptsRefresh(NetworkConnection connection, bool requested) {
    return connection == NetworkConnection::wifi || (requested && connection == NetworkConnection::cellular);
}

// Answers which connection the machine has. The default answer comes from QNetworkInformation;
// where no backend can be loaded (CI, containers) the network counts as reachable over a wired
// link. Safe to query from any thread.
class NetworkReachability {
public:
    virtual ~NetworkReachability() = default;
    virtual NetworkConnection currentConnection() const = 0;

    // The process-wide monitor. Create it first on the main thread (the updaters are built there).
    // Until `followTheSystem()` has run it answers as when no backend can be loaded.
    static std::shared_ptr<NetworkReachability> shared();

    // Loads the system's network information (a plug-in that asks the desktop's network service:
    // about ten milliseconds) and has the shared monitor follow it from then on. The application
    // calls it once its first window is on screen: the launch's own refreshes are asked for, so
    // they go out over any connection, and until then the answer only decides whether they go out
    // when offline (and fail) or not at all. Main thread; later calls do nothing.
    static void followTheSystem();
};

// A connection kind set by hand, for tests of the connection rules.
class FixedReachability final : public NetworkReachability {
public:
    explicit FixedReachability(NetworkConnection connection = NetworkConnection::wifi) : connection_(connection) {}
    NetworkConnection currentConnection() const override { return connection_.load(); }
    void setConnection(NetworkConnection connection) { connection_.store(connection); }

private:
    std::atomic<NetworkConnection> connection_;
};

} // namespace nuvra::timelines
