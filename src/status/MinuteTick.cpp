#include "status/MinuteTick.h"

#include "platform/MainThread.h"
#include "platform/Scheduler.h"

#include <QEvent>

#include <algorithm>
#include <vector>

namespace nuvra::status::MinuteTick {

namespace {

class Follower;

// The followers of the shown widgets and the one timer that ticks them.
struct Ticking {
    std::vector<Follower*> followers;
    platform::Timer timer;
    platform::Scheduler* scheduler = nullptr;
    // Moves on at every tick and whenever the timer starts again after a pause (when nobody can
    // tell how long it was stopped): a widget shown again after it moved has missed a tick.
    quint64 generation = 0;
};

Ticking& ticking() {
    static auto* shared = new Ticking; // never destroyed: no timer is stopped after the application
    return *shared;
}

void tickAll();

void add(Follower* follower) {
    Ticking& t = ticking();
    if (std::find(t.followers.begin(), t.followers.end(), follower) != t.followers.end())
        return;
    t.followers.push_back(follower);
    // A scheduler installed since (a test's clock) takes the tick over.
    platform::Scheduler& scheduler = platform::Scheduler::shared();
    if (!t.timer.isActive() || t.scheduler != &scheduler) {
        t.scheduler = &scheduler;
        t.timer = scheduler.start(kInterval, true, tickAll);
        ++t.generation;
    }
}

void remove(Follower* follower) {
    Ticking& t = ticking();
    t.followers.erase(std::remove(t.followers.begin(), t.followers.end(), follower), t.followers.end());
    if (t.followers.empty()) {
        t.timer.stop();
        t.scheduler = nullptr;
    }
}

// Watches its widget's show and hide events; a child of the widget, so it goes with it.
class Follower final : public QObject {
public:
    Follower(QWidget* widget, std::function<void()> tick) : QObject(widget), tick_(std::move(tick)) {
        widget->installEventFilter(this);
        if (widget->isVisible())
            add(this);
        seen_ = ticking().generation;
    }
    ~Follower() override { remove(this); }

    void tick() {
        seen_ = ticking().generation;
        tick_();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent()) {
            if (event->type() == QEvent::Show) {
                add(this);
                // A widget hidden while the minute turned (a row shown again on going back to a
                // column) catches up now, not a minute later.
                if (seen_ != ticking().generation)
                    tick();
            } else if (event->type() == QEvent::Hide) {
                remove(this);
            }
        }
        return false;
    }

private:
    std::function<void()> tick_;
    quint64 seen_ = 0;
};

void tickAll() {
    ++ticking().generation;
    // A tick may show or hide widgets (a row laid out again): only those still following are called.
    const std::vector<Follower*> now = ticking().followers;
    for (Follower* follower : now) {
        const std::vector<Follower*>& current = ticking().followers;
        if (std::find(current.begin(), current.end(), follower) != current.end())
            follower->tick();
    }
}

} // namespace

void followWhileShown(QWidget* widget, std::function<void()> tick) {
    platform::assertMainThread("MinuteTick::followWhileShown");
    new Follower(widget, std::move(tick));
}

int followerCount() {
    return int(ticking().followers.size());
}

} // namespace nuvra::status::MinuteTick
