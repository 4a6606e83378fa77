#include "timelines/RetweetersController.h"

#include "platform/LogCategories.h"

namespace nuvra::timelines {

RetweetersController::RetweetersController(const TimelineAccount& account, const model::Status& status,
                                           UserListDisplay* view)
    : account_(account), statusId_(status.shownStatus().id()), view_(view) {}

std::shared_ptr<RetweetersController> RetweetersController::create(const TimelineAccount& account,
                                                                   const model::Status& status, UserListDisplay* view) {
    return std::shared_ptr<RetweetersController>(new RetweetersController(account, status, view));
}

void RetweetersController::load() {
    std::weak_ptr<RetweetersController> weak = weak_from_this();
    account_.clientOrUnavailable()->fetchRetweets(
        statusId_, kRetweetCount,
        [weak](const api::JSON& reply, const api::HTTPResponse&) {
            const auto self = weak.lock();
            if (!self)
                return;
            if (reply.asArray())
                for (const model::Status& status : model::Status::fromJsonArray(reply, self->account_.id))
                    if (!status.user().isNull())
                        self->users_.push_back(status.user());
            if (UserListDisplay* view = self->view_.get())
                view->reload();
        },
        [](const api::RequestError& error) { qCInfo(lcTimelines) << "retweeters failed:" << error.description(); });
}

} // namespace nuvra::timelines
