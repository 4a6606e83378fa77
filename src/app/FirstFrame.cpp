#include "app/FirstFrame.h"

#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace nuvra::app {
namespace {

constexpr const char* kShownProperty = "nuvraFirstFrameShown";
constexpr int kLongestWaitMs = 2000;

// Watches the window's exposure. The filter sees the expose event before the window paints what it
// exposes, so the work is queued behind that frame.
class FirstExposeWatch : public QObject {
public:
    FirstExposeWatch(QWidget* window, std::function<void()> work)
        : QObject(window), window_(window), work_(std::move(work)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            // Shown: its native window exists now.
            watched->removeEventFilter(this);
            if (QWindow* handle = window_->windowHandle())
                attach(handle);
            else
                finishLater();
        } else if (event->type() == QEvent::Expose) {
            if (const auto* handle = qobject_cast<QWindow*>(watched); handle && handle->isExposed()) {
                watched->removeEventFilter(this);
                finishLater();
            }
        }
        return QObject::eventFilter(watched, event);
    }

public:
    // Waits for the window's exposure; a window the platform never exposes (kept hidden, or a
    // platform that never says) still gets its work, late.
    void attach(QWindow* handle) {
        handle->installEventFilter(this);
        QTimer::singleShot(kLongestWaitMs, this, [this] { finishLater(); });
    }

    // Posted behind the frame at low priority: what the loop already holds at normal priority (the
    // rest of the launch's own turn, the frame's own follow-ups) goes first.
    void finishLater() {
        if (std::exchange(finishing_, true))
            return;
        QCoreApplication::postEvent(this, new QEvent(runEventType()), Qt::LowEventPriority);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != runEventType())
            return QObject::event(event);
        if (window_)
            window_->setProperty(kShownProperty, true);
        const std::function<void()> work = std::move(work_);
        deleteLater();
        if (work)
            work();
        return true;
    }

    static QEvent::Type runEventType() {
        static const auto kType = QEvent::Type(QEvent::registerEventType());
        return kType;
    }

private:
    QPointer<QWidget> window_;
    std::function<void()> work_;
    bool finishing_ = false;
};

} // namespace

bool hasShownFirstFrame(const QWidget* window) {
    if (!window)
        return false;
    if (window->property(kShownProperty).toBool())
        return true;
    const QWindow* handle = window->windowHandle();
    return handle && handle->isExposed();
}

bool hasRunFirstFrameWork(const QWidget* window) {
    return window && window->property(kShownProperty).toBool();
}

void runAfterFirstFrame(QWidget* window, std::function<void()> work) {
    platform::assertMainThread("runAfterFirstFrame");
    if (!window)
        return;
    auto* watch = new FirstExposeWatch(window, std::move(work));
    if (hasShownFirstFrame(window)) {
        watch->finishLater();
        return;
    }
    if (QWindow* handle = window->windowHandle(); handle && window->isVisible())
        watch->attach(handle);
    else
        window->installEventFilter(watch); // not shown yet
}

} // namespace nuvra::app
