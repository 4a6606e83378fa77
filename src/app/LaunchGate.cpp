#include "app/LaunchGate.h"

#include "app/FirstFrame.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QWidget>

#include <utility>

namespace nuvra::app {

LaunchGate::LaunchGate() : held_(std::make_shared<Held>()) {}

LaunchGate::~LaunchGate() {
    releaseAll(*held_);
}

void LaunchGate::hold(platform::Hold hold) {
    platform::assertMainThread("LaunchGate::hold");
    if (hold.holds())
        held_->push_back(std::move(hold));
}

void LaunchGate::runAtRelease(std::function<void()> work) {
    hold(platform::Hold(std::move(work)));
}

void LaunchGate::release() {
    platform::assertMainThread("LaunchGate::release");
    releaseAll(*held_);
}

void LaunchGate::releaseAll(Held& held) {
    // A release may take or give a hold of its own: the list is let go of before any runs.
    Held releasing = std::exchange(held, {});
    for (platform::Hold& hold : releasing)
        hold.release();
}

void LaunchGate::releaseAfterFirstFrame(QWidget* window) {
    if (!window) {
        release();
        return;
    }
    // The gate may go first (the application quits before the frame): the watch then finds
    // nothing left to release.
    const auto releaseHeld = [held = std::weak_ptr<Held>(held_)] {
        if (const std::shared_ptr<Held> alive = held.lock())
            releaseAll(*alive);
    };
    runAfterFirstFrame(window, releaseHeld);
    QObject::connect(window, &QObject::destroyed, qApp, releaseHeld);
}

} // namespace nuvra::app
