/*
 * Filters the pages of a shared UserTweetsLoader into one tab's rows and reloads the tab's list
 * view after each page. Requests go down to the loader; pages come back through the observers that
 * create registers, and add puts the statuses that pass keeps into statuses_.
 */
#include "users/UserTweetsController.h"

#include "users/ProfileController.h"

namespace nuvra::users {

UserTweetsController::UserTweetsController(const std::shared_ptr<UserTweetsLoader>& loader, Kind kind,
                                           timelines::TimelineListView* view)
    : loader_(loader), kind_(kind), view_(view) {}

std::shared_ptr<UserTweetsController> UserTweetsController::create(const std::shared_ptr<UserTweetsLoader>& loader,
                                                                   Kind kind, timelines::TimelineListView* view) {
    std::shared_ptr<UserTweetsController> controller(new UserTweetsController(loader, kind, view));
    // The loader keeps these observers and the controller holds the loader, so a strong capture
    // would make a cycle and neither would be freed. Once the controller is gone, lock gives null
    // and the page is ignored.
    std::weak_ptr<UserTweetsController> weak = controller;
    loader->addLoadObserver([weak](const std::vector<model::Status>& page) {
        if (const auto self = weak.lock())
            self->add(page, true);
    });
    loader->addMoreObserver([weak](const std::vector<model::Status>& page) {
        if (const auto self = weak.lock())
            self->add(page, false);
    });
    loader->addFailureObserver([weak](const QString& message) {
        if (const auto self = weak.lock())
            if (timelines::TimelineListView* view = self->view_.get())
                view->loadFailed(message);
    });
    return controller;
}

QString UserTweetsController::title() const {
    return kind_ == Kind::tweets ? QStringLiteral("Tweets") : QStringLiteral("Tweets & Replies");
}

bool UserTweetsController::keeps(Kind kind, const model::Status& status) {
    return kind == Kind::tweetsAndReplies || !ProfileController::isReplyToOthers(status);
}

void UserTweetsController::add(const std::vector<model::Status>& page, bool first) {
    std::vector<model::Status> kept;
    for (const model::Status& status : page)
        if (keeps(kind_, status))
            kept.push_back(status);
    statuses_.insert(first ? statuses_.begin() : statuses_.end(), kept.begin(), kept.end());
    // The view is reloaded even when nothing was kept, as for a page made up of replies to others
    // in the "Tweets" tab.
    if (timelines::TimelineListView* view = view_.get())
        view->reload(false);
}

void UserTweetsController::loadMore(std::function<void()> completion) {
    // The completion runs at once, not when the page arrives; the rows come later through the
    // observer.
    loader_->loadMore();
    if (completion)
        completion();
}

} // namespace nuvra::users
