/*
 * Runs one cursor-paging flow for several kinds of user list. load() and loadMore() choose the
 * cursor, request() builds the reply handlers and fetchPage(), supplied by each subclass, sends
 * them to its own endpoint. The handlers then update users_ and nextCursor_ and tell the view.
 * loading_ keeps a second page from being requested while one is under way.
 */
#include "timelines/UserPageController.h"

#include "platform/LogCategories.h"
#include "platform/MainThread.h"

#include <QCoreApplication>

namespace nuvra::timelines {

UserPageController::UserPageController(const TimelineAccount& account, UserListDisplay* view)
    : account_(account), view_(view) {}

// Fetches the first page at most once with success: an answered request, even with an empty list,
// sets loadedOnce_ and makes later calls do nothing. A failed one leaves it unset, so load() can
// be called again.
void UserPageController::load() {
    if (loading_ || loadedOnce_)
        return;
    request(std::nullopt);
}

void UserPageController::loadMore() {
    // hasMore() is also false while a page is loading, so the same cursor is not sent twice and
    // its users are not appended twice. After a failure nextCursor_ is unchanged, and the next
    // call repeats that page.
    if (!hasMore())
        return;
    request(nextCursor_);
}

void UserPageController::request(const std::optional<QString>& cursor) {
    platform::assertMainThread("UserPageController");
    // Set before the request is sent. If it were set afterwards, a reply delivered during the call
    // would have its reset overwritten and the list would stay in the loading state.
    loading_ = true;
    std::weak_ptr<UserPageController> weak = weak_from_this();
    // The handlers hold the controller weakly, so a table closed before the reply does not keep it
    // alive.
    auto success = [weak](const api::JSON& items, const std::optional<QString>&, const std::optional<QString>& next) {
        const auto self = weak.lock();
        if (!self)
            return;
        self->loading_ = false;
        const std::optional<api::JSON::Array> elements = items.asArray();
        // An answer that is not an array counts as a failure: loadedOnce_ and nextCursor_ stay as
        // they were, so the same page can be requested again.
        if (!elements) {
            if (UserListDisplay* view = self->view_.get())
                view->loadFailed(
                    QCoreApplication::translate("UserPageController", "The service did not answer as expected."));
            return;
        }
        self->loadedOnce_ = true;
        // Elements that cannot be read as a user are skipped, so a page may add fewer rows than it
        // has elements.
        for (const api::JSON& element : *elements)
            if (std::optional<model::User> user = model::User::fromJson(element))
                self->users_.push_back(std::move(*user));
        // The cursor is replaced before reload(), because the view may ask hasMore() while it
        // rebuilds. A next cursor of "1500" makes that true, while "0", an empty string or none
        // makes it false.
        self->nextCursor_ = next && !next->isEmpty() && *next != QLatin1String("0") ? next : std::nullopt;
        if (UserListDisplay* view = self->view_.get())
            view->reload();
    };
    auto failure = [weak](const api::RequestError& error) {
        qCInfo(lcTimelines) << "user list page failed:" << error.description();
        const auto self = weak.lock();
        if (!self)
            return;
        self->loading_ = false;
        if (UserListDisplay* view = self->view_.get())
            view->loadFailed(api::failureMessage(error));
    };
    fetchPage(*account_.clientOrUnavailable(), cursor, std::move(success), std::move(failure));
}

// ---- followers and following

UserFollowersController::UserFollowersController(const TimelineAccount& account, const model::User& user, Kind kind,
                                                 UserListDisplay* view)
    : UserPageController(account, view), userId_(user.id()), kind_(kind) {}

std::shared_ptr<UserFollowersController> UserFollowersController::create(const TimelineAccount& account,
                                                                         const model::User& user, Kind kind,
                                                                         UserListDisplay* view) {
    return std::shared_ptr<UserFollowersController>(new UserFollowersController(account, user, kind, view));
}

QString UserFollowersController::title() const {
    return kind_ == Kind::followers ? QStringLiteral("Followers") : QStringLiteral("Following");
}

void UserFollowersController::fetchPage(api::TwitterClient& client, const std::optional<QString>& cursor,
                                        api::TwitterClient::CursorPageSuccess success,
                                        api::TwitterClient::Failure failure) {
    const api::UsersPageOptions options{
        .cursor = cursor, .count = kPageCount, .skipStatus = true, .includeUserEntities = true};
    // Both kinds share the same options and reply handlers, so the paging in request() does not
    // need to know which list it is reading.
    if (kind_ == Kind::followers)
        client.fetchFollowers(userId_, options, std::move(success), std::move(failure));
    else
        client.fetchFollowing(userId_, options, std::nullopt, std::move(success), std::move(failure));
}

// ---- list members

ListMembersController::ListMembersController(const TimelineAccount& account, const QString& listId,
                                             UserListDisplay* view)
    : UserPageController(account, view), listId_(listId) {}

std::shared_ptr<ListMembersController>
ListMembersController::create(const TimelineAccount& account, const model::TwitterList& list, UserListDisplay* view) {
    return std::shared_ptr<ListMembersController>(new ListMembersController(account, list.id(), view));
}

void ListMembersController::fetchPage(api::TwitterClient& client, const std::optional<QString>& cursor,
                                      api::TwitterClient::CursorPageSuccess success,
                                      api::TwitterClient::Failure failure) {
    // The cursor is passed through as given; when absent, the request is for the first page.
    client.fetchListMembers(listId_, true, kPageCount, {.cursor = cursor, .includeEntities = std::nullopt},
                            std::move(success), std::move(failure));
}

} // namespace nuvra::timelines
