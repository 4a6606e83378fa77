/*
 * Refreshes a stored timeline and extends it downwards. Refreshes and load-mores are submitted to
 * one serial queue; each run opens the store, reads the newest or oldest stored id, fetches pages
 * from there through loadStatuses and writes them in one go. The network answers arrive later on
 * the completion queue, so the executor's done closure travels with the run and is handed over at
 * its end, whichever way it ends. Refresh outcomes are noted in the health record before the
 * caller hears of them.
 */
#include "timelines/TimelineUpdater.h"

#include "model/Account.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "timelines/FinishRun.h"
#include "timelines/RefreshTimer.h"
#include "timelines/RefreshInterval.h"
#include "timelines/StatusIds.h"
#include "api/FailureMessage.h"

#include <chrono>

namespace nuvra::timelines {

namespace {

bool updatedWithinMinimumInterval(const model::Timeline& timeline, const QDateTime& now) {
    return isWithinInterval(timeline.lastUpdate(), now, TimelineUpdater::kMinimumIntervalSeconds);
}

} // namespace

TimelineUpdater::TimelineUpdater(const QString& name, const model::Account& account, int intervalMinutes)
    : TimelineUpdater(name, TimelineAccount::of(account), intervalMinutes) {}

TimelineUpdater::TimelineUpdater(const QString& name, const TimelineAccount& account, int intervalMinutes)
    : name_(name + u'-' + account.screenName + u'-' + account.id),
      account_(account),
      reachability_(NetworkReachability::shared()),
      workQueue_(std::make_unique<platform::SerialExecutor>(name_)),
      completionQueue_(platform::DispatchQueue::global(platform::QualityOfService::Default)),
      intervalMinutes_(intervalMinutes) {}

void TimelineUpdater::startTimer() {
    // An interval of zero or less means no timer. The call needs the updater to be owned by a
    // shared_ptr already, so it cannot be made from the constructor.
    if (intervalMinutes_ <= 0)
        return;
    refreshTimer_ = startRefreshTimer(shared_from_this(), std::chrono::minutes(intervalMinutes_));
}

void TimelineUpdater::setReachability(std::shared_ptr<const NetworkReachability> reachability) {
    reachability_ = std::move(reachability);
}

TimelineLocator TimelineUpdater::locator() const {
    // The locator holds the updater weakly and so does not prolong its life; once the updater is
    // gone it answers with a null timeline.
    std::weak_ptr<const TimelineUpdater> weak = weak_from_this();
    return [weak](store::Realm& realm) {
        const auto self = weak.lock();
        return self ? self->timeline(realm) : model::Timeline();
    };
}

void TimelineUpdater::update(bool force, std::function<void()> completion) {
    // Left empty when the caller gave no completion, since refresh() takes a non-empty one as a
    // sign that somebody asked.
    RefreshCompletion reporting;
    if (completion)
        reporting = [completion = std::move(completion)](const RefreshResult&) { completion(); };
    refresh(force, false, std::move(reporting));
}

void TimelineUpdater::refresh(bool force, bool retry, RefreshCompletion completion) {
    auto self = shared_from_this();
    // Read before the completion is moved into the closure below; afterwards it would look empty.
    const bool asked = bool(completion);
    std::weak_ptr<TimelineUpdater> weak = self;
    // Every run's outcome is noted, the timer's too, before its completion runs.
    RefreshCompletion noting = [weak, completion = std::move(completion)](const RefreshResult& result) {
        if (const auto updater = weak.lock())
            updater->refreshHealth().note(result.answered, result.failure, platform::Scheduler::shared().now());
        if (completion)
            completion(result);
    };
    // The queued closure holds the updater strongly, so a run that was submitted still finds it
    // alive.
    workQueue_->submit(
        [self, force, retry, asked, noting = std::move(noting)](platform::SerialExecutor::Completion done) {
            self->syncUpdate(force, retry, asked, noting, std::move(done));
        });
}

void TimelineUpdater::loadMore(std::function<void(int)> completion) {
    auto self = shared_from_this();
    workQueue_->submit([self, completion = std::move(completion)](platform::SerialExecutor::Completion done) {
        self->syncLoadMore(completion, std::move(done));
    });
}

void TimelineUpdater::afterQueuedWork(std::function<void()> fn) {
    workQueue_->submit([fn = std::move(fn)](platform::SerialExecutor::Completion done) { finishRun(fn, done); });
}

// The checks go from connection to store, timeline, minimum interval and client, and the first
// that fails ends the run. The flags act on different checks: force, like a waiting completion,
// widens the connections accepted, while only retry passes over the minimum interval. A forced
// refresh shortly after the last update is therefore still skipped.
void TimelineUpdater::syncUpdate(bool force, bool retry, bool asked, RefreshCompletion completion,
                                 platform::SerialExecutor::Completion done) {
    // Each way out before the fetch stores nothing.
    const auto finish = [&completion, &done](RefreshResult result) {
        result.storedRows = false;
        finishRunWith(completion, result, done);
    };
    const NetworkConnection connection = reachability_->currentConnection();
    if (!acceptsRefresh(connection, force || asked)) {
        qCDebug(lcTimelines) << name_ << "skipped: no accepted connection";
        // Having no network is reported with a message; a connection that is merely not accepted
        // for this refresh ends the run without one.
        if (connection == NetworkConnection::unavailable)
            finish({false, QStringLiteral("There is no network connection.")});
        else
            finish({});
        return;
    }

    store::StoreError openError;
    const store::RealmRef realm = store::Realm::openDefault(&openError);
    if (!realm) {
        qCWarning(lcTimelines) << name_ << "skipped: store not available:" << openError.message;
        finish({false, openError.message});
        return;
    }
    // Moves this thread's view of the store to its latest version, so that the ids read below
    // include what earlier runs wrote.
    realm->refresh();
    const model::Timeline stored = timeline(*realm);
    if (stored.isNull()) {
        qCDebug(lcTimelines) << name_ << "skipped: no stored timeline";
        finish({});
        return;
    }
    if (!retry && updatedWithinMinimumInterval(stored, platform::Scheduler::shared().now())) {
        qCDebug(lcTimelines) << name_ << "skipped: updated less than a minute ago";
        finish({});
        return;
    }
    const model::ModelList<model::Status> statuses = stored.statuses();
    std::optional<QString> sinceId;
    // Row 0 is the newest status, and the fetch asks for what came after it. An empty timeline has
    // no such id and gets a single first page instead.
    if (!statuses.isEmpty())
        sinceId = statuses.at(0).id();
    std::shared_ptr<api::TwitterClient> client = account_.currentClient();
    if (!client) {
        qCDebug(lcTimelines) << name_ << "skipped: the account's client is not available";
        finish({});
        return;
    }

    auto self = shared_from_this();
    loadStatuses(std::move(client), sinceId, std::nullopt, {},
                 [self, hadSinceId = sinceId.has_value(), completion, done](Collected collected) {
                     self->storeRefresh(std::move(collected), hadSinceId, completion, done);
                 });
}

void TimelineUpdater::storeRefresh(Collected collected, bool hadSinceId, RefreshCompletion completion,
                                   platform::SerialExecutor::Completion done) {
    // A gap that failed part-way is not stored at all: storing the pages above the failure would
    // leave a hole below them that no later refresh fetches. The attempt is still stamped, so the
    // whole gap is asked for again by the first refresh after the minimum interval, not by each one.
    if (collected.failed && hadSinceId && collected.pagesFetched > 0) {
        qCDebug(lcTimelines) << name_ << "gap paging failed after" << collected.pagesFetched << "pages; nothing stored";
        collected.statuses.clear();
    }
    // Runs after a failure too, then with an empty list, because this write is what stamps the
    // attempt.
    const TimelineWriteResult result =
        writeFetchedStatuses(account_.id, locator(), std::move(collected.statuses), Placement::top,
                             platform::Scheduler::shared().now(), /*filter=*/true, collected.firstSent);
    if (result.written)
        qCDebug(lcTimelines) << name_ << "stored" << result.kept << "newer statuses";
    else
        qCDebug(lcTimelines) << name_ << "stored no newer statuses";
    // Whether the service answered and whether rows were stored are separate: an answer with
    // nothing new counts as answered with no stored rows.
    finishRunWith(completion, RefreshResult{!collected.failed, collected.failure, result.written && result.kept > 0},
                  done);
}

void TimelineUpdater::syncLoadMore(std::function<void(int)> completion, platform::SerialExecutor::Completion done) {
    // Copies both closures, since it is also called from the fetch's answer, after this method has
    // returned.
    const auto finishWith = [completion, done](int added) { finishRunWith(completion, added, done); };
    store::StoreError openError;
    const store::RealmRef realm = store::Realm::openDefault(&openError);
    if (!realm) {
        qCWarning(lcTimelines) << name_ << "load more skipped: store not available:" << openError.message;
        finishWith(0);
        return;
    }
    realm->refresh();
    const model::Timeline stored = timeline(*realm);
    const model::ModelList<model::Status> statuses =
        stored.isNull() ? model::ModelList<model::Status>() : stored.statuses();
    if (statuses.isEmpty()) {
        finishWith(0);
        return;
    }
    // The last row is the oldest status; the page asked for continues below it.
    const QString oldestId = statuses.at(statuses.count() - 1).id();
    std::shared_ptr<api::TwitterClient> client = account_.currentClient();
    if (!client) {
        qCDebug(lcTimelines) << name_ << "load more skipped: the account's client is not available";
        finishWith(0);
        return;
    }
    auto self = shared_from_this();
    // Without a since id loadStatuses stops after one page, so the caller gets the number kept
    // from that page, or 0 when nothing was written.
    loadStatuses(std::move(client), std::nullopt, oldestId, {}, [self, finishWith](Collected collected) {
        const TimelineWriteResult result =
            writeFetchedStatuses(self->account_.id, self->locator(), std::move(collected.statuses), Placement::bottom,
                                 platform::Scheduler::shared().now(), /*filter=*/true, collected.firstSent);
        finishWith(result.written ? result.kept : 0);
    });
}

// Fetches one page and, when filling a gap, calls itself for the next one with everything gathered
// so far. With since id 100 and a first page running from 190 to 150, the next request keeps 100
// and asks for ids below 150. It ends at an empty page, at the gap limit or at a failure; without
// a since id it ends after the first page.
void TimelineUpdater::loadStatuses(std::shared_ptr<api::TwitterClient> client, const std::optional<QString>& sinceId,
                                   const std::optional<QString>& maxId, Collected collected,
                                   std::function<void(Collected)> completion) {
    api::TwitterPage page;
    page.sinceId = sinceId;
    page.maxId = maxIdBelow(maxId);
    page.count = (!sinceId && !maxId) ? kFirstLoadCount : kPageCount;

    // Set once, before the first request, and carried through the later pages, so the write gets
    // the time the oldest answer was asked for.
    if (!collected.firstSent)
        collected.firstSent = model::ConfirmedMarks::Clock::now();
    auto self = shared_from_this();
    // Both callbacks need the gathered pages, so they share one copy, and the one that runs moves
    // it out.
    auto shared = std::make_shared<Collected>(std::move(collected));
    api::TwitterClient& sending = *client;
    fetch(
        sending, page, completionQueue_,
        [self, client, sinceId, shared, completion](const api::JSON& reply) {
            Collected collected = std::move(*shared);
            // Inside a gap, a page that is no list (an empty body, an object) is no end of the gap:
            // taking it as one would store the pages above it and lose the rest for good.
            if (sinceId && collected.pagesFetched > 0 && !reply.asArray()) {
                qCDebug(lcTimelines) << self->name_ << "a page inside a gap was no list";
                collected.failed = true;
                collected.failure = QStringLiteral("The service's answer was not a list of tweets.");
                completion(std::move(collected));
                return;
            }
            ++collected.pagesFetched;
            const std::vector<model::Status> mapped = model::Status::fromJsonArray(reply, self->account_.id);
            if (mapped.empty()) {
                completion(std::move(collected));
                return;
            }
            collected.statuses.insert(collected.statuses.end(), mapped.begin(), mapped.end());
            // Tested after the page is added, so the total can pass the limit by part of a page.
            if (!sinceId || collected.statuses.size() >= size_t(kGapLimit)) {
                completion(std::move(collected));
                return;
            }
            // Copied out before the list is moved into the next call.
            const QString oldest = collected.statuses.back().id();
            self->loadStatuses(client, sinceId, oldest, std::move(collected), completion);
        },
        [self, shared, completion](const api::RequestError& error) {
            qCDebug(lcTimelines) << self->name_ << "page failed:" << error.description();
            // Earlier pages stay in the result, and the failed one is not counted; storeRefresh
            // uses that count to tell a gap broken part-way from a first page that failed.
            Collected collected = std::move(*shared);
            collected.failed = true;
            collected.failure = api::failureMessage(error);
            completion(std::move(collected));
        });
}

} // namespace nuvra::timelines
