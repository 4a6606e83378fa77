#include "platform/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <thread>

namespace nuvra::platform {

struct NotificationToken::Observer {
    QString name;
    const QObject* object = nullptr;
    NotificationCenter::Handler handler;
    std::optional<DispatchQueue> queue;

    std::mutex mutex;
    std::condition_variable idle;
    bool removed = false;
    std::vector<std::thread::id> callers; // threads inside handler right now

    bool matches(const Notification& n) const {
        return (name.isEmpty() || name == n.name) && (!object || object == n.object);
    }

    void deliver(const Notification& n) {
        const auto me = std::this_thread::get_id();
        {
            std::lock_guard lock(mutex);
            if (removed)
                return;
            callers.push_back(me);
        }
        handler(n);
        {
            std::lock_guard lock(mutex);
            callers.erase(std::find(callers.begin(), callers.end(), me));
        }
        idle.notify_all();
    }

    // Ends the observation and waits for calls on other threads to leave the handler. A call
    // on this very thread (the handler removing itself) is not waited for.
    void remove() {
        const auto me = std::this_thread::get_id();
        std::unique_lock lock(mutex);
        removed = true;
        idle.wait(lock, [&] {
            return std::all_of(callers.begin(), callers.end(), [&](std::thread::id id) { return id == me; });
        });
        // No call can reach the handler now: what it holds goes at once, not when the center next
        // drops removed observers. A handler removing itself is still running, and stays.
        NotificationCenter::Handler released;
        if (callers.empty())
            released = std::move(handler);
        lock.unlock();
    }
};

NotificationToken& NotificationToken::operator=(NotificationToken&& other) noexcept {
    if (this != &other) {
        reset();
        observer_ = std::move(other.observer_);
    }
    return *this;
}

NotificationToken::~NotificationToken() {
    reset();
}

void NotificationToken::reset() {
    // Taken out first: removing lets go of the handler, and what the handler held may own this
    // token (an object whose observer keeps it alive), which then goes before remove() returns.
    if (std::shared_ptr<Observer> observer = std::move(observer_))
        observer->remove();
}

bool NotificationToken::isActive() const {
    if (!observer_)
        return false;
    std::lock_guard lock(observer_->mutex);
    return !observer_->removed;
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationToken NotificationCenter::addObserver(const QString& name, const QObject* object, Handler handler) {
    return add(name, object, std::nullopt, std::move(handler));
}

NotificationToken NotificationCenter::addObserver(const QString& name, const QObject* object,
                                                  const DispatchQueue& queue, Handler handler) {
    return add(name, object, queue, std::move(handler));
}

NotificationToken NotificationCenter::add(const QString& name, const QObject* object,
                                          const std::optional<DispatchQueue>& queue, Handler handler) {
    auto observer = std::make_shared<NotificationToken::Observer>();
    observer->name = name;
    observer->object = object;
    observer->queue = queue;
    observer->handler = std::move(handler);
    std::lock_guard lock(mutex_);
    // Removed observers are dropped once the list has doubled since the last time: pruning at
    // every addition walked (and locked) every observer for each new one.
    if (observers_.size() >= pruneAtSize_) {
        prune();
        pruneAtSize_ = std::max<size_t>(kMinimumPruneSize, observers_.size() * 2);
    }
    observers_.push_back(observer);
    return NotificationToken(observer);
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<NotificationToken::Observer>> targets;
    {
        std::lock_guard lock(mutex_);
        prune();
        for (const auto& observer : observers_)
            if (observer->matches(notification))
                targets.push_back(observer);
    }
    for (const auto& observer : targets) {
        if (observer->queue) {
            std::weak_ptr<NotificationToken::Observer> weak = observer;
            observer->queue->async([weak, notification] {
                if (auto alive = weak.lock())
                    alive->deliver(notification);
            });
        } else {
            observer->deliver(notification);
        }
    }
}

int NotificationCenter::observerCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(observers_.begin(), observers_.end(), [](const auto& observer) {
        std::lock_guard observerLock(observer->mutex);
        return !observer->removed;
    }));
}

// Drops removed observers; called under m_mutex.
void NotificationCenter::prune() {
    std::erase_if(observers_, [](const auto& observer) {
        std::lock_guard lock(observer->mutex);
        return observer->removed;
    });
}

} // namespace nuvra::platform
