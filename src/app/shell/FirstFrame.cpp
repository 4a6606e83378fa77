#include "app/shell/FirstFrame.h"

#include "platform/MainThread.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace nuvra::app::shell {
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

    void finishLater() {
        if (std::exchange(finishing_, true))
            return;
        QPointer<FirstExposeWatch> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self)
                    return;
                if (self->window_)
                    self->window_->setProperty(kShownProperty, true);
                const std::function<void()> work = std::move(self->work_);
                self->deleteLater();
                if (work)
                    work();
            },
            Qt::QueuedConnection);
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

} // namespace nuvra::app::shell
