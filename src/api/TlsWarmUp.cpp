#include "api/TlsWarmUp.h"

#include "platform/ThreadPools.h"

#include <QtNetwork/qtnetworkglobal.h>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#include <QSslSocket>
#endif

#include <mutex>

namespace nuvra::api {

void warmUpTls() {
#if QT_CONFIG(ssl)
    static std::once_flag started;
    std::call_once(started, [] {
        // Beside the launch, which it must not slow: the lowest class of service, whose threads give
        // way on a busy core.
        platform::startPoolWork(platform::QualityOfService::Background, [] {
            if (QSslSocket::supportsSsl())
                QSslConfiguration::defaultConfiguration();
        });
    });
#endif
}

} // namespace nuvra::api
