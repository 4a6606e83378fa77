#pragma once

#include "api/RequestError.h"

#include <QString>

namespace nuvra::timelines {

// What a failed request says to the reader: the service's own message when it gave one, else a
// plain line about the connection; for an endpoint the service has rate-limited, the wait after it.
QString failureMessage(const api::RequestError& error);

// For a rate-limit error that names its reset, the wait until then on the scheduler's clock, in
// whole minutes (at least one): "Try again in 15 minutes."; empty for any other error.
QString retryAdvice(const api::RequestError& error);

// Why a user's action failed, for its banner after the action's own words: the request's
// description, or for a rate limit the service's message and the wait ("Rate limit exceeded. Try
// again in 15 minutes.").
QString actionFailureReason(const api::RequestError& error);

} // namespace nuvra::timelines
