#pragma once

#include "api/RequestError.h"

#include <QString>

namespace nuvra::timelines {

// What a failed request says to the reader: the service's own message when it gave one, else a
// plain line about the connection.
QString failureMessage(const api::RequestError& error);

} // namespace nuvra::timelines
