#pragma once

#include <QAbstractButton>

namespace nuvra::kit {

// An on/off switch: a rounded track with a round knob, drawn from the palette (the track in
// Highlight when on, in Mid when off; the knob white). A click
// anywhere on it or Space toggles it. `toggled` follows Qt's buttons: it comes with every change,
// by the user or by setChecked; `clicked` only with the user's. Its text, when set, is its
// accessible name; it draws none.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    static constexpr int kTrackWidth = 40;
    static constexpr int kTrackHeight = 24;

    QSize sizeHint() const override { return {kTrackWidth, kTrackHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The track's frame inside the widget: centred.
    QRectF trackRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace nuvra::kit
