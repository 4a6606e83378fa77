/*
 * Shortens stored timelines in the background. `scheduleDataTrim` obtains a background task and
 * queues `trimDataIfNeeded`, which checks the hourly stamp, opens the store and hands each account
 * to `trimAccountData`. For each timeline the matching column decides through `keepCount` how much
 * stays, and `deleteSurplusStatuses` deletes the rest inside a write. The store is compacted only
 * when something was deleted, and the task is ended after that.
 */
#include "model/DataTrim.h"

#include "model/JsonRead.h"
#include "model/StoreAccess.h"
#include "platform/DispatchQueue.h"
#include "platform/HeapMemory.h"
#include "platform/LogCategories.h"
#include "platform/Scheduler.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "store/Compaction.h"

#include <algorithm>

namespace nuvra::model {

const QString DataTrim::kLastDataTrimKey = QString(platform::SettingsKeys::kLastDataTrim);

namespace {

// Unset text and text that is not a decimal number both come out as absent, so callers treat them
// alike.
std::optional<qint64> integerOf(const std::optional<QString>& text) {
    return text ? parseDecimalInt64(*text) : std::nullopt;
}

bool isPlain(const ColumnType& type, ColumnType::Kind kind) {
    return type.kind() == kind;
}

// Deletes the statuses of `timeline` beyond what `column` and `limit` keep, in one write (none when
// nothing is beyond). Returns how many were deleted.
int trimStatuses(store::Realm& realm, const Timeline& timeline, const Column& column, int limit, const char* what) {
    // Counted before the write so that a short timeline costs no transaction.
    // `deleteSurplusStatuses` checks the count again inside the write.
    const int keep = DataTrim::keepCount(timeline, column, limit);
    if (timeline.statuses().count() <= keep)
        return 0;
    int deleted = 0;
    writeOrLog(realm, what, [&] { deleted = DataTrim::deleteSurplusStatuses(timeline, keep, column, realm); });
    return deleted;
}

// A missing column does not stop the trim: `firstColumn` then returns a null column and
// `keepCount` falls back to its fixed count.
template <class T>
int trimTimeline(store::Realm& realm, const Account& account, ColumnType::Kind kind, int limit) {
    const T timeline = T::find(realm, account.id());
    if (timeline.isNull())
        return 0;
    const Column column =
        DataTrim::firstColumn(account, [kind](const ColumnType& type) { return isPlain(type, kind); });
    return trimStatuses(realm, timeline, column, limit, "a trimmed timeline");
}

} // namespace

void DataTrim::scheduleDataTrim(std::function<void()> finished) {
    // The expiry handler needs the identifier, but `begin` returns it only after it has been given
    // the handler. The shared cell lets the handler read the value assigned afterwards.
    auto task = std::make_shared<platform::BackgroundTasks::Identifier>(platform::BackgroundTasks::kInvalid);
    *task = platform::BackgroundTasks::begin(QString::fromLatin1(kTaskName),
                                             [task] { platform::BackgroundTasks::end(*task); });
    // Without a task nothing is queued, and `finished` is not called.
    if (*task == platform::BackgroundTasks::kInvalid)
        return;
    const platform::BackgroundTasks::Identifier identifier = *task;
    platform::DispatchQueue::global(platform::QualityOfService::Background)
        .asyncAfter(std::chrono::milliseconds(kStartDelayMs), [identifier, finished] {
            trimDataIfNeeded(identifier);
            if (finished)
                finished();
        });
}

void DataTrim::trimDataIfNeeded(platform::BackgroundTasks::Identifier backgroundTask) {
    const double last = platform::settings::lastDataTrim();
    const QDateTime now = platform::Scheduler::shared().now();
    const double nowSeconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    // A stamp of 0 counts as no earlier trim. The absolute difference matters when the clock was
    // set back: a stamp two hours ahead of now gives 7200, above 3600, and the trim runs instead
    // of waiting for the clock to catch up. A difference of exactly 3600 still skips.
    if (last > 0 && std::abs(nowSeconds - last) <= kMinimumIntervalSeconds) {
        platform::BackgroundTasks::end(backgroundTask);
        return;
    }
    // Stamped before the work, so a pass that is cut short or finds no store also waits an hour
    // before the next try.
    platform::settings::setLastDataTrim(nowSeconds);

    if (const store::RealmRef realm = openStore()) {
        realm->refresh();
        int deleted = 0;
        for (const store::Object& object : realm->objects(QString::fromLatin1(Account::kClassName)).objects())
            deleted += trimAccountData(*realm, Account(object));
        // The freed pages go back to the file system in short steps, each yielding to the
        // writers of other threads.
        if (deleted > 0 && store::compactStore(*realm))
            qCInfo(lcModel) << "the store file was trimmed but not compacted";
    }
    platform::BackgroundTasks::end(backgroundTask);
}

int DataTrim::trimAccountData(store::Realm& realm, const Account& account) {
    int deleted = trimTimeline<HomeTimeline>(realm, account, ColumnType::Kind::hometimeline, kHomeCap);
    deleted += trimTimeline<MentionTimeline>(realm, account, ColumnType::Kind::mentions, kMentionsCap);
    const store::Results listTimelines = realm.objects(QString::fromLatin1(TwitterListTimeline::kClassName))
                                             .filter(QStringLiteral("accountId = %@"), {account.id()});
    for (const store::Object& object : listTimelines.objects()) {
        const TwitterListTimeline timeline(object);
        const QString listId = timeline.listId();
        const Column column = firstColumn(account, [&listId](const ColumnType& type) {
            return type.kind() == ColumnType::Kind::list && type.list().id() == listId;
        });
        deleted += trimStatuses(realm, timeline, column, kListCap, "a trimmed list timeline");
    }
    // What the deleted rows held (their cached rows, the commit's log) is freed: the heap gives it
    // back instead of keeping the process as large as before the trim.
    if (deleted > 0)
        platform::returnFreedMemory();
    return deleted;
}

// Columns without a readable type are passed over. When several columns match, the first in the
// account's order alone sets the scroll position and receives the last-read change.
Column DataTrim::firstColumn(const Account& account, const std::function<bool(const ColumnType&)>& matches) {
    for (const Column& column : account.columns()) {
        const std::optional<ColumnType> type = column.columnType();
        if (type && matches(*type))
            return column;
    }
    return Column();
}

int DataTrim::keepCount(const Timeline& timeline, const Column& column, int limit) {
    if (column.isNull())
        return kKeepWithoutPosition;
    const std::optional<qint64> scrollId = integerOf(column.scrollId());
    if (!scrollId)
        return kKeepWithoutPosition;
    // With 30 statuses newer than the scroll position the result is 80. With 3000 newer ones in
    // the home timeline, 3050 is cut to the limit of 2000, so the scroll position itself may fall
    // among the deleted statuses.
    const qsizetype newer =
        timeline.statuses().list().filter(QStringLiteral("idValue > %@"), {qint64(*scrollId)}).count();
    return int(std::min<qsizetype>(newer + kMargin, limit));
}

int DataTrim::deleteSurplusStatuses(const Timeline& timeline, int keep, const Column& column, store::Realm& realm) {
    const store::List statuses = timeline.statuses().list();
    if (statuses.count() <= keep)
        return 0;
    const store::Results newestFirst = statuses.asResults().sorted(QStringLiteral("idValue"), false);
    // The index is valid because the count is above `keep`. With `keep` 2 and ids 50, 40, 30, 20
    // the cutoff is 30: only 20 is deleted and three statuses stay, since the comparison below is
    // strict.
    const qint64 cutoff = Status(newestFirst.at(keep)).idValue();
    const store::Results surplus = statuses.filter(QStringLiteral("idValue < %@"), {cutoff});
    // Counted before the deletion, while the rows still exist.
    const int deleted = int(surplus.count());
    deleteStatuses(surplus, realm);
    // With the cutoff at 30, a last-read id of 20 becomes 30, so it does not point below the
    // oldest status left. An unset or unreadable id stays as it is.
    if (!column.isNull()) {
        const std::optional<qint64> lastRead = integerOf(column.lastReadId());
        if (lastRead && *lastRead < cutoff)
            Column(column).setLastReadId(QString::number(cutoff));
    }
    return deleted;
}

void DataTrim::deleteStatuses(const store::Results& statuses, store::Realm& realm) {
    realm.removeCascading(statuses);
}

void DataTrim::deleteStatus(const Status& status, store::Realm& realm) {
    if (!status.isNull())
        realm.removeCascading(status.object());
}

} // namespace nuvra::model
