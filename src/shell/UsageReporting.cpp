#include "shell/UsageReporting.h"

#include "platform/UserDefaults.h"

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
    return platform::UserDefaults::standard()
        .stringValue(QStringLiteral("usageReportingAppSecret"))
        .value_or(QStringLiteral("00000000-0000-0000-0000-000000000000"));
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
