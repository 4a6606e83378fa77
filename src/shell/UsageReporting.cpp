#include "shell/UsageReporting.h"

#include "settings/Default.h"

namespace nuvra::shell::UsageReporting {

namespace {
QList<Service>& started() {
    static QList<Service> services;
    return services;
}
bool& running() {
    static bool value = false;
    return value;
}
} // namespace

QString appSecret() {
    return settings::Default::kUsageReportingAppSecret.get();
}

void start(const QString&, const QList<Service>& services) {
    if (running())
        return;
    running() = true;
    started() = services;
}

bool isStarted() {
    return running();
}
QList<Service> startedServices() {
    return started();
}

} // namespace nuvra::shell::UsageReporting
