#pragma once

#include "api/RequestTask.h"
#include "platform/HttpExchange.h"

#include <QMutex>
#include <QPointer>

namespace nuvra::api {

// Shared between a RequestTask handle and the transport that runs the request on the main thread.
struct RequestTask::State {
    QMutex mutex;
    bool cancelled = false;
    QPointer<platform::HttpExchange> reply; // main thread only
};

} // namespace nuvra::api
