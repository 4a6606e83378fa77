#pragma once

#include <QAbstractSlider>

namespace nuvra::kit {

// A slider over whole numbers from minimum to maximum in steps of singleStep (1 unless set), with
// a dot on the track at every step. The thumb lands only on steps: a press on the track jumps
// there, a drag follows the pointer from step to step, the arrow keys and Page Up/Down move it a
// step, Home and End to the ends. The wheel moves it a step a notch only while it has keyboard
// focus; otherwise the wheel goes on to what encloses it, so a scrolling pane scrolls past it.
// Drawn from the palette: the line and the dots in Highlight, the thumb white with a Mid rim.
//
// As with Qt's sliders, `valueChanged` comes with every change of the value, by the user (each
// step of a drag) or by setValue. `valueSelected` comes once per user choice: when the pointer
// lets go (the value shown then), or after a key or a wheel notch moved the value; never from
// setValue.
class StepSlider : public QAbstractSlider {
    Q_OBJECT
public:
    explicit StepSlider(QWidget* parent = nullptr);

    // The line's ends lie this far in from the sides; the first and the last dot are on them.
    static constexpr int kTrackInset = 13;
    static constexpr qreal kTrackHeight = 2.0;
    static constexpr qreal kStepDotSize = 10.0;
    static constexpr int kThumbSize = 26;

    void setShowsStepDots(bool shows);
    bool showsStepDots() const { return showsDots_; }
    // The number of steps from minimum to maximum (dots: one more).
    int stepCount() const;
    // Where the centre of a step's dot, and of the thumb at a value, lies.
    QPointF positionOf(int value) const;
    // The step nearest to x.
    int valueAt(qreal x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueSelected(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    int step() const { return std::max(1, singleStep()); }
    // A value put on the nearest step.
    int snapped(int value) const;
    // Moves to target (on a step) as the user's choice.
    void select(int target);

    bool showsDots_ = true;
    bool dragging_ = false;
    // The part of a wheel notch turned so far (a touchpad sends notches in small parts).
    int wheelRemainder_ = 0;
};

} // namespace nuvra::kit
