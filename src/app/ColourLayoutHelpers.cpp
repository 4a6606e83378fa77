/*
 * Places widgets relative to others and runs a scale pulse for widgets that paint it themselves.
 * Placement is kept by a Follower object that filters events and recomputes the geometry; the
 * pulse stores its current scale in a dynamic property, which pulseScale() reads back during
 * painting.
 */
#include "app/ColourLayoutHelpers.h"

#include <QEvent>
#include <QPointer>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <QWidget>

namespace nuvra::app {

namespace {

const char* const kPulseScaleProperty = "nuvraPulseScale";
const char* const kPulseAnimationName = "layerAnimation";

// The rectangle of `other` in the coordinates of widget's parent.
QRect rectInParentOf(const QWidget* widget, const QWidget* other) {
    const QWidget* parent = widget->parentWidget();
    // The parent's geometry would be in its own parent's coordinates, while its rect starts at
    // 0,0, as the child needs.
    if (other == parent)
        return other->rect();
    if (!parent || other->parentWidget() == parent)
        return other->geometry();
    // A widget elsewhere in the tree is converted through global coordinates, the one system both
    // share.
    return QRect(parent->mapFromGlobal(other->mapToGlobal(QPoint(0, 0))), other->size());
}

enum class Placement { Pinned, Centred };

// Watches `other` and keeps `widget` placed relative to it; lives as a child of widget.
class Follower : public QObject {
public:
    // The widget owns the follower, so they end together; if other is deleted first, its pointer
    // turns null and place() does nothing.
    Follower(QWidget* widget, QWidget* other, Placement placement, int inset)
        : QObject(widget), widget_(widget), other_(other), placement_(placement), inset_(inset) {
        other->installEventFilter(this);
        // For a sibling the parent is watched too; when other is the parent, the first filter
        // already covers it.
        if (other != widget->parentWidget() && widget->parentWidget())
            widget->parentWidget()->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show)
            place();
        // The event is only observed, so the watched widget still receives it.
        return false;
    }

private:
    void place() {
        if (!widget_ || !other_)
            return;
        const QRect area = rectInParentOf(widget_, other_);
        if (placement_ == Placement::Pinned) {
            widget_->setGeometry(area.adjusted(inset_, inset_, -inset_, -inset_));
            return;
        }
        QSize size = widget_->size();
        // setGeometry() marks the widget as resized, so the size hint counts for the first
        // placement and later ones keep the current size.
        if (!widget_->testAttribute(Qt::WA_Resized) && widget_->sizeHint().isValid())
            size = widget_->sizeHint();
        QRect placed(QPoint(0, 0), size);
        placed.moveCenter(area.center());
        widget_->setGeometry(placed);
    }

    QPointer<QWidget> widget_;
    QPointer<QWidget> other_;
    Placement placement_;
    int inset_;
};

QVariantAnimation* scaleStep(QWidget* widget, double from, double to, int milliseconds, QObject* parent) {
    auto* step = new QVariantAnimation(parent);
    step->setStartValue(from);
    step->setEndValue(to);
    step->setDuration(milliseconds);
    step->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(step, &QVariantAnimation::valueChanged, widget, [widget](const QVariant& value) {
        widget->setProperty(kPulseScaleProperty, value.toDouble());
        widget->update();
    });
    return step;
}

} // namespace

QWidget* pinEdges(QWidget* widget, QWidget* other, int inset) {
    new Follower(widget, other, Placement::Pinned, inset);
    return widget;
}

QWidget* centerIn(QWidget* widget, QWidget* other) {
    new Follower(widget, other, Placement::Centred, 0);
    return widget;
}

void pulse(QWidget* widget, double from, double to, double seconds) {
    // Stopping a group before its end does not emit finished, so the old pulse cannot clear the
    // scale the new one sets.
    if (auto* running = widget->findChild<QSequentialAnimationGroup*>(QLatin1String(kPulseAnimationName),
                                                                      Qt::FindDirectChildrenOnly)) {
        running->stop();
        running->deleteLater();
        // Deletion comes later, so the name is cleared now; otherwise another pulse could find
        // this stopped group instead of the running one.
        running->setObjectName(QString());
    }
    auto* group = new QSequentialAnimationGroup(widget);
    group->setObjectName(QLatin1String(kPulseAnimationName));
    // Each direction takes the full time: 0.25 seconds gives 250 ms up and 250 ms back.
    const int milliseconds = qMax(1, int(seconds * 1000));
    group->addAnimation(scaleStep(widget, from, to, milliseconds, group));
    group->addAnimation(scaleStep(widget, to, from, milliseconds, group));
    QObject::connect(group, &QAbstractAnimation::finished, widget, [widget] {
        // Setting an invalid variant removes the dynamic property, and pulseScale() returns to 1.
        widget->setProperty(kPulseScaleProperty, QVariant());
        widget->update();
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

double pulseScale(const QWidget* widget) {
    const QVariant value = widget->property(kPulseScaleProperty);
    return value.isValid() ? value.toDouble() : 1.0;
}

} // namespace nuvra::app
