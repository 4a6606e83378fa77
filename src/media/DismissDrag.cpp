/*
 * Turns vertical drag steps into a widget position, a backdrop shade and calls to the host. pan
 * places the widget at its starting centre plus the whole translation so far, and on the last step
 * hands over to release, which animates it out or back. The host is asked for the widget at every
 * step, and a null answer skips that step, the release included.
 */
#include "media/DismissDrag.h"

#include "kit/Motion.h"

#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace nuvra::media {

namespace {

constexpr int kSettleMs = 200;

} // namespace

DismissDrag::DismissDrag(QWidget& backdrop, Host& host) : backdrop_(backdrop), host_(host) {}

DismissDrag::~DismissDrag() {
    // The animation belongs to the backdrop, but its callbacks use this object and the host, so it
    // must not outlive them.
    delete animation_.data();
}

QColor DismissDrag::backgroundColor() const {
    // Full alpha gives 0, black; at 0.7 it is 0.3 * 160, a grey of 48.
    const int grey = int(std::lround((1 - backgroundAlpha_) * 160));
    return QColor(grey, grey, grey);
}

void DismissDrag::pan(DragPhase phase, QPointF translation, QPointF velocity) {
    QWidget* widget = host_.draggedWidget();
    if (!widget)
        return;
    if (phase == DragPhase::began) {
        if (animation_)
            animation_->stop();
        start_ = widget->geometry().center();
        host_.dragBegan();
    }
    QRect frame = widget->geometry();
    frame.moveCenter(QPoint(start_.x(), start_.y() + int(std::lround(translation.y()))));
    widget->setGeometry(frame);
    const double centreY = backdrop_.height() / 2.0;
    const double widgetY = frame.center().y();
    // In a backdrop 800 high, a centre at 600 or at 200 gives 0.5, hence an alpha of 0.85. Beyond
    // the edge the value falls below 0; the host receives it so, while the alpha is clamped.
    const double nearness =
        widgetY > centreY ? 1 - (widgetY - centreY) / (backdrop_.height() - centreY) : widgetY / centreY;
    backgroundAlpha_ = kDimmedAlpha + (1 - kDimmedAlpha) * std::clamp(nearness, 0.0, 1.0);
    backdrop_.update();
    host_.dragMoved(nearness);
    if (phase == DragPhase::ended)
        release(widget, velocity);
}

void DismissDrag::release(QWidget* widget, QPointF velocity) {
    const bool leaving = std::abs(velocity.y()) > kDismissSpeed;
    host_.dragEnded(leaving);
    QPointer<QWidget> moving = widget;
    const QRect from = widget->geometry();
    // The direction of the speed decides, not the position: at -1200 the widget leaves upwards
    // even from below the middle. At exactly kDismissSpeed it still springs back.
    const int toY = !leaving ? 0 : velocity.y() > 0 ? backdrop_.height() : -backdrop_.height();
    const auto moveTo = [moving, from, toY](double t) {
        if (moving)
            moving->move(from.x(), int(std::lround(from.y() + (toY - from.y()) * t)));
    };
    auto* animation = new QVariantAnimation(&backdrop_);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(kit::animationDuration(kSettleMs));
    if (leaving) {
        QObject::connect(animation, &QVariantAnimation::valueChanged, &backdrop_,
                         [moveTo](const QVariant& value) { moveTo(value.toDouble()); });
        QObject::connect(animation, &QVariantAnimation::finished, &backdrop_, [this] { host_.dismiss(); });
    } else {
        const double fromAlpha = backgroundAlpha_;
        const auto step = [this, moveTo, fromAlpha](double t) {
            moveTo(t);
            backgroundAlpha_ = fromAlpha + (1 - fromAlpha) * t;
            host_.dragSettling(t);
            backdrop_.update();
        };
        QObject::connect(animation, &QVariantAnimation::valueChanged, &backdrop_,
                         [step](const QVariant& value) { step(value.toDouble()); });
        // Ends on the exact resting place and full alpha, whatever the last reported value was.
        QObject::connect(animation, &QVariantAnimation::finished, &backdrop_, [step] { step(1); });
    }
    animation_ = animation;
    kit::startAnimation(animation);
}

} // namespace nuvra::media
