#pragma once

// Where nothing must come of a request sent before (or of one the service holds, with this one held
// as long), a later request's answer is the point by which it would have.
#include "support/ServiceClientSetup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <memory>

// Asks the service for a sample status as the first sample account and waits for the answer,
// whatever it is.
inline bool waitForALaterRequestsAnswer(int ms = 60000) {
    const auto answered = std::make_shared<bool>(false);
    serviceAccountClient(0)->fetchStatus(
        QStringLiteral("1720000000000000000"), {}, std::nullopt,
        [answered](const nuvra::api::JSON&, const nuvra::api::HTTPResponse&) { *answered = true; },
        [answered](const nuvra::api::RequestError&) { *answered = true; });
    QDeadlineTimer deadline(ms);
    while (!*answered && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return *answered;
}
