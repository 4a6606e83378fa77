#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

namespace nuvra::kit {

class ActivityIndicator;
class TouchScroller;

// Pull to refresh at the top of a scroll area with a TouchScroller (a table, a collection view).
// While the content is at its top, a touchpad scroll or a finger's drag that pulls it further down
// shows the control growing from the top edge;
// pulled past triggerDistance it starts refreshing (its spinner turns and valueChanged() is
// emitted) and stays until endRefreshing(). A touchpad scroll is a drag from its first to its last
// event; a wheel without scroll phases (a mouse) never pulls. Main thread only.
class RefreshControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTriggerDistance = 60;
    static constexpr int kShownHeight = 44;

    explicit RefreshControl(QWidget* parent = nullptr);

    // Lays the control over the top of the area's viewport and follows the scrolls over it.
    void attach(QAbstractScrollArea* area);
    QAbstractScrollArea* scrollArea() const { return area_; }

    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing();
    void endRefreshing();
    // A touchpad scroll or a touch drag over the content is under way.
    bool isDragging() const { return dragging_; }
    int pullDistance() const { return int(pull_); }
    void setTintColor(const QColor& color);

signals:
    // The user pulled far enough: refreshing has begun.
    void valueChanged();
    // The touchpad scroll or the touch drag over the content has ended.
    void draggingEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void touchDragMoved();
    void touchDragEnded();

    ActivityIndicator* indicator_;
    QPointer<QAbstractScrollArea> area_;
    QPointer<QWidget> viewport_; // the area's, whose events the control watches
    QPointer<TouchScroller> scroller_;
    bool refreshing_ = false;
    bool dragging_ = false;
    double pull_ = 0;
};

} // namespace nuvra::kit
