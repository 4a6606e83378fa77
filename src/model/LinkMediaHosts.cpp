#include "model/LinkMediaHosts.h"

#include <QMutex>

namespace nuvra::model {

namespace {

QMutex& hostsMutex() {
    static QMutex mutex;
    return mutex;
}

LinkMediaHosts& storedHosts() {
    static LinkMediaHosts hosts;
    return hosts;
}

} // namespace

LinkMediaHosts LinkMediaHosts::current() {
    QMutexLocker lock(&hostsMutex());
    return storedHosts();
}

void LinkMediaHosts::setCurrent(const LinkMediaHosts& hosts) {
    QMutexLocker lock(&hostsMutex());
    storedHosts() = hosts;
}

} // namespace nuvra::model
