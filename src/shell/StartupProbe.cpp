#include "shell/StartupProbe.h"

#include "shell/StartupTrace.h"

#include "model/Timelines.h"
#include "status/StatusTableViewCell.h"
#include "timelines/PersistedTimelineController.h"
#include "timeline_screens/ToolbarAvatarView.h"
#include "timeline_screens/TimelineView.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QEvent>

#include <cstdio>

namespace nuvra::shell {
namespace {

class FirstPaintProbe : public QObject {
public:
    FirstPaintProbe(std::function<void()> onFirstPaint, QObject* parent)
        : QObject(parent), onFirstPaint_(std::move(onFirstPaint)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            isShownHomeTimelineRow(static_cast<QWidget*>(watched))) {
            seen_ = true;
            // The filter runs before the cell paints; the queued call runs once the whole frame it
            // belongs to is done.
            QMetaObject::invokeMethod(qApp,
                                      platform::guarded(this,
                                                        [this] {
                                                            if (onFirstPaint_)
                                                                onFirstPaint_();
                                                        }),
                                      Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onFirstPaint_;
    bool seen_ = false;
};

} // namespace

bool isInHomeTimelineRow(const QWidget* widget) {
    // A row's content covers the whole row, so Qt paints the content and never the row itself: the
    // row is found among the painted widget's ancestors.
    const QWidget* ancestor = widget;
    while (ancestor && !qobject_cast<const status::StatusTableViewCell*>(ancestor))
        ancestor = ancestor->parentWidget();
    for (; ancestor; ancestor = ancestor->parentWidget()) {
        const auto* view = qobject_cast<const timeline_screens::TimelineView*>(ancestor);
        if (!view)
            continue;
        // Every stored timeline has the same controller class; what it shows is the stored
        // timeline it reads.
        const auto* stored = dynamic_cast<const timelines::PersistedTimelineController*>(view->controller());
        return stored && !stored->timeline().isNull() &&
               stored->timeline().object().className() == QLatin1String(model::HomeTimeline::kClassName);
    }
    return false;
}

bool isShownHomeTimelineRow(const QWidget* widget) {
    if (!isInHomeTimelineRow(widget))
        return false;
    const QWidget* ancestor = widget;
    while (ancestor && !qobject_cast<const timeline_screens::TimelineView*>(ancestor))
        ancestor = ancestor->parentWidget();
    const auto* view = qobject_cast<const timeline_screens::TimelineView*>(ancestor);
    if (!view)
        return false;
    // The column's loading cover is drawn over its rows, opaque until it fades out; rows painted
    // under it are not seen yet.
    const kit::LoadingCover* cover = view->loadingView();
    if (!cover || !cover->isVisible())
        return true;
    return cover->opacity() < 1.0;
}

QObject* watchFirstHomeRowPaint(std::function<void()> onFirstPaint, QObject* parent) {
    auto* probe = new FirstPaintProbe(std::move(onFirstPaint), parent);
    qApp->installEventFilter(probe);
    return probe;
}

QObject* installStartupProbe() {
    const bool quit = !qEnvironmentVariableIsEmpty("NUVRA_QUIT_AFTER_FIRST_PAINT");
    if (!quit && !qEnvironmentVariableIsSet("NUVRA_STARTUP_TRACE"))
        return nullptr;
    return watchFirstHomeRowPaint(
        [quit] {
            StartupTrace::mark("first home row painted");
            if (!quit)
                return;
            std::fputs("first-paint\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        qApp);
}

} // namespace nuvra::shell
