#pragma once

#include <chrono>

class QNetworkReply;

namespace nuvra::platform {

// How long a fetch of a picture or other media may run in all, from its start, as the service's
// requests may: a body that keeps trickling in (a byte now and then is enough for the network
// layer's own transfer time-out) holds its connection no longer.
inline constexpr std::chrono::milliseconds kMediaDeadline{60000};

// Aborts `reply` if it has not finished `after` from now, its redirects included; the reply then
// ends with QNetworkReply::OperationCanceledError, and passedDeadline() tells that from a
// cancellation. Main thread (the reply's thread).
void endAtDeadline(QNetworkReply* reply, std::chrono::milliseconds after = kMediaDeadline);
bool passedDeadline(const QNetworkReply* reply);

} // namespace nuvra::platform
