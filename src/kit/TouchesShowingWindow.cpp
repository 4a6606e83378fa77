/*
 * Draws a marker under each finger on a window, and a widening ring where a tap ended. An
 * application-wide filter creates one overlay per window at its first touch; the overlay then
 * filters application events itself and only watches, so the widgets still get their touches.
 * track() moves fingers between touches_, fading_ and rings_ and starts the frame timer, tick()
 * drops finished animations, and paintEvent() works out sizes and opacities from the time elapsed.
 */
#include "kit/TouchesShowingWindow.h"

#include <QApplication>
#include <QPainter>
#include <QTouchEvent>
#include <QWindow>
#include <algorithm>

namespace nuvra::kit {

namespace {

// Gives each window its overlay at its first touch.
class TouchesShowingInstaller : public QObject {
public:
    explicit TouchesShowingInstaller(const QColor& color) : QObject(qApp), color_(color) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::TouchBegin) {
            // The filter sees events for every object in the application. Only those addressed to
            // a window handle can match below, so a touch passed on to a widget creates nothing.
            auto* handle = qobject_cast<QWindow*>(watched);
            QWidget* window = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (handle && top->windowHandle() == handle)
                    window = top;
            if (window) {
                if (!TouchesShowingWindow::of(window)) {
                    auto* overlay = new TouchesShowingWindow(window, color_);
                    // It missed this first event: hand it over.
                    overlay->eventFilter(watched, event);
                }
            }
        }
        return false;
    }

private:
    QColor color_;
};

} // namespace

TouchesShowingWindow::TouchesShowingWindow(QWidget* window, const QColor& color)
    : QWidget(window), window_(window), color_(color) {
    setObjectName(QStringLiteral("touchesShowingWindow"));
    // The overlay covers the whole window, so without this it would take the clicks meant for the
    // widgets below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    clock_.start();
    now_ = [this] { return clock_.elapsed(); };
    frame_.setInterval(16);
    connect(&frame_, &QTimer::timeout, this, &TouchesShowingWindow::tick);
    // Watching the application catches both the touches sent to the window's handle and the
    // resizes of the window widget, which are two different objects.
    qApp->installEventFilter(this);
    show();
    raise();
}

TouchesShowingWindow::~TouchesShowingWindow() {
    qApp->removeEventFilter(this);
}

// While an installer exists, further calls do nothing and their colour is ignored. The guarded
// pointer turns null when the application deletes the installer, so a later call can install
// again.
void TouchesShowingWindow::install(const QColor& color) {
    static QPointer<QObject> installed;
    if (!installed)
        installed = new TouchesShowingInstaller(color);
}

TouchesShowingWindow* TouchesShowingWindow::of(const QWidget* window) {
    return window ? window->findChild<TouchesShowingWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Holds the fingers still down; markers fading out after a release are not included.
QHash<int, QPointF> TouchesShowingWindow::shownTouches() const {
    QHash<int, QPointF> out;
    for (auto it = touches_.begin(); it != touches_.end(); ++it)
        out.insert(it.key(), it->at);
    return out;
}

// Returns one diameter and opacity per ring in the order of rings_, which paintEvent() relies on
// to pair them by index. The diameter grows linearly, so halfway through it lies midway between
// marker and ring size. Opacity stays at 1 until the delay has passed, then falls linearly to 0.
QList<std::pair<double, double>> TouchesShowingWindow::ringStates() const {
    QList<std::pair<double, double>> out;
    const qint64 now = now_();
    for (const Ring& ring : rings_) {
        const double t = std::clamp(double(now - ring.startedAt) / kRingMs, 0.0, 1.0);
        const double diameter = kMarkerDiameter + (kRingDiameter - kMarkerDiameter) * t;
        const qint64 fading = now - ring.startedAt - kFadeDelayMs;
        const double opacity = fading <= 0 ? 1.0 : std::max(0.0, 1.0 - double(fading) / kFadeMs);
        out.append({diameter, opacity});
    }
    return out;
}

bool TouchesShowingWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        // Read where the window system hands them over, before any widget takes them or not.
        if (window_ && watched == window_->windowHandle())
            track(static_cast<QTouchEvent*>(event), window_);
        return false;
    case QEvent::Resize:
        if (watched == window_)
            setGeometry(window_->rect());
        return false;
    default: return false;
    }
}

void TouchesShowingWindow::track(const QTouchEvent* event, const QWidget* target) {
    // Two clocks are in use: this one times the animations, while the events' own timestamps
    // measure how long a finger was down. The two must not be subtracted from each other.
    const qint64 now = now_();
    for (const QEventPoint& point : event->points()) {
        const QPointF at = mapFromGlobal(point.globalPosition());
        Q_UNUSED(target);
        const bool cancelled = event->type() == QEvent::TouchCancel;
        // A cancel ends every point in the event, whatever state the point itself reports.
        switch (cancelled ? QEventPoint::State::Released : point.state()) {
        case QEventPoint::State::Pressed:
            // No room for a ninth finger: it is not drawn.
            if (touches_.size() < kMarkers)
                touches_.insert(point.id(), {at, qint64(event->timestamp()), now});
            break;
        case QEventPoint::State::Updated:
            if (auto it = touches_.find(point.id()); it != touches_.end())
                it->at = at;
            break;
        case QEventPoint::State::Released: {
            // A finger that was never given a marker is not found here, so it leaves no ring or
            // fading marker.
            const auto it = touches_.find(point.id());
            if (it == touches_.end())
                break;
            // A short touch that was not cancelled counts as a tap and gets a ring at its release
            // point. The marker fades out in either case.
            if (!cancelled && qint64(event->timestamp()) - it->startTimestamp < kTapMs)
                rings_.append({at, now});
            fading_.append({it->at, now});
            touches_.erase(it);
            break;
        }
        default: break;
        }
    }
    if (!frame_.isActive())
        frame_.start();
    // Widgets added or raised since the last touch would otherwise cover the markers.
    raise();
    update();
}

void TouchesShowingWindow::tick() {
    const qint64 now = now_();
    rings_.erase(std::remove_if(rings_.begin(), rings_.end(),
                                [now](const Ring& ring) {
                                    // Growing and fading run over different spans, so a ring is
                                    // kept until the longer one has ended.
                                    return now - ring.startedAt >= std::max(kRingMs, kFadeDelayMs + kFadeMs);
                                }),
                 rings_.end());
    fading_.erase(std::remove_if(fading_.begin(), fading_.end(),
                                 [now](const Fading& marker) { return now - marker.startedAt >= kMarkerFadeMs; }),
                  fading_.end());
    // A finger held still keeps the timer running. Once all three lists are empty it stops, and
    // the update below paints one last frame that clears the overlay.
    if (rings_.isEmpty() && fading_.isEmpty() && touches_.isEmpty())
        frame_.stop();
    update();
}

void TouchesShowingWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qint64 now = now_();
    painter.setPen(Qt::NoPen);
    for (const Marker& marker : touches_) {
        // In over 0.1 s: from transparent and 1.13 times larger.
        const double t = std::clamp(double(now - marker.shownAt) / kMarkerFadeMs, 0.0, 1.0);
        // At t = 0 the factor is 1.13, at 0.5 it is 1.065 and at 1 it is exactly 1.
        const double radius = kMarkerDiameter / 2.0 * (1.13 - 0.13 * t);
        QColor color = color_;
        // The colour's own alpha is the upper limit: at 0.5, a marker halfway in is drawn with
        // 0.25.
        color.setAlphaF(float(color_.alphaF() * t));
        painter.setBrush(color);
        painter.drawEllipse(marker.at, radius, radius);
    }
    for (const Fading& marker : fading_) {
        const double t = std::clamp(double(now - marker.startedAt) / kMarkerFadeMs, 0.0, 1.0);
        // The reverse of appearing: the marker grows from its normal size to 1.13 times while it
        // turns transparent.
        const double radius = kMarkerDiameter / 2.0 * (1.0 + 0.13 * t);
        QColor color = color_;
        color.setAlphaF(float(color_.alphaF() * (1.0 - t)));
        painter.setBrush(color);
        painter.drawEllipse(marker.at, radius, radius);
    }
    // Rings are outlines, so the brush left over from the markers has to go or they would be
    // filled.
    painter.setBrush(Qt::NoBrush);
    const QList<std::pair<double, double>> states = ringStates();
    for (int i = 0; i < rings_.size(); ++i) {
        QColor color = color_;
        color.setAlphaF(float(color_.alphaF() * states[i].second));
        painter.setPen(QPen(color, 2));
        painter.drawEllipse(rings_[i].at, states[i].first / 2, states[i].first / 2);
    }
}

} // namespace nuvra::kit
