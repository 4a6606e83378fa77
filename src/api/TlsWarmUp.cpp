/*
 * Loads Qt's TLS support once on a background thread and holds work back until that is finished.
 * afterTlsWarmUp queues its closure and starts the load if needed; when the load ends, the main
 * thread runs the queue in order. The shared state is used on the main thread alone, so it has no
 * lock. Without SSL in the build, work runs at once.
 */
#include "api/TlsWarmUp.h"

#include "api/ApiSettings.h"
#include "platform/MainThread.h"
#include "platform/ThreadPools.h"

#include <QtNetwork/qtnetworkglobal.h>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#include <QSslSocket>
#endif

#include <utility>
#include <vector>

namespace nuvra::api {

namespace {

struct WarmUp {
    bool started = false;
    bool done = false;
    std::vector<std::function<void()>> waiting;
};

WarmUp& warmUp() {
    static WarmUp state;
    return state;
}

} // namespace

void warmUpTls() {
#if QT_CONFIG(ssl)
    platform::assertMainThread("warmUpTls");
    WarmUp& state = warmUp();
    if (state.started)
        return;
    state.started = true;
    // The lowest class of service, whose threads give way on a busy core.
    platform::startPoolWork(platform::QualityOfService::Background, [] {
        // Both calls are made for the loading they cause; their results are not used.
        if (QSslSocket::supportsSsl())
            QSslConfiguration::defaultConfiguration();
        platform::runOnMain([] {
            WarmUp& state = warmUp();
            // Set before the closures run, so one that calls afterTlsWarmUp again has its work run
            // directly instead of queued.
            state.done = true;
            for (const std::function<void()>& work : std::exchange(state.waiting, {}))
                work();
        });
    });
#endif
}

bool serviceRequestsUseTls() {
    return ApiSettings::current().apiBase.scheme() == QLatin1String("https");
}

void afterTlsWarmUp(std::function<void()> work) {
#if QT_CONFIG(ssl)
    platform::assertMainThread("afterTlsWarmUp");
    WarmUp& state = warmUp();
    if (!state.done) {
        state.waiting.push_back(std::move(work));
        warmUpTls();
        return;
    }
#endif
    work();
}

} // namespace nuvra::api
