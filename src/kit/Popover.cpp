/*
 * Shows a content widget in a frameless popup with an arrow that points at an anchor rectangle.
 * showAt does the work in order: it picks the screen, size and side, sets the layout margins,
 * places the window and the arrow's tip, then shows it, hands over the focus and fades it in.
 * direction_ and arrowTip_ feed outline(), which gives both the window's mask and the painted
 * shape, so they must be set before either is made.
 */
#include "kit/Popover.h"

#include "kit/AccessibleFactories.h"
#include "kit/Motion.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

namespace nuvra::kit {

namespace {
constexpr int kScreenMargin = 8;
constexpr int kContentMargin = 8;

// Where the keys go in the content: where its focus proxy points (the content names its own
// start), else its first list (a scroll area) in the focus chain, else its first widget that Tab
// would stop at, else the content itself.
QWidget* keyTarget(QWidget* content) {
    if (QWidget* start = content->focusProxy())
        return start;
    // Remembers the first Tab stop while the search goes on for a list: with a search field ahead
    // of a list, the list still gets the keys.
    QWidget* firstStop = nullptr;
    QWidget* widget = content;
    do {
        // The focus chain is a ring through the whole window, so widgets outside the content have
        // to be sifted out. The loop ends when it is back at the content.
        const bool stop = (widget == content || content->isAncestorOf(widget)) &&
                          (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible();
        if (stop && qobject_cast<QAbstractScrollArea*>(widget))
            return widget;
        if (stop && !firstStop)
            firstStop = widget;
        widget = widget->nextInFocusChain();
    } while (widget && widget != content);
    return firstStop ? firstStop : content;
}
} // namespace

Popover::Popover(QWidget* content, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), content_(content) {
    installAccessibleFactories();
    setAttribute(Qt::WA_TranslucentBackground);
    // The popover is deleted after it closes, so holders of a pointer to it must let go by then.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kContentMargin, kContentMargin + kArrowHeight, kContentMargin, kContentMargin);
    if (content)
        layout->addWidget(content);
}

void Popover::showAt(const QRect& anchorGlobal) {
    anchor_ = anchorGlobal;
    const QScreen* screen = QGuiApplication::screenAt(anchorGlobal.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);

    const QSize contentSize = content_ ? content_->sizeHint().expandedTo(content_->minimumSizeHint()) : QSize(100, 40);
    const QSize size(std::min(contentSize.width() + 2 * kContentMargin, available.width() - 2 * kScreenMargin),
                     contentSize.height() + 2 * kContentMargin + kArrowHeight);
    const int roomBelow = available.bottom() - anchorGlobal.bottom();
    const int roomAbove = anchorGlobal.top() - available.top();
    // Up puts the panel below the anchor. A panel 300 high with 200 below and 500 above goes
    // above; with 200 below and 150 above it stays below, though it fits neither.
    direction_ = roomBelow >= size.height() || roomBelow >= roomAbove ? ArrowDirection::Up : ArrowDirection::Down;

    // The cast relies on the constructor having installed a QVBoxLayout. The arrow's height is
    // added on the side that faces the anchor.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (direction_ == ArrowDirection::Up)
        layout->setContentsMargins(kContentMargin, kContentMargin + kArrowHeight, kContentMargin, kContentMargin);
    else
        layout->setContentsMargins(kContentMargin, kContentMargin, kContentMargin, kContentMargin + kArrowHeight);

    // The panel is centred on the anchor, then pushed inside the margins: on a screen from 0 to
    // 999, a 300 wide panel for an anchor at 950 lands at 691, not 800. std::max matters for the
    // widest panel, 984, where the right bound is 999 - 8 - 984 = 7, below the left bound of 8,
    // which std::clamp does not allow.
    const int x =
        std::clamp(anchorGlobal.center().x() - size.width() / 2, available.left() + kScreenMargin,
                   std::max(available.left() + kScreenMargin, available.right() - kScreenMargin - size.width()));
    // QRect::bottom() is the last row inside the anchor, so one more puts the panel right beneath
    // it.
    const int y = direction_ == ArrowDirection::Up ? anchorGlobal.bottom() + 1 : anchorGlobal.top() - size.height();
    // The tip points at the anchor's centre, kept clear of the rounded corners.
    const int tipX = std::clamp(anchorGlobal.center().x() - x, kCornerRadius + kArrowHalfWidth,
                                size.width() - kCornerRadius - kArrowHalfWidth);
    arrowTip_ = direction_ == ArrowDirection::Up ? QPoint(tipX, 0) : QPoint(tipX, size.height());
    setGeometry(QRect(QPoint(x, y), size));
    // Needed here as well as in resizeEvent: the tip or side can change while the size stays the
    // same, and then no resize follows.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));

    // Transparent before it is shown, so the panel does not flash up ahead of the fade.
    setWindowOpacity(0.0);
    // Must come before keyTarget, which passes over widgets that are not visible yet.
    show();
    // The keys go to what the panel shows, not to the window behind it.
    if (content_)
        keyTarget(content_)->setFocus(Qt::PopupFocusReason);
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(200);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    startAnimation(fade);
}

QPainterPath Popover::outline() const {
    // The half pixel inset centres the one pixel border line on whole pixels, so it is drawn sharp
    // and inside the window.
    const QRectF body = direction_ == ArrowDirection::Up ? QRectF(rect()).adjusted(0.5, kArrowHeight, -0.5, -0.5)
                                                         : QRectF(rect()).adjusted(0.5, 0.5, -0.5, -kArrowHeight);
    QPainterPath path;
    path.addRoundedRect(body, kCornerRadius, kCornerRadius);
    QPainterPath arrow;
    // The arrow's base reaches one pixel into the body, so that united() merges the two into one
    // outline with no line across the base.
    const qreal baseY = direction_ == ArrowDirection::Up ? body.top() + 1 : body.bottom() - 1;
    arrow.moveTo(arrowTip_.x() - kArrowHalfWidth, baseY);
    arrow.lineTo(arrowTip_.x(), direction_ == ArrowDirection::Up ? 0.5 : height() - 0.5);
    arrow.lineTo(arrowTip_.x() + kArrowHalfWidth, baseY);
    arrow.closeSubpath();
    return path.united(arrow);
}

void Popover::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without a compositing window manager the see-through parts of the window are drawn black:
    // the window is shaped to the panel and its arrow, so there are none.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void Popover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawPath(outline());
}

void Popover::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Sent while the popover still exists, as the deletion on close comes after this handler.
    emit closed();
}

} // namespace nuvra::kit
