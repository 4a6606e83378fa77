/*
 * Zooms and pans one child widget by resizing and moving it, without a scroll area or a painting
 * transform. The state is a scale, the whole-pixel content size that follows from it, an origin
 * that centres small content, and a scroll offset; the child's top left sits at origin minus
 * offset. The scale changes only in applyScale, which recomputes the rest in order, so a caller
 * that wants a particular offset sets it afterwards. The wheel and pinches zoom around the
 * pointer, while a left drag pans or, when the content fits, is passed to the host through
 * signals.
 */
#include "media/ZoomingScrollView.h"

#include "kit/Motion.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <cmath>

namespace nuvra::media {

namespace {

// Whole pixels, halves away from zero, as the layout of the zoomed view is computed.
double roundPoint(double value) {
    return double(std::roundf(float(value)));
}

// Compared with the Manhattan distance from the press: 3 across and 2 down makes 5, which still
// counts as a click.
constexpr int kDragSlop = 6;
constexpr int kZoomAnimationMs = 300;

} // namespace

ZoomingScrollView::ZoomingScrollView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Picture"));
}

// This widget becomes the parent and so the owner. The child lets mouse events through, so presses
// over the picture arrive here. Passing the view already held keeps it; null deletes the old one
// and leaves nothing to zoom.
void ZoomingScrollView::addViewForZooming(QWidget* view) {
    if (view_ && view_ != view)
        delete view_;
    view_ = view;
    if (view_) {
        view_->setParent(this);
        view_->setAttribute(Qt::WA_TransparentForMouseEvents);
        view_->show();
    }
    placeView();
}

// The current scale and its limits stay as they are; fitting the new size takes a separate
// scaleToFit call.
void ZoomingScrollView::setZoomedSize(const QSizeF& size) {
    zoomed_ = size;
    applyScale(scale_);
}

void ZoomingScrollView::setZoomScale(double scale, bool animated) {
    // std::clamp would let NaN through, and it would spread to the content size and the offset.
    if (!std::isfinite(scale))
        return;
    // A maximum below the minimum is raised to it, since std::clamp needs ordered bounds.
    scale = std::clamp(scale, minimum_, std::max(minimum_, maximum_));
    if (animated) {
        const QPointF centre(width() * 0.5, height() * 0.5);
        const QPointF picture = zoomedPoint(centre);
        // Content and origin are worked out for the target scale, because content_ and origin_
        // still describe the current one. The offset passed on is zoomedPoint solved for the
        // offset, which keeps the picture point at the middle of the view.
        const QSizeF content(std::floor(zoomed_.width() * scale), std::floor(zoomed_.height() * scale));
        const QPointF origin(content.width() < width() ? roundPoint((width() - content.width()) * 0.5) : 0,
                             content.height() < height() ? roundPoint((height() - content.height()) * 0.5) : 0);
        animateTo(scale, picture * scale + origin - centre);
        return;
    }
    applyScale(scale);
}

// The order matters: the content size decides both the centring margins and the range of the
// offset, and placing the child needs all three. A picture 333 wide at scale 0.5 gets a content
// width of 166.
void ZoomingScrollView::applyScale(double scale) {
    scale_ = scale;
    content_ = QSizeF(std::floor(float(zoomed_.width() * scale)), std::floor(float(zoomed_.height() * scale)));
    centerContent();
    offset_ = clampedOffset(offset_);
    placeView();
}

void ZoomingScrollView::setContentOffset(QPointF offset) {
    offset_ = clampedOffset(offset);
    placeView();
}

QPointF ZoomingScrollView::clampedOffset(QPointF offset) const {
    // The range is what sticks out of the view: content 1000 wide in a view of 400 allows 0 to
    // 600, and content that fits allows only 0.
    const double maxX = std::max(0.0, content_.width() - width());
    const double maxY = std::max(0.0, content_.height() - height());
    return {std::clamp(offset.x(), 0.0, maxX), std::clamp(offset.y(), 0.0, maxY)};
}

QPointF ZoomingScrollView::zoomedPoint(QPointF widgetPoint) const {
    if (scale_ <= 0)
        return {};
    // Widget point 100 with offset 50, origin 0 and scale 0.5 is picture point 300.
    return (widgetPoint + offset_ - origin_) / scale_;
}

void ZoomingScrollView::placeView() {
    if (!view_)
        return;
    const QPointF topLeft = origin_ - offset_;
    view_->setGeometry(QRect(QPoint(int(std::lround(topLeft.x())), int(std::lround(topLeft.y()))),
                             QSize(int(content_.width()), int(content_.height()))));
}

void ZoomingScrollView::centerContent() {
    if (!centerZoomingView || !view_)
        return;
    // Each axis is centred on its own: content 300 wide in a view of 401 gets a margin of 51, from
    // 50.5.
    origin_.setX(width() > content_.width() ? roundPoint((width() - content_.width()) * 0.5) : 0);
    origin_.setY(height() > content_.height() ? roundPoint((height() - content_.height()) * 0.5) : 0);
}

// The smaller ratio lets both sides fit: a 1600 by 900 picture in an 800 by 600 view gives 0.5 and
// 0.67, so 0.5. A 200 by 100 picture would give 4 and is held at 1. NaN comes from 0 divided by 0,
// and then the other side decides.
void ZoomingScrollView::setMinimumZoomScaleToFit() {
    const float widthRatio = float(width()) / float(zoomed_.width());
    const float heightRatio = float(height()) / float(zoomed_.height());
    float ratio;
    if (std::isnan(widthRatio))
        ratio = heightRatio;
    else if (std::isnan(heightRatio))
        ratio = widthRatio;
    else
        ratio = std::min(widthRatio, heightRatio);
    minimum_ = std::min(1.0f, ratio);
}

// Only ever raises the scale; a picture already zoomed beyond the new fit keeps its scale.
void ZoomingScrollView::increaseScaleIfNeeded() {
    setMinimumZoomScaleToFit();
    if (scale_ < minimum_)
        applyScale(minimum_);
}

void ZoomingScrollView::scaleToFit() {
    if (!view_ || zoomed_.isEmpty())
        return;
    setMinimumZoomScaleToFit();
    applyScale(minimum_);
}

// Must run before centerContent, because origin_ still has to hold the margins of the old size.
// With scale 0.5, offset 100 and an old width of 400, the middle is picture point 600; at a new
// width of 300 the offset becomes 600 * 0.5 - 150 = 150.
void ZoomingScrollView::adjustContentOffset(QSize previousBounds) {
    if (!view_ || zoomed_.isEmpty() || scale_ <= 0)
        return;
    const QPointF previousOffset = offset_;
    const QSizeF previousContent = content_;
    double cx = (previousOffset.x() + roundPoint(previousBounds.width() * 0.5) - origin_.x()) / scale_;
    double cy = (previousOffset.y() + roundPoint(previousBounds.height() * 0.5) - origin_.y()) / scale_;
    // An axis that was scrolled fully to one edge takes that edge as its point to keep, and the
    // clamp below then puts the offset at the same end.
    if (stickToBounds) {
        if (previousContent.width() > previousBounds.width()) {
            if (previousOffset.x() == 0)
                cx = 0;
            else if (previousOffset.x() + previousBounds.width() == roundPoint(previousContent.width()))
                cx = zoomed_.width();
        }
        if (previousContent.height() > previousBounds.height()) {
            if (previousOffset.y() == 0)
                cy = 0;
            else if (previousOffset.y() + previousBounds.height() == roundPoint(previousContent.height()))
                cy = zoomed_.height();
        }
    }
    // This can change scale_, content_ and offset_, so the point to keep has to be computed above
    // it.
    if (upscaleToFitOnSizeChange)
        increaseScaleIfNeeded();
    QPointF offset;
    if (content_.width() > width()) {
        origin_.setX(0);
        offset.setX(std::clamp(cx * scale_ - roundPoint(width() * 0.5), 0.0, content_.width() - width()));
    }
    if (content_.height() > height()) {
        origin_.setY(0);
        offset.setY(std::clamp(cy * scale_ - roundPoint(height() * 0.5), 0.0, content_.height() - height()));
    }
    // Axes that fit are left at 0. The child is not moved here; resizeEvent places it.
    offset_ = offset;
}

void ZoomingScrollView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without a valid old size there is no earlier centre to keep, so the content is only centred
    // and placed.
    if (event->oldSize().isValid() && event->oldSize() != event->size()) {
        if (fitOnSizeChange)
            scaleToFit();
        else
            adjustContentOffset(event->oldSize());
    }
    centerContent();
    offset_ = clampedOffset(offset_);
    placeView();
}

void ZoomingScrollView::zoomKeeping(double scale, QPointF anchor) {
    scale = std::clamp(scale, minimum_, std::max(minimum_, maximum_));
    if (scale == scale_)
        return;
    emit willBeginZooming();
    // Read before the scale changes, while the offset and origin still match what is on screen.
    // For anchor 100, offset 0, origin 0 and a zoom from 1 to 2, the new offset is 200 - 100 =
    // 100. Near an edge the clamp wins and the anchor shifts.
    const QPointF picture = zoomedPoint(anchor);
    applyScale(scale);
    setContentOffset(picture * scale_ + origin_ - anchor);
    emit didEndZooming(scale_);
}

void ZoomingScrollView::zoomAroundCentre(double factor) {
    if (view_ && !zoomed_.isEmpty())
        zoomKeeping(scale_ * factor, QPointF(width() * 0.5, height() * 0.5));
}

void ZoomingScrollView::zoomAround(QPointF centre, double scale, bool animated) {
    scale = std::clamp(scale, minimum_, std::max(minimum_, maximum_));
    const QSizeF content(std::floor(zoomed_.width() * scale), std::floor(zoomed_.height() * scale));
    const QPointF origin(content.width() < width() ? roundPoint((width() - content.width()) * 0.5) : 0,
                         content.height() < height() ? roundPoint((height() - content.height()) * 0.5) : 0);
    // Brings the picture point to the middle of the view: point 500 at scale 2 in a view 400 wide
    // gives 1000 - 200 = 800, clamped later if it lies beyond the edge.
    const QPointF offset = centre * scale + origin - QPointF(width() * 0.5, height() * 0.5);
    if (animated) {
        animateTo(scale, offset);
        return;
    }
    emit willBeginZooming();
    applyScale(scale);
    setContentOffset(offset);
    emit didEndZooming(scale_);
}

void ZoomingScrollView::animateTo(double scale, QPointF offset) {
    // Stopping leaves scale and offset where they were, and the new animation starts from there
    // without a jump.
    if (animation_)
        animation_->stop();
    emit willBeginZooming();
    const double fromScale = scale_;
    const QPointF fromOffset = offset_;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(kit::animationDuration(kZoomAnimationMs));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& value) {
        const double t = value.toDouble();
        // Scale first: setContentOffset clamps against the content size of this step.
        applyScale(fromScale + (scale - fromScale) * t);
        setContentOffset(fromOffset + (offset - fromOffset) * t);
    });
    connect(animation, &QVariantAnimation::finished, this, [=, this] {
        // Sets the exact target, since interpolation may miss it by a rounding error and
        // isZoomedToFit compares with ==.
        applyScale(scale);
        setContentOffset(offset);
        emit didEndZooming(scale_);
    });
    animation_ = animation;
    kit::startAnimation(animation);
}

bool ZoomingScrollView::canPan() const {
    return content_.width() > width() || content_.height() > height();
}

void ZoomingScrollView::wheelEvent(QWheelEvent* event) {
    if (!view_ || zoomed_.isEmpty()) {
        event->ignore();
        return;
    }
    // A plain mouse wheel reports no pixel delta and so zooms, while a touchpad's pixel delta
    // pans. When the picture fits, there is nothing to pan and the touchpad zooms too.
    const bool zoom = event->modifiers().testFlag(Qt::ControlModifier) || event->pixelDelta().isNull();
    if (!zoom && canPan()) {
        setContentOffset(offset_ - QPointF(event->pixelDelta()));
        event->accept();
        return;
    }
    const int turn = event->angleDelta().y() ? event->angleDelta().y() : event->pixelDelta().y();
    if (turn == 0) {
        event->ignore();
        return;
    }
    // The power makes equal turns cancel out: a turn of 120 scales by about 1.197, and -120 by its
    // inverse.
    zoomKeeping(scale_ * std::pow(1.0015, turn), event->position());
    event->accept();
}

bool ZoomingScrollView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomKeeping(scale_ * (1.0 + gesture->value()), gesture->position());
            return true;
        }
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            // Wrapped as a double click so that both take the same toggle.
            QMouseEvent click(QEvent::MouseButtonDblClick, gesture->position(), gesture->globalPosition(),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            mouseDoubleClickEvent(&click);
            return true;
        }
    }
    return QWidget::event(event);
}

QPointF ZoomingScrollView::velocity(qint64 nowMs) const {
    // Over the last tenth of a second of the drag.
    const Sample* first = nullptr;
    // The first sample young enough starts the span: 30 pixels in 60 ms is 500 pixels a second.
    // With a single sample, or two at the same time, the result is zero, which also avoids
    // dividing by 0.
    for (const Sample& sample : samples_)
        if (nowMs - sample.ms <= 100) {
            first = &sample;
            break;
        }
    if (!first || samples_.empty() || samples_.back().ms == first->ms)
        return {};
    const Sample& last = samples_.back();
    return (last.point - first->point) * 1000.0 / double(last.ms - first->ms);
}

void ZoomingScrollView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    dragged_ = false;
    dragOutside_ = false;
    // Global points: the host may move this view under the pointer while it drags.
    pressPoint_ = event->globalPosition();
    // Panning is measured from this offset, not from the last move, so a pointer that overshoots
    // an edge and returns lands on the same spot.
    pressOffset_ = offset_;
    samples_.clear();
    samples_.push_back({qint64(event->timestamp()), event->globalPosition()});
    event->accept();
}

void ZoomingScrollView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    const QPointF moved = event->globalPosition() - pressPoint_;
    samples_.push_back({qint64(event->timestamp()), event->globalPosition()});
    if (!dragged_ && moved.manhattanLength() < kDragSlop)
        return;
    if (!dragged_) {
        dragged_ = true;
        // Decided once, when the drag starts, so a drag stays either a pan or the host's for its
        // whole length.
        dragOutside_ = !canPan();
        if (dragOutside_)
            emit unpannedDrag(DragPhase::began, moved, {});
    }
    if (dragOutside_)
        emit unpannedDrag(DragPhase::changed, moved, {});
    else
        setContentOffset(pressOffset_ - moved);
}

void ZoomingScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    // The release counts as a sample, so a pointer held still for more than 100 ms beforehand
    // gives zero velocity.
    samples_.push_back({qint64(event->timestamp()), event->globalPosition()});
    if (!dragged_) {
        emit tapped();
        return;
    }
    if (dragOutside_)
        emit unpannedDrag(DragPhase::ended, event->globalPosition() - pressPoint_,
                          velocity(qint64(event->timestamp())));
}

void ZoomingScrollView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!view_ || zoomed_.isEmpty())
        return;
    // The press of the second click starts no tap of its own.
    pressed_ = false;
    // The clicked point moves to the middle, as far as the edges allow. Any scale other than the
    // exact minimum zooms back out.
    if (scale_ == minimum_)
        zoomAround(zoomedPoint(event->position()), maximum_, true);
    else
        setZoomScale(minimum_, true);
}

} // namespace nuvra::media
