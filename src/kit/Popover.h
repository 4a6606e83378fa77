#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

namespace nuvra::kit {

// A floating panel anchored to a rectangle, with an arrow pointing at it: below the anchor when
// the screen has room there, else above. It closes on a click outside, on Escape, or by close();
// it deletes itself when closed. Shown, it gives the focus to the content (its first list, else its
// first tab stop). Fades in (skipped under reduced motion).
class Popover : public QWidget {
    Q_OBJECT
public:
    enum class ArrowDirection { Up, Down }; // Up: the arrow points up at an anchor above the panel

    static constexpr int kArrowHeight = 10;
    static constexpr int kArrowHalfWidth = 11;
    static constexpr int kCornerRadius = 10;

    // Takes the content; its size hint sizes the panel.
    explicit Popover(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // Shows the panel for the anchor, in global coordinates.
    void showAt(const QRect& anchorGlobal);
    ArrowDirection arrowDirection() const { return direction_; }
    // The arrow's tip in the panel's coordinates.
    QPoint arrowTip() const { return arrowTip_; }
    QRect anchor() const { return anchor_; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The panel's rounded body and its arrow, in the panel's coordinates.
    QPainterPath outline() const;

    QPointer<QWidget> content_;
    ArrowDirection direction_ = ArrowDirection::Up;
    QPoint arrowTip_;
    QRect anchor_;
};

} // namespace nuvra::kit
