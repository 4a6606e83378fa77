#include "timelines/RefreshHealth.h"

#include "platform/MainThread.h"

#include <algorithm>

namespace nuvra::timelines {

void RefreshHealth::note(bool answered, const std::optional<QString>& failure, const QDateTime& now) {
    platform::assertMainThread("RefreshHealth::note");
    std::optional<Trouble> next = trouble_;
    if (answered) {
        lastAnswered_ = now;
        next.reset();
    } else if (failure) {
        next = Trouble{*failure, lastAnswered_};
    } else {
        return;
    }
    if (next == trouble_)
        return;
    trouble_ = std::move(next);
    std::erase_if(observers_, [](const std::weak_ptr<std::function<void()>>& observer) { return observer.expired(); });
    // A handler may add or drop observers: it walks a copy.
    const std::vector<std::weak_ptr<std::function<void()>>> observers = observers_;
    for (const std::weak_ptr<std::function<void()>>& observer : observers)
        if (const std::shared_ptr<std::function<void()>> handler = observer.lock())
            (*handler)();
}

std::shared_ptr<void> RefreshHealth::observe(std::function<void()> handler) {
    auto held = std::make_shared<std::function<void()>>(std::move(handler));
    observers_.push_back(held);
    return held;
}

} // namespace nuvra::timelines
