// The keyboard on a rich-text view's links: each a Tab stop, ringed while the keys are on it,
// tapped by Return or Space.
#include "kit/RichTextView.h"

#include "kit/FocusRing.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

namespace nuvra::kit {

namespace {

// How far the ring stands off the link's letters.
constexpr int kLinkRingMargin = 3;

} // namespace

QList<QRect> RichTextView::linkRects(int index) const {
    const auto& runs = text_.links().runs();
    if (index < 0 || index >= int(runs.size()) || width() <= 0)
        return {};
    const LaidOutText& laid = layoutFor(width());
    if (!laid.layout)
        return {};
    const int start = runs[size_t(index)].start;
    const int end = std::min(runs[size_t(index)].end, laid.visibleLength);
    QList<QRect> rects;
    for (int position = start; position < end;) {
        const QTextLine line = laid.layout->lineForTextPosition(position);
        if (!line.isValid())
            break;
        const int lineEnd = std::min(end, line.textStart() + line.textLength());
        const qreal x = line.cursorToX(position);
        const qreal right = line.cursorToX(lineEnd);
        rects << QRectF(std::min(x, right), line.y(), std::abs(right - x), line.height()).toAlignedRect();
        if (lineEnd <= position)
            break;
        position = lineEnd;
    }
    return rects;
}

void RichTextView::setLinksTakeFocus(bool on) {
    linksTakeFocus_ = on;
    updateFocusPolicy();
}

void RichTextView::updateFocusPolicy() {
    // A click taps a link or reaches the row under the text; only the Tab key stops here.
    setFocusPolicy(linksTakeFocus_ && !text_.links().isEmpty() ? Qt::TabFocus : Qt::NoFocus);
    if (focusPolicy() == Qt::NoFocus && hasFocus())
        QWidget::focusNextPrevChild(true);
}

std::optional<int> RichTextView::focusedLink() const {
    if (!hasFocus() || focusedLink_ < 0 || focusedLink_ >= int(text_.links().runs().size()))
        return std::nullopt;
    return focusedLink_;
}

void RichTextView::focusLink(int index) {
    focusedLink_ = index;
    update();
    // A screen reader follows the link, not the text around it. Sent after the view's own focus
    // event, which the focus change sends once this handler has run.
    QMetaObject::invokeMethod(
        this,
        [this, index] {
            if (focusedLink() != index || !QAccessible::isActive())
                return;
            QAccessibleEvent event(this, QAccessible::Focus);
            event.setChild(index);
            QAccessible::updateAccessibility(&event);
        },
        Qt::QueuedConnection);
}

void RichTextView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const int count = int(text_.links().runs().size());
    if (count == 0)
        return;
    if (event->reason() == Qt::BacktabFocusReason)
        focusLink(count - 1);
    else if (event->reason() == Qt::TabFocusReason || focusedLink_ < 0 || focusedLink_ >= count)
        focusLink(0);
    else
        focusLink(focusedLink_);
}

void RichTextView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

bool RichTextView::focusNextPrevChild(bool next) {
    const std::optional<int> focused = focusedLink();
    const int target = focused ? *focused + (next ? 1 : -1) : -1;
    if (focused && target >= 0 && target < int(text_.links().runs().size())) {
        focusLink(target);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void RichTextView::keyPressEvent(QKeyEvent* event) {
    const std::optional<int> focused = focusedLink();
    const int key = event->key();
    if (focused && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        emit linkTapped(text_.links().runs()[size_t(*focused)].value);
        return;
    }
    QWidget::keyPressEvent(event);
}

void RichTextView::paintFocusedLink(QPainter& painter) const {
    const std::optional<int> focused = focusedLink();
    if (!focused || !FocusRing::showsKeyboardFocus(this))
        return;
    for (const QRect& rect : linkRects(*focused))
        FocusRing::paint(painter, QRectF(rect.adjusted(-kLinkRingMargin, 0, kLinkRingMargin, 0) & this->rect()),
                         palette(), 4);
}

} // namespace nuvra::kit
