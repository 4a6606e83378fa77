#pragma once

#include "api/RequestError.h"
#include "model/Status.h"
#include "timelines/TimelineAccount.h"

#include <functional>
#include <optional>

namespace nuvra::timelines {

// The account's like and retweet of a status, flipped on the service. The request follows the
// status's current mark; when the service answers, its view of the status is written onto every
// stored copy of it for the account, and the completion gets the new state and the status parsed
// from the answer (none when it does not parse). A status outside the store has its mark flipped
// at once and put back when the request fails; the failure closure, when given, then gets the
// request's error. Main thread; both return at once.
using ToggleCompletion = std::function<void(bool state, const std::optional<model::Status>& reply)>;
using ToggleFailure = std::function<void(const api::RequestError& error)>;

void toggleLike(model::Status status, const TimelineAccount& account, ToggleCompletion completion,
                ToggleFailure failure = nullptr);
void toggleRetweet(model::Status status, const TimelineAccount& account, ToggleCompletion completion,
                   ToggleFailure failure = nullptr);

} // namespace nuvra::timelines
