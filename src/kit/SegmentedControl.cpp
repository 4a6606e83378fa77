/*
 * Draws a row of titled segments and turns clicks and arrow keys into a selection. The painting
 * and the hit test both take their frames from segmentRect, which adds up widths, so a click lands
 * on the segment that is seen there. Mouse and keyboard input meet in choose, which changes the
 * selection through setCurrentIndex and then reports the user's choice. The selection lives in
 * current_, and pressed_ carries the segment under the button from press to release.
 */
#include "kit/SegmentedControl.h"

#include "kit/AccessibleFactories.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace nuvra::kit {

namespace {
constexpr int kMinimumHeight = 32;
constexpr int kPadding = 14; // on either side of a title
constexpr qreal kRadius = 8;
} // namespace

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent) : QWidget(parent) {
    installAccessibleFactories();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTitles(titles);
}

// A selected index that still exists is kept, even when its title is now another one; an index
// past the new end becomes -1, so painting and the accessible value do not reach outside titles_.
void SegmentedControl::setTitles(const QStringList& titles) {
    titles_ = titles;
    if (current_ >= count())
        current_ = -1;
    updateGeometry();
    update();
}

// Clears the selection with -1. An index out of range is ignored rather than clamped, and so is
// the present one, which keeps listeners that set the index back from looping. The signal goes out
// last, when current_ already holds the new index.
void SegmentedControl::setCurrentIndex(int index) {
    if (index < -1 || index >= count() || index == current_)
        return;
    current_ = index;
    update();
    if (QAccessible::isActive()) {
        // Qt and the screen reader's bridge read an event of this type as a value change event:
        // its value is the selected title, as the accessible's Value text says.
        QAccessibleValueChangeEvent event(this, current_ >= 0 ? titles_.at(current_) : QString());
        QAccessible::updateAccessibility(&event);
    }
    emit currentIndexChanged(index);
}

void SegmentedControl::setSegmentWidthsFollowContent(bool follow) {
    followContent_ = follow;
    updateGeometry();
    update();
}

int SegmentedControl::titleWidth(int index) const {
    return fontMetrics().horizontalAdvance(titles_[index]) + 2 * kPadding;
}

// Lays the segments out for the present width. With equal shares a control 100 wide with three
// segments gives 34, 33 and 33, so the shares add up to the full width. The empty case returns
// before the division by count().
std::vector<int> SegmentedControl::widths() const {
    std::vector<int> out(size_t(count()), 0);
    if (out.empty())
        return out;
    if (followContent_) {
        for (int i = 0; i < count(); ++i)
            out[size_t(i)] = titleWidth(i);
        return out;
    }
    // Equal shares, the remainder spread over the first segments.
    const int share = width() / count();
    for (int i = 0; i < count(); ++i)
        out[size_t(i)] = share + (i < width() % count() ? 1 : 0);
    return out;
}

QRect SegmentedControl::segmentRect(int index) const {
    if (index < 0 || index >= count())
        return {};
    const std::vector<int> all = widths();
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += all[size_t(i)];
    return {x, 0, all[size_t(index)], height()};
}

int SegmentedControl::segmentAt(const QPoint& point) const {
    for (int i = 0; i < count(); ++i)
        if (segmentRect(i).contains(point))
            return i;
    return -1;
}

// Equal segments must each fit the widest title: title widths of 50, 80 and 60 ask for 240, but
// for 190 when the segments follow their titles.
QSize SegmentedControl::sizeHint() const {
    int widest = 0;
    int total = 0;
    for (int i = 0; i < count(); ++i) {
        widest = std::max(widest, titleWidth(i));
        total += titleWidth(i);
    }
    return {followContent_ ? total : widest * count(), std::max(kMinimumHeight, fontMetrics().height() + 12)};
}

// On a new choice currentIndexChanged comes before activated; on the segment already selected
// setCurrentIndex returns early and activated comes alone.
void SegmentedControl::choose(int index) {
    if (index < 0 || index >= count())
        return;
    setCurrentIndex(index);
    emit activated(index);
}

// A press with another button stores -1, which also cancels a left press still under way.
void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? segmentAt(event->position().toPoint()) : -1;
    event->accept();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    // The pressed segment is taken and reset in one step, so it counts for one release. Letting go
    // over another segment or outside the control chooses nothing.
    const int pressed = std::exchange(pressed_, -1);
    if (event->button() == Qt::LeftButton && pressed >= 0 && segmentAt(event->position().toPoint()) == pressed)
        choose(pressed);
    event->accept();
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    if (event->key() == Qt::Key_Right)
        step = rightToLeft ? -1 : 1;
    else if (event->key() == Qt::Key_Left)
        step = rightToLeft ? 1 : -1;
    if (step == 0 || count() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With nothing selected either arrow picks segment 0. At an end the clamp keeps the index, so
    // activated is still sent there.
    choose(std::clamp(current_ < 0 ? 0 : current_ + step, 0, count() - 1));
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    // The half pixel inset centres the one pixel border on whole pixels and keeps it inside the
    // widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRoundedRect(frame, kRadius, kRadius);
    for (int i = 0; i < count(); ++i) {
        const QRect segment = segmentRect(i);
        if (i == current_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette().color(QPalette::Highlight));
            // With segment 1 of four selected, a divider is drawn before segment 3 alone: segment
            // 2 borders the highlight and segment 0 has nothing on its left.
            painter.drawRoundedRect(QRectF(segment).adjusted(2, 2, -2, -2), kRadius - 2, kRadius - 2);
        } else if (i > 0 && i - 1 != current_) {
            // A divider between two unselected segments.
            painter.setPen(QPen(palette().color(QPalette::Mid), 1));
            painter.drawLine(QPointF(segment.left() + 0.5, 7), QPointF(segment.left() + 0.5, height() - 7));
        }
        painter.setPen(palette().color(i == current_ ? QPalette::HighlightedText : QPalette::ButtonText));
        painter.drawText(segment.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                         fontMetrics().elidedText(titles_[i], Qt::ElideRight, segment.width() - 8));
    }
    if (hasFocus()) {
        painter.setOpacity(0.5);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
}

} // namespace nuvra::kit
