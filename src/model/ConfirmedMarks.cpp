#include "model/ConfirmedMarks.h"

#include "api/ApiSettings.h"

#include <QHash>
#include <QMutex>

#include <atomic>
#include <chrono>

namespace nuvra::model {

namespace {

using Clock = std::chrono::steady_clock;

struct Held {
    bool value;
    Clock::time_point until;
};

QMutex heldMutex;
QHash<QString, Held> heldMarks;
// Parsing asks for every status it reads: with nothing held it does not take the lock.
std::atomic<bool> nothingHeld{true};

QString keyOf(const QString& accountId, const QString& statusId, ConfirmedMarks::Mark mark) {
    return accountId + QLatin1Char(mark == ConfirmedMarks::Mark::liked ? 'L' : 'R') + statusId;
}

} // namespace

void ConfirmedMarks::confirm(const QString& accountId, const QString& statusId, Mark mark, bool value) {
    const auto hold = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(api::ApiSettings::current().requestTimeout));
    const Clock::time_point now = Clock::now();
    QMutexLocker lock(&heldMutex);
    heldMarks.removeIf([now](const QHash<QString, Held>::iterator it) { return it->until <= now; });
    heldMarks.insert(keyOf(accountId, statusId, mark), {value, now + hold});
    nothingHeld.store(false);
}

std::optional<bool> ConfirmedMarks::held(const QString& accountId, const QString& statusId, Mark mark) {
    if (nothingHeld.load())
        return std::nullopt;
    QMutexLocker lock(&heldMutex);
    const auto it = heldMarks.constFind(keyOf(accountId, statusId, mark));
    if (it == heldMarks.constEnd() || it->until <= Clock::now())
        return std::nullopt;
    return it->value;
}

void ConfirmedMarks::clear() {
    QMutexLocker lock(&heldMutex);
    heldMarks.clear();
    nothingHeld.store(true);
}

} // namespace nuvra::model
