/*
 * Keeps, for each path, the latest 429 that named a reset still ahead, and hands that error back
 * until the time comes. Writers and readers share the table under one mutex; the time is worked
 * out before the lock is taken. An entry whose time has passed is ignored.
 */
#include "api/RateLimits.h"

namespace nuvra::api {

namespace {

QByteArray headerOf(const TwitterError::Headers& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

std::optional<QDateTime> rateLimitRetryTime(const TwitterError& error, const QDateTime& now) {
    if (error.kind.type() != TwitterError::ErrorKind::Type::urlResponseError || error.kind.status() != 429)
        return std::nullopt;
    const QByteArray remaining = headerOf(error.kind.headers(), "x-rate-limit-remaining").trimmed();
    // A missing count does not rule out a wait, but any count other than "0" does.
    if (!remaining.isEmpty() && remaining != "0")
        return std::nullopt;
    bool ok = false;
    // A missing header comes back empty and fails to parse, so `ok` covers both an absent and a
    // malformed reset.
    const qint64 seconds = headerOf(error.kind.headers(), "x-rate-limit-reset").trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const QDateTime reset = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    if (reset <= now)
        return std::nullopt;
    // Seen at 12:00, a reset at 12:05 stands, while one at 13:00 is cut to 12:15.
    return std::min(reset, now.addSecs(std::chrono::seconds(RateLimits::kLongestWait).count()));
}

void RateLimits::record(const QString& path, const TwitterError& error, const QDateTime& now) {
    const std::optional<QDateTime> until = rateLimitRetryTime(error, now);
    if (!until)
        return;
    QMutexLocker lock(&mutex_);
    waits_.insert(path, Wait{*until, error});
}

std::optional<TwitterError> RateLimits::limiting(const QString& path, const QDateTime& now) const {
    QMutexLocker lock(&mutex_);
    const auto it = waits_.constFind(path);
    if (it == waits_.constEnd() || it->until <= now)
        return std::nullopt;
    return it->error;
}

} // namespace nuvra::api
