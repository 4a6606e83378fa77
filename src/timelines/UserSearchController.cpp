/*
 * Pages through a people search by page number instead of by cursor. load() requests the current
 * page and loadMore() moves to the following one; both go through request(), which appends the
 * users of the reply to users_ and reloads the view. hasMore_ starts out false and is decided by
 * each array reply.
 */
#include "timelines/UserSearchController.h"

#include "model/Announcements.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "api/FailureMessage.h"

namespace nuvra::timelines {

UserSearchController::UserSearchController(const TimelineAccount& account, const QString& query, UserListDisplay* view)
    : account_(account), query_(query), view_(view) {}

std::shared_ptr<UserSearchController> UserSearchController::create(const TimelineAccount& account, const QString& query,
                                                                   UserListDisplay* view) {
    return std::shared_ptr<UserSearchController>(new UserSearchController(account, query, view));
}

void UserSearchController::load() {
    request();
}

void UserSearchController::loadMore() {
    // The number is advanced before the request reads it, so the first loadMore() after load()
    // asks for page 2.
    ++currentPage_;
    request();
}

void UserSearchController::request() {
    std::weak_ptr<UserSearchController> weak = weak_from_this();
    account_.clientOrUnavailable()->searchPeople(
        query_, {.page = currentPage_, .count = kPageCount, .includeEntities = true},
        [weak](const api::JSON& reply, const api::HTTPResponse&) {
            const auto self = weak.lock();
            if (!self)
                return;
            const std::optional<api::JSON::Array> elements = reply.asArray();
            // A reply that is not an array ends the paging and leaves the users as they are.
            if (!elements) {
                self->hasMore_ = false;
                return;
            }
            std::vector<model::User> users;
            for (const api::JSON& element : *elements)
                if (std::optional<model::User> user = model::User::fromJson(element))
                    users.push_back(std::move(*user));
            // Counts the users that could be read, not the page size: 7 users out of a possible 20
            // still allow another page, and only a page that yields none ends the list.
            self->hasMore_ = !users.empty();
            self->users_.insert(self->users_.end(), users.begin(), users.end());
            if (UserListDisplay* view = self->view_.get())
                view->reload();
        },
        [weak](const api::RequestError& error) {
            qCInfo(lcTimelines) << "people search failed:" << error.description();
            // A cancelled request is not reported to the user as an error.
            if (error.isCancellation())
                return;
            // The banner and the view are used on the main thread. The banner does not depend on
            // the controller and is posted even if that is gone by then; the view is told only if
            // both still exist.
            platform::runOnMainNowOrLater([weak, message = api::failureMessage(error)] {
                model::Announcements::postError(QStringLiteral("The people search could not be loaded."));
                if (const auto self = weak.lock())
                    if (UserListDisplay* view = self->view_.get())
                        view->loadFailed(message);
            });
        });
}

} // namespace nuvra::timelines
