#pragma once

#include "api/ApiSettings.h"

#include <QProcess>
#include <QString>

// The local service for a benchmark: `nuvra-service` at `binary`, started on a free loopback port
// with the data file given, and stopped when this goes. Main thread only.
class BenchService {
public:
    BenchService(const QString& binary, const QString& dataFile);
    BenchService(const BenchService&) = delete;
    BenchService& operator=(const BenchService&) = delete;

    // False when the service did not say where it listens within 10 seconds.
    bool isRunning() const { return !address_.isEmpty(); }
    // The client's settings for this service, which knows the built-in consumer.
    nuvra::api::ApiSettings apiSettings() const;

private:
    QProcess process_;
    QString address_; // host:port
};
