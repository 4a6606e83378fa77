#pragma once

#include "api/RequestError.h"

#include <QString>

namespace nuvra::api {

// What a failed request says to the reader, one short sentence by the failure's kind: no
// connection, timed out, rate limited (with the wait), the service failed, the service refused (in
// its own words when it gave any), signed out. A request's description is for the log, never for
// this text.
QString failureMessage(const RequestError& error);

} // namespace nuvra::api
