#pragma once

#include "api/TwitterError.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>
#include <optional>

namespace nuvra::api {

// The endpoints the service has said are out of requests for now: a 429 whose
// "x-rate-limit-reset" lies ahead keeps its endpoint (the address's path) waiting until then, at
// most one rate-limit window. Until then every request to it fails at once with the service's own
// 429, unsent. Any thread.
class RateLimits {
public:
    // The longest wait a reset can ask for: the service's rate-limit window. A reset further off
    // (a clock that is wrong on either side) waits this long.
    static constexpr std::chrono::minutes kLongestWait{15};

    // Notes the answer of a request to `path`; only a rate-limit error with a reset counts.
    void record(const QString& path, const TwitterError& error, const QDateTime& now);
    // The error that keeps `path` waiting, while it does.
    std::optional<TwitterError> limiting(const QString& path, const QDateTime& now) const;

private:
    struct Wait {
        QDateTime until;
        TwitterError error;
    };
    mutable QMutex mutex_;
    QHash<QString, Wait> waits_;
};

// When a rate-limit error's endpoint takes requests again, seen at `now`: the "x-rate-limit-reset"
// (seconds since 1970) of a 429 with no requests remaining, at most RateLimits::longestWait ahead;
// nothing for any other error or a reset that has passed.
std::optional<QDateTime> rateLimitRetryTime(const TwitterError& error, const QDateTime& now);

} // namespace nuvra::api
