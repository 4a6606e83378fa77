#pragma once

#include "media/DragPhase.h"

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QPointer>

class QVariantAnimation;
class QWidget;

namespace nuvra::media {

// The drag that closes a full-window viewer: the dragged widget follows the pointer up or down and
// the black behind it dims; let go faster than kDismissSpeed the widget leaves the window and the
// host closes, slower it springs back to the top and the black comes back. The host says what is
// dragged (nothing while it may not be) and what its own controls do at each step. Main thread only.
class DismissDrag {
public:
    static constexpr double kDismissSpeed = 1000;
    static constexpr double kDimmedAlpha = 0.7;

    class Host {
    public:
        // The widget the drag moves; nullptr while nothing may be dragged (the drag is then ignored).
        virtual QWidget* draggedWidget() = 0;
        // The drag ended fast enough and the widget has left the window.
        virtual void dismiss() = 0;
        virtual void dragBegan() {}
        // `nearness` is 1 with the widget in its place and falls towards 0 (or below) at the window's
        // edge.
        virtual void dragMoved([[maybe_unused]] double nearness) {}
        // The release: `leaving` when the widget leaves the window, else it springs back.
        virtual void dragEnded([[maybe_unused]] bool leaving) {}
        // Each step of the spring back, `t` from 0 to 1.
        virtual void dragSettling([[maybe_unused]] double t) {}

    protected:
        ~Host() = default;
    };

    // The backdrop is the window the widget is dragged in: its height measures the drag, it is
    // repainted as the black dims, and it owns the animations.
    DismissDrag(QWidget& backdrop, Host& host);
    // An animation still running goes with it, without telling the host.
    ~DismissDrag();
    DismissDrag(const DismissDrag&) = delete;
    DismissDrag& operator=(const DismissDrag&) = delete;

    void pan(DragPhase phase, QPointF translation, QPointF velocity);

    // The black's opacity: 1 at rest, down to kDimmedAlpha while the widget is dragged away.
    double backgroundAlpha() const { return backgroundAlpha_; }
    // What the backdrop paints: the window behind is not seen through, so the black lightens
    // towards grey as it fades.
    QColor backgroundColor() const;

private:
    void release(QWidget* widget, QPointF velocity);

    QWidget& backdrop_;
    Host& host_;
    QPoint start_;
    double backgroundAlpha_ = 1;
    QPointer<QVariantAnimation> animation_;
};

} // namespace nuvra::media
