#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QTouchEvent;

namespace nuvra::kit {

// Makes touches visible over a window, for screen recordings: a filled circle (44 across) follows
// each finger while it is down, and a tap shorter than tapMs leaves a ring that grows from 44 to
// 114 across over 0.4 s and fades out from 0.2 s on. At most `markers` fingers are shown at once;
// more are not drawn. The events themselves go on unchanged. Lies over the window's contents and
// takes no input. Main thread only.
class TouchesShowingWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMarkers = 8;
    static constexpr int kMarkerDiameter = 44;
    static constexpr int kRingDiameter = 114;
    static constexpr qint64 kTapMs = 110;
    static constexpr qint64 kRingMs = 400;
    static constexpr qint64 kFadeDelayMs = 200;
    static constexpr qint64 kFadeMs = 150;
    static constexpr qint64 kMarkerFadeMs = 100;

    TouchesShowingWindow(QWidget* window, const QColor& color);
    ~TouchesShowingWindow() override;

    // From now on every top-level window shows its touches (each gets its overlay at its first touch).
    static void install(const QColor& color = QColor(255, 255, 255, 150));
    static TouchesShowingWindow* of(const QWidget* window);

    // Fingers down, by touch id, at their place in the window.
    QHash<int, QPointF> shownTouches() const;
    int ringCount() const { return int(rings_.size()); }
    // Each ring's diameter and opacity now.
    QList<std::pair<double, double>> ringStates() const;
    int fadingMarkerCount() const { return int(fading_.size()); }
    // The clock the circles and rings are animated by, in milliseconds (tests set their own).
    void setClock(std::function<qint64()> now) { now_ = std::move(now); }

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Marker {
        QPointF at;
        qint64 startTimestamp; // the touch event's own clock
        qint64 shownAt;        // this overlay's clock
    };
    struct Ring {
        QPointF at;
        qint64 startedAt;
    };
    struct Fading {
        QPointF at;
        qint64 startedAt;
    };

    void tick();
    void track(const QTouchEvent* event, const QWidget* target);

    QPointer<QWidget> window_;
    QColor color_;
    QHash<int, Marker> touches_;
    QList<Ring> rings_;
    QList<Fading> fading_;
    QElapsedTimer clock_;
    std::function<qint64()> now_;
    QTimer frame_;
};

} // namespace nuvra::kit
