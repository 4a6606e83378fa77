#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace nuvra::status {

// A tap on a widget: a left press and a release inside it that moved less than a few pixels.
// With consumePress the press stops at the widget (its row is not selected by the click); without,
// the widget handles the press as it would and the tap is read from the release. A drag that the
// cell's swipe takes over releases far outside, so it is no tap. A target that takes the focus is
// tapped by its keys too (Return, Enter, Space), as a button is.
class TapRecognizer : public QObject {
    Q_OBJECT
public:
    TapRecognizer(QWidget* target, std::function<void()> onTap, bool consumePress = true);
    QWidget* target() const { return target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> target_;
    std::function<void()> onTap_;
    bool consumePress_;
    bool pressed_ = false;
    QPointF pressGlobal_;
};

// A held press on a widget (0.5 s without moving away) or its context-menu click; fires once,
// when the press is recognised, never on release.
class LongPressRecognizer : public QObject {
    Q_OBJECT
public:
    static constexpr int kInterval = 500;
    // Without handleContextMenu the context-menu click is left to pass (the owner's table handles it).
    LongPressRecognizer(QWidget* target, std::function<void(const QPoint&)> onBegan, bool handleContextMenu = true);
    QWidget* target() const { return target_; }
    bool isPressing() const { return timer_.isActive(); }
    // True between the recognised press and its release: the release then triggers nothing else.
    bool hasFired() const { return fired_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> target_;
    std::function<void(const QPoint&)> onBegan_;
    QTimer timer_;
    QPointF pressGlobal_;
    QPoint pressLocal_;
    bool fired_ = false;
    bool handleContextMenu_ = true;
};

} // namespace nuvra::status
