/*
 * Lets any thread start and stop timers while the QTimer itself is made, fired and deleted on the
 * main thread. start() gives the caller a handle to a shared control, which the timer's callbacks
 * hold only weakly. The control's mutex guards the active flag and the timer pointer, which decide
 * whether a queued start or a tick may go ahead.
 */
#include "platform/QtScheduler.h"

#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <mutex>

namespace nuvra::platform {

namespace {

// Owns one QTimer on the main thread. stop() may come from any thread: it flags the timer
// dead at once (so no further tick starts) and deletes the QTimer on the main thread.
class QtTimerControl final : public Timer::Control, public std::enable_shared_from_this<QtTimerControl> {
public:
    void begin(std::chrono::milliseconds interval, bool repeats, std::function<void()> tick) {
        // Needs a shared_ptr to own the object already, so this cannot move into the constructor.
        std::weak_ptr<QtTimerControl> weak = shared_from_this();
        runOnMainNowOrLater([weak, interval, repeats, tick = std::move(tick)] {
            auto self = weak.lock();
            if (!self)
                return;
            std::lock_guard lock(self->mutex_);
            // A stop() that came before this ran leaves no timer to make.
            if (!self->active_)
                return;
            auto* timer = new QTimer(QCoreApplication::instance());
            timer->setSingleShot(!repeats);
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, timer, [weak, repeats, tick] {
                auto control = weak.lock();
                if (!control || !control->isActive())
                    return;
                // Done before the tick so that isActive() already reads false inside it;
                // deleteLater() keeps the closure alive until the tick returns.
                if (!repeats)
                    control->markFinished();
                tick();
            });
            timer->start(interval);
            self->timer_ = timer;
        });
    }

    void stop() override {
        QPointer<QTimer> timer;
        {
            std::lock_guard lock(mutex_);
            active_ = false;
            timer = timer_;
            timer_ = nullptr;
        }
        if (timer)
            runOnMainNowOrLater([timer] {
                // The application object owns the timer and may have deleted it by now.
                if (timer)
                    timer->deleteLater();
            });
    }

    bool isActive() const override {
        std::lock_guard lock(mutex_);
        return active_;
    }

    void markFinished() { stop(); }

private:
    mutable std::mutex mutex_;
    bool active_ = true;
    QPointer<QTimer> timer_;
};

} // namespace

QDateTime QtScheduler::now() const {
    return QDateTime::currentDateTimeUtc();
}

void QtScheduler::runAfter(std::chrono::milliseconds delay, std::function<void()> fn) {
    // The application object as context makes fn run on its thread, and not at all once it is
    // gone.
    runOnMainNowOrLater(
        [delay, fn = std::move(fn)] { QTimer::singleShot(delay, Qt::PreciseTimer, QCoreApplication::instance(), fn); });
}

Timer QtScheduler::start(std::chrono::milliseconds interval, bool repeats, std::function<void()> tick) {
    auto control = std::make_shared<QtTimerControl>();
    control->begin(interval, repeats, std::move(tick));
    return Timer(control);
}

} // namespace nuvra::platform
