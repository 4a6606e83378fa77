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

struct Registry {
    // Parsing asks for every status it reads: with nothing held it does not take the lock.
    std::atomic<bool> empty{true};
    QMutex mutex;
    QHash<QString, Held> marks;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

QString keyOf(const QString& accountId, const QString& statusId, ConfirmedMarks::Mark mark) {
    return accountId + QLatin1Char(mark == ConfirmedMarks::Mark::liked ? 'L' : 'R') + statusId;
}

} // namespace

void ConfirmedMarks::confirm(const QString& accountId, const QString& statusId, Mark mark, bool value) {
    const auto hold = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(api::ApiSettings::current().requestTimeout));
    const Clock::time_point now = Clock::now();
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.marks.removeIf([now](const QHash<QString, Held>::iterator it) { return it->until <= now; });
    r.marks.insert(keyOf(accountId, statusId, mark), {value, now + hold});
    r.empty = false;
}

std::optional<bool> ConfirmedMarks::held(const QString& accountId, const QString& statusId, Mark mark) {
    Registry& r = registry();
    if (r.empty)
        return std::nullopt;
    QMutexLocker lock(&r.mutex);
    const auto it = r.marks.constFind(keyOf(accountId, statusId, mark));
    if (it == r.marks.constEnd() || it->until <= Clock::now())
        return std::nullopt;
    return it->value;
}

void ConfirmedMarks::clear() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.marks.clear();
    r.empty = true;
}

} // namespace nuvra::model
