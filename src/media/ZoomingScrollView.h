#pragma once

#include "media/DragPhase.h"

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QVariantAnimation>
#include <QWidget>
#include <vector>

namespace nuvra::media {

// Hosts one zoomable view (a picture) and zooms it: the wheel, a pinch (touch or touchpad) and a
// double click zoom; a drag pans a picture larger than the view. While the picture is smaller than
// the view it sits centred; the fitting scale never enlarges (at most 1). When the view changes size
// it either refits (fitOnSizeChange) or keeps the point that was at its centre, optionally keeping an
// edge that touched the border (stickToBounds). A double click toggles between the fitting scale and
// the maximum scale around the clicked point. A click that is not part of a drag is reported as
// tapped(), at once (it does not wait for a second click). Main thread only.
class ZoomingScrollView : public QWidget {
    Q_OBJECT
public:
    explicit ZoomingScrollView(QWidget* parent = nullptr);

    bool fitOnSizeChange = false;
    bool upscaleToFitOnSizeChange = true;
    bool stickToBounds = false;
    bool centerZoomingView = true;

    // Puts the view in, replacing the one before (which is deleted). The view's unscaled size is
    // its content size (setZoomedSize); it is scaled by resizing it.
    void addViewForZooming(QWidget* view);
    QWidget* viewForZooming() const { return view_; }
    // The unscaled size of the zoomed view (the picture's pixels); empty: nothing to zoom.
    void setZoomedSize(const QSizeF& size);
    QSizeF zoomedSize() const { return zoomed_; }

    double zoomScale() const { return scale_; }
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return minimum_; }
    void setMinimumZoomScale(double scale) { minimum_ = scale; }
    double maximumZoomScale() const { return maximum_; }
    void setMaximumZoomScale(double scale) { maximum_ = scale; }
    bool isZoomedToFit() const { return scale_ == minimum_; }

    // The scaled size of the content, rounded down to whole pixels.
    QSizeF contentSize() const { return content_; }
    QPointF contentOffset() const { return offset_; }
    void setContentOffset(QPointF offset);
    // Where the zoomed view sits in the content (its centring margins).
    QPointF zoomedOrigin() const { return origin_; }

    // Sets the minimum to the fitting scale and zooms to it, not animated.
    void scaleToFit();
    // Zooms so that the rectangle (in the zoomed view's unscaled coordinates) around `centre` fills
    // the view at the scale.
    void zoomAround(QPointF centre, double scale, bool animated);
    // A point of the zoomed view's unscaled coordinates for a point of this widget.
    QPointF zoomedPoint(QPointF widgetPoint) const;
    // Zooms by the factor (within the minimum and maximum), keeping the point at the view's centre
    // in place: the zoom keys.
    void zoomAroundCentre(double factor);

    bool isAnimating() const { return animation_ != nullptr; }

signals:
    void willBeginZooming();
    void didEndZooming(double scale);
    void tapped();
    // A drag over a picture that does not need panning (it fits): the hosts' drag to close.
    // `translation` is from where the drag began; `velocity` in pixels a second (at the end).
    void unpannedDrag(nuvra::media::DragPhase phase, QPointF translation, QPointF velocity);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setMinimumZoomScaleToFit();
    void increaseScaleIfNeeded();
    void centerContent();
    void adjustContentOffset(QSize previousBounds);
    void applyScale(double scale);
    void placeView();
    QPointF clampedOffset(QPointF offset) const;
    // Zooms to the scale keeping the widget point `anchor` on the same spot of the picture.
    void zoomKeeping(double scale, QPointF anchor);
    void animateTo(double scale, QPointF offset);
    bool canPan() const;

    QPointer<QWidget> view_;
    QSizeF zoomed_;
    QSizeF content_;
    QPointF offset_;
    QPointF origin_;
    double scale_ = 1;
    double minimum_ = 1;
    double maximum_ = 1;
    QPointer<QVariantAnimation> animation_;

    bool pressed_ = false;
    bool dragged_ = false;
    bool pinching_ = false;
    bool dragOutside_ = false;
    QPointF pressPoint_;
    QPointF pressOffset_;
    struct Sample {
        qint64 ms;
        QPointF point;
    };
    std::vector<Sample> samples_;
    QPointF velocity(qint64 nowMs) const;
    double pinchStartScale_ = 1;
    double pinchStartDistance_ = 0;
};

} // namespace nuvra::media
