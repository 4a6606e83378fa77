/*
 * Draws a ring of spokes whose bright one moves round once a second. animating_ holds what the
 * caller asked for, while the timer behind it runs only when the widget is visible: the show and
 * hide events start and stop it.
 */
#include "kit/ActivityIndicator.h"

#include <QPainter>
#include <QVariantAnimation>

namespace nuvra::kit {

namespace {
constexpr int kSpokes = 12;
}

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent), spin_(new QVariantAnimation(this)) {
    spin_->setStartValue(0);
    spin_->setEndValue(kSpokes);
    spin_->setDuration(1000);
    spin_->setLoopCount(-1);
    // The value runs from 0 to 12, and 12 wraps to 0, the same picture. Values arrive more often
    // than steps change, so only a new step repaints.
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const int step = value.toInt() % kSpokes;
        if (step != step_) {
            step_ = step;
            update();
        }
    });
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ActivityIndicator::startAnimating() {
    animating_ = true;
    show();
    // Under a hidden parent show() does not make the widget visible; showEvent() starts the spin
    // later.
    if (isVisible())
        spin_->start();
}

void ActivityIndicator::stopAnimating() {
    animating_ = false;
    spin_->stop();
    if (hidesWhenStopped_)
        hide();
    update();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (hides && !animating_)
        hide();
}

void ActivityIndicator::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ActivityIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (animating_)
        spin_->start();
}

void ActivityIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    spin_->stop();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(24, qMin(width(), height()));
    painter.translate(width() / 2.0, height() / 2.0);
    const double outer = side / 2.0;
    const double inner = outer * 0.45;
    for (int i = 0; i < kSpokes; ++i) {
        QColor spoke = color_;
        // Age 0 is the brightest. At step 3, spoke 3 has alpha 1, spoke 4 about 0.93 and spoke 2,
        // with age 11, about 0.22.
        const int age = (i - step_ + kSpokes) % kSpokes;
        spoke.setAlphaF(animating_ ? 1.0 - age / double(kSpokes) * 0.85 : 0.35);
        painter.setPen(QPen(spoke, side / 10.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        painter.rotate(360.0 / kSpokes);
    }
}

} // namespace nuvra::kit
