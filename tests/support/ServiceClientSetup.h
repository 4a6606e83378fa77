#pragma once

// For tests that drive the application's client against the local service. Header only: the
// support library does not link the API library; the tests that include this do.
#include "api/ApiSettings.h"
#include "api/TwitterClient.h"
#include "support/ServiceProcess.h"

#include <QString>
#include <memory>
#include <optional>

// Points the application's client at a running service, signing as the service's test consumer.
// A media status delay scale below 1 shortens the waits between upload status checks.
inline void pointClientAtService(const ServiceProcess& service,
                                 std::optional<double> mediaStatusDelayScale = std::nullopt) {
    nuvra::api::ApiSettings settings = nuvra::api::ApiSettings::forServiceRoot(service.baseUrl());
    settings.consumerKey = ServiceProcess::consumerKey();
    settings.consumerSecret = ServiceProcess::consumerSecret();
    if (mediaStatusDelayScale)
        settings.mediaStatusDelayScale = *mediaStatusDelayScale;
    nuvra::api::ApiSettings::setCurrent(settings);
}

// Starts the service (sample data unless a data file is given) and, once it runs, points the
// client at it. The caller owns the service and checks isRunning() / readyForTest() before use.
inline ServiceProcess* startServiceForClient(const QString& dataFile = QString(),
                                             std::optional<double> mediaStatusDelayScale = std::nullopt) {
    auto* service = new ServiceProcess(dataFile);
    if (service->isRunning())
        pointClientAtService(*service, mediaStatusDelayScale);
    return service;
}

// A client signed in as one of the service's accounts (see ServiceProcess::account).
inline std::shared_ptr<nuvra::api::TwitterClient> serviceAccountClient(int index = 0) {
    const ServiceProcess::Credentials account = ServiceProcess::account(index);
    return nuvra::api::TwitterClient::client({account.userId, account.token, account.tokenSecret});
}
