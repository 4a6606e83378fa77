#pragma once

#include <QList>
#include <QString>

namespace nuvra::shell {

// The stand-in of the usage-analytics and crash-report client: started once at launch with the
// app secret (the setting "usageReportingAppSecret") and its services; it records that it runs
// and sends nothing anywhere.
namespace UsageReporting {

enum class Service { analytics, crashes };

QString appSecret();
void start(const QString& appSecret, const QList<Service>& services);
bool isStarted();
QList<Service> startedServices();

} // namespace UsageReporting

} // namespace nuvra::shell
