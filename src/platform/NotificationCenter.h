#pragma once

#include "platform/DispatchQueue.h"
#include "platform/Notification.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace nuvra::platform {

class NotificationCenter;

// Keeps one observation alive. Destroying or resetting the token ends it; once reset()
// returns, the handler is not running on any other thread and is never called again (a
// handler may reset its own token while it runs). Move-only.
class NotificationToken {
public:
    NotificationToken() = default;
    NotificationToken(NotificationToken&&) noexcept = default;
    NotificationToken& operator=(NotificationToken&& other) noexcept;
    ~NotificationToken();

    void reset();
    bool isActive() const;

    struct Observer;

private:
    friend class NotificationCenter;
    explicit NotificationToken(std::shared_ptr<Observer> observer) : observer_(std::move(observer)) {}
    std::shared_ptr<Observer> observer_;
};

// Process-wide announcements. post() calls every matching handler synchronously on the posting
// thread, in registration order, and returns after the last one. Safe to use from any thread;
// handlers may post, add and remove observers.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // Observes name (empty: every name) from object (nullptr: any sender).
    [[nodiscard]] NotificationToken addObserver(const QString& name, const QObject* object, Handler handler);
    [[nodiscard]] NotificationToken addObserver(const QString& name, Handler handler) {
        return addObserver(name, nullptr, std::move(handler));
    }
    // Delivers on queue instead (asynchronously; post() does not wait). A notification still
    // queued when the token ends is dropped.
    [[nodiscard]] NotificationToken addObserver(const QString& name, const QObject* object, const DispatchQueue& queue,
                                                Handler handler);

    void post(const Notification& notification);
    void post(const QString& name, const QObject* object = nullptr, const QVariantMap& userInfo = {}) {
        post(Notification{name, object, userInfo});
    }

    int observerCount() const;

private:
    NotificationToken add(const QString& name, const QObject* object, const std::optional<DispatchQueue>& queue,
                          Handler handler);
    void prune();

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<NotificationToken::Observer>> observers_;
    static constexpr size_t kMinimumPruneSize = 64;
    size_t pruneAtSize_ = kMinimumPruneSize;
};

} // namespace nuvra::platform
