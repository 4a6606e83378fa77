#pragma once

#include "api/RequestTask.h"

#include <QMutex>
#include <QNetworkReply>
#include <QPointer>

namespace nuvra::api {

// Shared between a RequestTask handle and the transport that runs the request on the main thread.
struct RequestTask::State {
    QMutex mutex;
    bool cancelled = false;
    QPointer<QNetworkReply> reply; // main thread only
};

} // namespace nuvra::api
