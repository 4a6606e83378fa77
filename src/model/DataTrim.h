#pragma once

#include "model/Account.h"
#include "model/ColumnType.h"
#include "model/Status.h"
#include "model/Timelines.h"
#include "platform/BackgroundTasks.h"
#include "store/Realm.h"

#include <functional>

namespace nuvra::model {

// Keeps the stored home, mentions and list timelines bounded, at most once an hour, when the main
// window goes to the background. The likes timeline is never trimmed. Statuses are deleted with
// everything they own, their retweeted and quoted statuses included; copies held elsewhere
// (bookmarks, drafts) are separate rows and stay.
class DataTrim {
public:
    static constexpr const char* kTaskName = "data-trim-task";
    static constexpr int kStartDelayMs = 1000;
    static constexpr int kMinimumIntervalSeconds = 3600;
    static constexpr int kHomeCap = 2000;
    static constexpr int kMentionsCap = 1000;
    static constexpr int kListCap = 2000;
    static constexpr int kMargin = 50;
    static constexpr int kKeepWithoutPosition = 100;
    // The user default holding the time of the last trim, in seconds since 1970 (a double).
    static const QString kLastDataTrimKey;

    // Begins the background task and, 1 second later on the background-priority queue, runs
    // trimDataIfNeeded. Returns at once. `finished` (optional, tests) runs after the task ended.
    static void scheduleDataTrim(std::function<void()> finished = {});

    // Trims every account when the last trim lies more than an hour away (either way), stamping
    // the time first; then gives the freed space back to the file system. Always ends the task.
    static void trimDataIfNeeded(platform::BackgroundTasks::Identifier backgroundTask);

    // Trims one account's home, mentions and list timelines, each in its own write. Returns the
    // number of timeline statuses deleted.
    static int trimAccountData(store::Realm& realm, const Account& account);

    // The keep count of a timeline shown by `column` (null: none): the statuses newer than the
    // column's scroll position plus the margin, at most `limit`; without a usable position 100.
    static int keepCount(const Timeline& timeline, const Column& column, int limit);

    // Inside a write: when the timeline holds more than `keep` statuses, deletes those older than
    // the (keep + 1)-th newest (by idValue) and raises the column's lastReadId to that cutoff when
    // it lies below it. Returns the number of timeline statuses deleted.
    static int deleteSurplusStatuses(const Timeline& timeline, int keep, const Column& column, store::Realm& realm);

    // Inside a write: deletes the statuses with their entities, media, authors and nested
    // statuses.
    static void deleteStatuses(const store::Results& statuses, store::Realm& realm);
    static void deleteStatus(const Status& status, store::Realm& realm);

    // The first of the account's columns of that kind; a null column when there is none.
    static Column firstColumn(const Account& account, const std::function<bool(const ColumnType&)>& matches);
};

} // namespace nuvra::model
