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
    bool held = false;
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
    if (state.held) {
        state.asked = true;
        return;
    }
    state.started = true;
    // The lowest class of service, whose threads give way on a busy core.
    startPoolWork(QualityOfService::Background, [] {
        if (QSslSocket::supportsSsl())
            QSslConfiguration::defaultConfiguration();
        runOnMain([] {
            WarmUp& state = warmUp();
            state.done = true;
            for (const std::function<void()>& work : std::exchange(state.waiting, {}))
                work();
        });
    });
#endif
}

void holdTlsWarmUp() {
    assertMainThread("holdTlsWarmUp");
    warmUp().held = true;
}

void releaseTlsWarmUp() {
    assertMainThread("releaseTlsWarmUp");
    WarmUp& state = warmUp();
    if (!std::exchange(state.held, false))
        return;
    if (std::exchange(state.asked, false))
        warmUpTls();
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
