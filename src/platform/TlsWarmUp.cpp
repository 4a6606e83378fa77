/*
 * Runs the TLS load once on a background pool thread and reports back to the main thread, which
 * then runs the work that was waiting. The shared state is touched on the main thread alone, so it
 * needs no lock. A request made during a hold is only noted, and the last release replays it.
 */
#include "platform/TlsWarmUp.h"

#include "platform/MainThread.h"
#include "platform/ThreadPools.h"

#include <QtNetwork/qtnetworkglobal.h>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#include <QSslSocket>
#endif

#include <utility>
#include <vector>

namespace nuvra::platform {

namespace {

struct WarmUp {
    bool started = false;
    bool done = false;
    int holds = 0; // the holds not yet released
    bool asked = false;
    std::vector<std::function<void()>> waiting;
};

WarmUp& warmUp() {
    static WarmUp state;
    return state;
}

} // namespace

void warmUpTls() {
#if QT_CONFIG(ssl)
    assertMainThread("warmUpTls");
    WarmUp& state = warmUp();
    if (state.started)
        return;
    if (state.holds > 0) {
        state.asked = true;
        return;
    }
    // Set before the work is queued, so a second call can't queue it again. The pool may itself be
    // holding deferred work, so started doesn't mean the load is already running.
    state.started = true;
    // The lowest class of service, whose threads give way on a busy core.
    startPoolWork(QualityOfService::Background, [] {
        if (QSslSocket::supportsSsl())
            QSslConfiguration::defaultConfiguration();
        runOnMain([] {
            WarmUp& state = warmUp();
            // Set before the waiting work runs, so work that calls afterTlsWarmUp() again runs at
            // once instead of joining a list already taken.
            state.done = true;
            for (const std::function<void()>& work : std::exchange(state.waiting, {}))
                work();
        });
    });
#endif
}

Hold holdTlsWarmUp() {
    assertMainThread("holdTlsWarmUp");
    ++warmUp().holds;
    return Hold([] {
        assertMainThread("the TLS warm-up's release");
        WarmUp& state = warmUp();
        if (--state.holds == 0 && std::exchange(state.asked, false))
            warmUpTls();
    });
}

bool tlsWarmUpStarted() {
#if QT_CONFIG(ssl)
    assertMainThread("tlsWarmUpStarted");
    return warmUp().started;
#else
    return true;
#endif
}

bool tlsWarmedUp() {
#if QT_CONFIG(ssl)
    assertMainThread("tlsWarmedUp");
    return warmUp().done;
#else
    return true;
#endif
}

void afterTlsWarmUp(std::function<void()> work) {
#if QT_CONFIG(ssl)
    assertMainThread("afterTlsWarmUp");
    WarmUp& state = warmUp();
    if (!state.done) {
        state.waiting.push_back(std::move(work));
        warmUpTls();
        return;
    }
#endif
    work();
}

} // namespace nuvra::platform
