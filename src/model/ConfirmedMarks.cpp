/*
 * Holds one process-wide table of confirmed marks behind a mutex, with an atomic flag that lets
 * reads skip the lock while the table is empty. `confirm` stores the value with the time and the
 * end of its hold. `held` and `confirmedSince` both read a copy through `find` and differ only in
 * the time they test.
 */
#include "model/ConfirmedMarks.h"

#include "api/ApiSettings.h"

#include <QHash>
#include <QMutex>

#include <atomic>

namespace nuvra::model {

namespace {

using Clock = ConfirmedMarks::Clock;

// Longer than any paging of a gap takes, from its first request to its write.
constexpr std::chrono::minutes kKeptFor{10};

struct Confirmed {
    bool value;
    Clock::time_point at;
    Clock::time_point heldUntil;
};

QMutex marksMutex;
QHash<QString, Confirmed> confirmedMarks;
// Parsing asks for every status it reads: with nothing kept it does not take the lock.
std::atomic<bool> nothingKept{true};

// The letter also separates the two ids: account "12" and status "34" give "12L34" for a like and
// "12R34" for a retweet.
QString keyOf(const QString& accountId, const QString& statusId, ConfirmedMarks::Mark mark) {
    return accountId + QLatin1Char(mark == ConfirmedMarks::Mark::liked ? 'L' : 'R') + statusId;
}

std::optional<Confirmed> find(const QString& accountId, const QString& statusId, ConfirmedMarks::Mark mark) {
    if (nothingKept.load())
        return std::nullopt;
    QMutexLocker lock(&marksMutex);
    const auto it = confirmedMarks.constFind(keyOf(accountId, statusId, mark));
    if (it == confirmedMarks.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

void ConfirmedMarks::confirm(const QString& accountId, const QString& statusId, Mark mark, bool value) {
    const auto hold = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(api::ApiSettings::current().requestTimeout));
    const Clock::time_point now = Clock::now();
    QMutexLocker lock(&marksMutex);
    // An entry goes only when both spans have passed, so a request timeout longer than ten minutes
    // still gets its full hold.
    confirmedMarks.removeIf([now](const QHash<QString, Confirmed>::iterator it) {
        return it->at + kKeptFor <= now && it->heldUntil <= now;
    });
    confirmedMarks.insert(keyOf(accountId, statusId, mark), {value, now, now + hold});
    // Set while the lock is held, so that a concurrent `clear` cannot leave the flag true over a
    // filled table.
    nothingKept.store(false);
}

std::optional<bool> ConfirmedMarks::held(const QString& accountId, const QString& statusId, Mark mark) {
    const std::optional<Confirmed> confirmed = find(accountId, statusId, mark);
    if (!confirmed || confirmed->heldUntil <= Clock::now())
        return std::nullopt;
    return confirmed->value;
}

std::optional<bool> ConfirmedMarks::confirmedSince(const QString& accountId, const QString& statusId, Mark mark,
                                                   Clock::time_point sent) {
    const std::optional<Confirmed> confirmed = find(accountId, statusId, mark);
    // A confirmation at exactly `sent` counts.
    if (!confirmed || confirmed->at < sent)
        return std::nullopt;
    return confirmed->value;
}

void ConfirmedMarks::clear() {
    QMutexLocker lock(&marksMutex);
    confirmedMarks.clear();
    nothingKept.store(true);
}

} // namespace nuvra::model
