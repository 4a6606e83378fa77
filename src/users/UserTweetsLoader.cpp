/*
 * Pages one user's timeline, gathering the statuses and telling observers of each new page or
 * failure. load and loadMore check the flags and call fetch; the reply is parsed on updateQueue_
 * and handed to the main thread, where the flags and statuses_ change before the observers are
 * called. An observer that looks at the loader therefore sees the state after the page.
 */
#include "users/UserTweetsLoader.h"

#include "api/TwitterClient.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "timelines/UserPageController.h"

#include <QCoreApplication>

namespace nuvra::users {

UserTweetsLoader::UserTweetsLoader(const timelines::TimelineAccount& account, const QString& userId)
    : account_(account),
      userId_(userId),
      updateQueue_(platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)) {}

std::shared_ptr<UserTweetsLoader> UserTweetsLoader::create(const timelines::TimelineAccount& account,
                                                           const QString& userId) {
    return std::shared_ptr<UserTweetsLoader>(new UserTweetsLoader(account, userId));
}

std::optional<QString> UserTweetsLoader::maxIdBelow(const QString& statusId) {
    bool ok = false;
    const quint64 id = statusId.toULongLong(&ok);
    // Zero is refused because taking one from it would wrap round to the largest 64-bit number.
    // "1000" gives "999", so the page below does not repeat status 1000 itself.
    if (!ok || id == 0)
        return std::nullopt;
    return QString::number(id - 1);
}

void UserTweetsLoader::load() {
    platform::assertMainThread("UserTweetsLoader");
    if (inFlight_ || firstLoadComplete_)
        return;
    fetch(std::nullopt, true);
}

void UserTweetsLoader::loadMore() {
    platform::assertMainThread("UserTweetsLoader");
    if (!hasMore_ || inFlight_ || statuses_.empty())
        return;
    // Cleared while the request runs, so hasMore() reads false meanwhile. A failure puts it back
    // to true; a page sets it by whether it held anything.
    hasMore_ = false;
    fetch(maxIdBelow(statuses_.back().id()), false);
}

void UserTweetsLoader::fetch(const std::optional<QString>& maxId, bool first) {
    inFlight_ = true;
    // The callbacks hold the loader weakly, so a reply that comes after the loader is gone is
    // dropped.
    std::weak_ptr<UserTweetsLoader> weak = weak_from_this();
    const QString accountId = account_.id;
    api::TwitterPage page;
    page.count = kPageCount;
    page.maxId = maxId;
    const auto failed = [weak, first](const QString& message) {
        platform::runOnMain([weak, first, message] {
            const auto self = weak.lock();
            if (!self)
                return;
            self->inFlight_ = false;
            // A later page may be asked for again.
            if (!first)
                self->hasMore_ = true;
            for (const FailureObserver& observer : self->onFailure_)
                observer(message);
        });
    };
    account_.clientOrUnavailable()->fetchUserTimeline(
        userId_, {.page = page}, updateQueue_,
        [weak, first, accountId, failed](const api::JSON& json, const api::HTTPResponse&) {
            // An answer that is not an array takes the same path as a failed request; an empty
            // array is a valid page.
            if (!json.asArray()) {
                failed(QCoreApplication::translate("UserTweetsLoader", "The service did not answer as expected."));
                return;
            }
            // Unstored statuses: built here, handed to the main thread.
            std::vector<model::Status> statuses = model::Status::fromJsonArray(json, accountId);
            platform::runOnMain([weak, first, statuses = std::move(statuses)] {
                const auto self = weak.lock();
                if (!self)
                    return;
                self->inFlight_ = false;
                if (first) {
                    self->statuses_.insert(self->statuses_.begin(), statuses.begin(), statuses.end());
                    self->firstLoadComplete_ = true;
                    self->hasMore_ = !self->statuses_.empty();
                    for (const PageObserver& observer : self->onLoad_)
                        observer(statuses);
                } else {
                    self->statuses_.insert(self->statuses_.end(), statuses.begin(), statuses.end());
                    // Only an empty page ends the paging: 3 statuses where 200 were asked for
                    // still leave this true, and one more request may go out.
                    self->hasMore_ = !statuses.empty();
                    for (const PageObserver& observer : self->onMore_)
                        observer(statuses);
                }
            });
        },
        [failed](const api::RequestError& error) {
            qCInfo(lcUsers) << "user timeline page failed:" << error.description();
            failed(api::failureMessage(error));
        });
}

} // namespace nuvra::users
