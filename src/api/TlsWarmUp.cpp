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
        platform::startPoolWork(platform::QualityOfService::Utility, [] {
            if (QSslSocket::supportsSsl())
                QSslConfiguration::defaultConfiguration();
        });
    });
#endif
}

} // namespace nuvra::api
