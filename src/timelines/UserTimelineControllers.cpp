/*
 * Supplies the rows of three timelines about one user: their own statuses, the statuses that
 * mention them and the ones they like. Each request turns the reply into statuses and adds them to
 * statuses_, using appendOlderPage() for rows that belong at the end. The id of the last row held
 * bounds the request for the next older page. The likes are fetched and parsed through
 * updateQueue_, and their results return to the main queue before any member is changed.
 */
#include "timelines/UserTimelineControllers.h"

#include "platform/LogCategories.h"
#include "timelines/OlderPage.h"
#include "timelines/StatusIds.h"
#include "timelines/TimelineWrite.h"

namespace nuvra::timelines {

namespace {

// Gives the upper id for the next older page. The service includes max_id itself in its answer, so
// a last row of 1000 needs a bound below 1000, or that row would be repeated. With no rows there
// is no bound and the newest page is asked for.
std::optional<QString> olderPageBound(const std::vector<model::Status>& statuses) {
    if (statuses.empty())
        return std::nullopt;
    return maxIdBelow(statuses.back().id());
}

// The work is queued even when the caller is already on the main thread, so it does not run inside
// the call that posts it.
void runOnMainQueue(std::function<void()> work) {
    platform::DispatchQueue::main().async(std::move(work));
}

} // namespace

// --- tweets

UserHomeTimelineController::UserHomeTimelineController(const TimelineAccount& account, const model::User& user,
                                                       TimelineListView* view)
    : account_(account), userId_(user.id()), view_(view) {}

std::shared_ptr<UserHomeTimelineController>
UserHomeTimelineController::create(const TimelineAccount& account, const model::User& user, TimelineListView* view) {
    return std::shared_ptr<UserHomeTimelineController>(new UserHomeTimelineController(account, user, view));
}

// Sends no bound, so the service answers with its newest page, and passes an empty completion
// because nobody waits for the first load.
void UserHomeTimelineController::load() {
    fetch(std::nullopt, {});
}

void UserHomeTimelineController::loadMore(std::function<void()> completion) {
    if (!hasMore_) {
        if (completion)
            completion();
        return;
    }
    // Cleared while the page is under way, so that another loadMore() returns at once instead of
    // fetching the same rows again. The reply sets it anew.
    hasMore_ = false;
    fetch(olderPageBound(statuses_), std::move(completion));
}

void UserHomeTimelineController::fetch(const std::optional<QString>& maxId, std::function<void()> completion) {
    api::TwitterPage page;
    page.count = kPageCount;
    page.maxId = maxId;
    std::weak_ptr<UserHomeTimelineController> weak = weak_from_this();
    account_.clientOrUnavailable()->fetchUserTimeline(
        userId_, {.page = page}, std::nullopt,
        [weak, completion](const api::JSON& reply, const api::HTTPResponse&) {
            if (const auto self = weak.lock()) {
                // An answer that is not an array is told apart from an empty one here. Both end
                // the paging, but only a real array is passed to appendOlderPage().
                if (reply.asArray()) {
                    const std::vector<model::Status> page = model::Status::fromJsonArray(reply, self->account_.id);
                    appendOlderPage(self->statuses_, page, self->view_.get());
                    self->hasMore_ = !page.empty();
                } else {
                    self->hasMore_ = false;
                }
            }
            // Runs whether or not the controller still exists, so the caller can end its waiting
            // state.
            if (completion)
                completion();
        },
        [completion](const api::RequestError& error) {
            qCInfo(lcTimelines) << "user timeline failed:" << error.description();
            if (completion)
                completion();
        });
}

// --- mentions

UserMentionsTimelineController::UserMentionsTimelineController(const TimelineAccount& account, const model::User& user,
                                                               TimelineListView* view)
    : account_(account), screenName_(user.screenName()), view_(view) {}

std::shared_ptr<UserMentionsTimelineController> UserMentionsTimelineController::create(const TimelineAccount& account,
                                                                                       const model::User& user,
                                                                                       TimelineListView* view) {
    return std::shared_ptr<UserMentionsTimelineController>(new UserMentionsTimelineController(account, user, view));
}

// Finds mentions through a search of recent statuses, so the screen name "ann" is looked up as
// "@ann". It reads a single page without bounds and drops retweets.
void UserMentionsTimelineController::load() {
    api::TwitterPage page;
    page.count = kPageCount;
    std::weak_ptr<UserMentionsTimelineController> weak = weak_from_this();
    account_.clientOrUnavailable()->searchStatuses(
        QStringLiteral("@") + screenName_, api::TwitterClient::SearchResultType::recent, page, std::nullopt, {},
        [weak](const api::JSON& statuses, const api::JSON&) {
            const auto self = weak.lock();
            // With the controller gone or a reply that is not an array, the rows already held stay
            // untouched.
            if (!self || !statuses.asArray())
                return;
            std::vector<model::Status> found =
                withoutRetweets(model::Status::fromJsonArray(statuses, self->account_.id));
            appendOlderPage(self->statuses_, std::move(found), self->view_.get());
        },
        [weak](const api::RequestError& error) {
            qCInfo(lcTimelines) << "user mentions failed:" << error.description();
            if (const auto self = weak.lock())
                if (TimelineListView* view = self->view_.get())
                    view->loadFailed(QStringLiteral("The mentions could not be loaded."));
        });
}

// --- likes

UserLikesTimelineController::UserLikesTimelineController(const TimelineAccount& account, const model::User& user,
                                                         TimelineListView* view)
    : account_(account),
      userId_(user.id()),
      view_(view),
      updateQueue_(platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)) {}

std::shared_ptr<UserLikesTimelineController>
UserLikesTimelineController::create(const TimelineAccount& account, const model::User& user, TimelineListView* view) {
    return std::shared_ptr<UserLikesTimelineController>(new UserLikesTimelineController(account, user, view));
}

// Serves as both first load and refresh. The first call has no lower bound; later ones ask only
// for likes above the first row held, and the result is inserted in front.
void UserLikesTimelineController::load() {
    // Allows one load at a time, since two with the same lower bound would insert the same rows
    // twice. The view's refresh indicator is still ended for the call that is turned away.
    if (isUpdating_) {
        if (TimelineListView* view = view_.get())
            view->endRefreshing();
        return;
    }
    isUpdating_ = true;
    api::TwitterPage page;
    page.count = kPageCount;
    if (!statuses_.empty())
        page.sinceId = statuses_.front().id();
    std::weak_ptr<UserLikesTimelineController> weak = weak_from_this();
    const QString accountId = account_.id;
    // Brings every outcome to the main queue in one form. Rows with failed false are a success, no
    // rows with failed true is a request error, and no rows with failed false is a reply that was
    // not an array.
    const auto finish = [weak](std::optional<std::vector<model::Status>> rows, bool failed) {
        runOnMainQueue([weak, rows = std::move(rows), failed] {
            const auto self = weak.lock();
            if (!self)
                return;
            // Reset before the outcomes are told apart, so that none of them blocks the next load.
            self->isUpdating_ = false;
            if (!rows && !failed) {
                self->hasMore_ = false;
                return;
            }
            if (rows) {
                // Inserted at the front to keep the first row the newest: rows [90, 80] before
                // held [75] give [90, 80, 75], and the next load starts from 90.
                self->statuses_.insert(self->statuses_.begin(), rows->begin(), rows->end());
                self->hasMore_ = !rows->empty();
            }
            if (TimelineListView* view = self->view_.get()) {
                view->endRefreshing();
                if (failed)
                    view->loadFailed(QStringLiteral("The likes could not be loaded."));
                else
                    view->reload(false);
            }
        });
    };
    // The client, ids and queue are copied into locals here, so the task on updateQueue_ does not
    // read the controller's members from another thread.
    auto client = account_.clientOrUnavailable();
    const QString userId = userId_;
    const platform::DispatchQueue queue = updateQueue_;
    updateQueue_.async([client, userId, page, queue, accountId, finish] {
        client->fetchFavorites(
            {.userId = userId, .page = page}, queue,
            [accountId, finish](const api::JSON& reply, const api::HTTPResponse&) {
                if (!reply.asArray()) {
                    finish(std::nullopt, false);
                    return;
                }
                finish(model::Status::fromJsonArray(reply, accountId), false);
            },
            [finish](const api::RequestError& error) {
                qCInfo(lcTimelines) << "user likes failed:" << error.description();
                finish(std::nullopt, true);
            });
    });
}

void UserLikesTimelineController::loadMore(std::function<void()> completion) {
    // Wraps the caller's completion for use from the background queue: it is posted to the main
    // queue, and an empty one is ignored.
    const auto complete = [completion] {
        if (completion)
            runOnMainQueue(completion);
    };
    if (!hasMore_ || statuses_.empty()) {
        // Nothing has been sent yet, so the completion is called directly on the caller's thread.
        if (completion)
            completion();
        return;
    }
    api::TwitterPage page;
    page.count = kPageCount;
    // The check above guarantees at least one row, so the bound is present and the newest page
    // cannot be fetched again by mistake.
    page.maxId = olderPageBound(statuses_);
    hasMore_ = false;
    std::weak_ptr<UserLikesTimelineController> weak = weak_from_this();
    auto client = account_.clientOrUnavailable();
    const QString userId = userId_;
    const QString accountId = account_.id;
    const platform::DispatchQueue queue = updateQueue_;
    updateQueue_.async([client, userId, page, queue, accountId, weak, complete] {
        client->fetchFavorites(
            {.userId = userId, .page = page}, queue,
            [accountId, weak, complete](const api::JSON& reply, const api::HTTPResponse&) {
                if (!reply.asArray()) {
                    complete();
                    return;
                }
                std::vector<model::Status> rows = model::Status::fromJsonArray(reply, accountId);
                // The rows are posted before complete() posts the completion, so the caller finds
                // them in place when it is told that the page is done. Swapping the two would let
                // it read the old count.
                runOnMainQueue([weak, rows = std::move(rows)] {
                    const auto self = weak.lock();
                    if (!self)
                        return;
                    self->hasMore_ = !rows.empty();
                    appendOlderPage(self->statuses_, rows, self->view_.get());
                });
                complete();
            },
            [complete](const api::RequestError&) { complete(); });
    });
}

} // namespace nuvra::timelines
