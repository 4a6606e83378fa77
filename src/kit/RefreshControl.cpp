/*
 * Turns a pull at the top of a scroll area into a refresh. Touch drags arrive as TouchScroller
 * signals carrying the whole distance, touchpad scrolls as wheel events on the viewport that are
 * summed here; both set pull_ and dragging_ and start refreshing at kTriggerDistance. place()
 * derives the control's geometry and visibility from pull_ and refreshing_, so it has to run after
 * either changes.
 */
#include "kit/RefreshControl.h"

#include "platform/MainThread.h"
#include "kit/ActivityIndicator.h"
#include "kit/TouchScroller.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

namespace nuvra::kit {

RefreshControl::RefreshControl(QWidget* parent) : QWidget(parent), indicator_(new ActivityIndicator(this)) {
    setObjectName(QStringLiteral("refreshControl"));
    setAccessibleName(tr("Refresh"));
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(indicator_, 0, Qt::AlignCenter);
    hide();
}

void RefreshControl::attach(QAbstractScrollArea* area) {
    platform::assertMainThread("RefreshControl::attach");
    // Lets go of the previous area first, so attaching again never leaves the control following
    // two.
    if (viewport_)
        viewport_->removeEventFilter(this);
    if (scroller_)
        disconnect(scroller_, nullptr, this, nullptr);
    area_ = area;
    viewport_ = area ? area->viewport() : nullptr;
    scroller_ = TouchScroller::of(area);
    if (!area_)
        return;
    if (scroller_) {
        connect(scroller_, &TouchScroller::dragMoved, this, &RefreshControl::touchDragMoved);
        connect(scroller_, &TouchScroller::dragEnded, this, &RefreshControl::touchDragEnded);
    }
    // Changing the parent hides a widget, so place() must come after this.
    setParent(viewport_);
    setPalette(viewport_->palette());
    // Installed after the area's own handling of its content, so it sees the scrolls first.
    viewport_->installEventFilter(this);
    place();
}

void RefreshControl::setTintColor(const QColor& color) {
    indicator_->setColor(color);
}

// Does not emit valueChanged(); the pull handlers do that themselves, so a start from code stays
// silent.
void RefreshControl::beginRefreshing() {
    if (refreshing_)
        return;
    refreshing_ = true;
    indicator_->startAnimating();
    place();
}

void RefreshControl::endRefreshing() {
    if (!refreshing_)
        return;
    refreshing_ = false;
    indicator_->stopAnimating();
    place();
}

void RefreshControl::place() {
    // The height follows the pull up to a limit: a pull of 30 shows 30, one of 52 shows 44. While
    // refreshing it stays 44 whatever the pull.
    const int height = refreshing_ ? kShownHeight : qMin(int(pull_), kShownHeight);
    if (!viewport_ || height <= 0) {
        hide();
        return;
    }
    setGeometry(0, 0, viewport_->width(), height);
    show();
    raise();
}

void RefreshControl::touchDragMoved() {
    dragging_ = true;
    pull_ = scroller_ ? scroller_->pullDistance() : 0;
    if (pull_ >= kTriggerDistance && !refreshing_) {
        beginRefreshing();
        emit valueChanged();
    }
    place();
}

// The state is cleared before the signal, so a receiver already sees isDragging() as false and no
// pull.
void RefreshControl::touchDragEnded() {
    dragging_ = false;
    pull_ = 0;
    place();
    emit draggingEnded();
}

bool RefreshControl::eventFilter(QObject* watched, QEvent* event) {
    // The viewport's events go on while its area is being destroyed (it hides, its window loses the
    // focus), when the area is a scroll area no more: only a wheel, which cannot come then, reads it.
    if (!viewport_ || watched != viewport_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) {
        place();
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const Qt::ScrollPhase phase = wheel->phase();
    // Mouse wheels and momentum leave the pull as it is, and are swallowed only while one is open.
    if (phase == Qt::NoScrollPhase || phase == Qt::ScrollMomentum)
        return pull_ > 0;
    if (phase == Qt::ScrollBegin) {
        dragging_ = true;
        pull_ = 0;
    }
    if (phase == Qt::ScrollEnd) {
        dragging_ = false;
        // Remembered before the reset: the end event is kept from the area only if this scroll had
        // pulled.
        const bool pulled = pull_ > 0;
        pull_ = 0;
        place();
        emit draggingEnded();
        return pulled;
    }
    const int dy = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() : wheel->pixelDelta().y();
    // Only content already at its top is pulled; scrolling back up first gives back the pull.
    if (area_->verticalScrollBar()->value() > 0 || (pull_ <= 0 && dy <= 0))
        return false;
    // Scrolling back shrinks the pull but not below zero: 20 with a delta of -30 gives 0.
    // Returning true keeps the content still meanwhile.
    pull_ = qMax(0.0, pull_ + dy);
    if (pull_ >= kTriggerDistance && !refreshing_) {
        beginRefreshing();
        emit valueChanged();
    }
    place();
    return true;
}

} // namespace nuvra::kit
