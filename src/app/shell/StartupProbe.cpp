/*
 * Watches the whole application's events for the first paint of a status cell inside a home
 * timeline, then reports it and ends the event loop. The report is queued rather than made in the
 * filter, and events are passed on unchanged.
 */
#include "app/shell/StartupProbe.h"

#include "status/StatusTableViewCell.h"
#include "timelines/PersistedTimelineController.h"
#include "timelines/ui/TimelineView.h"

#include <QApplication>
#include <QEvent>

#include <cstdio>

namespace nuvra::app::shell {
namespace {

// The nearest TimelineView above the cell decides; the search does not go on past one with another
// kind of controller.
bool inHomeTimeline(QWidget* cell) {
    for (QWidget* ancestor = cell->parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto* view = qobject_cast<timelines::ui::TimelineView*>(ancestor))
            return dynamic_cast<timelines::HomeTimelineController*>(view->controller()) != nullptr;
    return false;
}

class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An application-wide filter sees every event, so the cheap tests come before the cast and
        // the walk up the parents.
        if (!seen_ && event->type() == QEvent::Paint) {
            auto* cell = qobject_cast<status::StatusTableViewCell*>(watched);
            if (cell && inHomeTimeline(cell)) {
                // Set before queueing, so further cells painted in the same frame do not queue a
                // second report.
                seen_ = true;
                // The filter runs before the cell paints; the queued call runs once the whole
                // frame it belongs to is done.
                QMetaObject::invokeMethod(
                    qApp,
                    [] {
                        std::fputs("first-paint\n", stdout);
                        // Standard output is usually buffered when it goes to a pipe; flushing
                        // gets the line to its reader before the exit.
                        std::fflush(stdout);
                        QCoreApplication::exit(0);
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

} // namespace

void installStartupProbe() {
    // True for an unset variable and for one set to an empty string, so neither installs the
    // probe.
    if (qEnvironmentVariableIsEmpty("NUVRA_QUIT_AFTER_FIRST_PAINT"))
        return;
    qApp->installEventFilter(new FirstPaintProbe(qApp));
}

} // namespace nuvra::app::shell
