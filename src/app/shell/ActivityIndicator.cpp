/*
 * A repeating timer advances a step counter and asks for a repaint, and painting derives the
 * opacity of each spoke from that counter alone. Starting and stopping switch the timer and the
 * visibility together, so a hidden indicator costs no ticks.
 */
#include "app/shell/ActivityIndicator.h"

#include <QPainter>

namespace nuvra::shell {

namespace {
constexpr int kSpokes = 12;
}

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Twelve steps of 80 ms make one turn in 960 ms.
        step_ = (step_ + 1) % kSpokes;
        update();
    });
    setAccessibleName(QStringLiteral("Signing in"));
    hide();
}

void ActivityIndicator::startAnimating() {
    timer_.start();
    show();
}

void ActivityIndicator::stopAnimating() {
    timer_.stop();
    hide();
}

void ActivityIndicator::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = std::min(width(), height()) / 2.0;
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        QColor color = color_;
        // Opacity runs from 0.15 at spoke step_ up to 1 at the spoke before it: with step_ 3,
        // spoke 3 gives 0/11 and spoke 2 gives 11/11. Adding kSpokes keeps the remainder from
        // going negative.
        color.setAlphaF(0.15 + 0.85 * (((i - step_ + kSpokes) % kSpokes) / double(kSpokes - 1)));
        painter.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.rotate(360.0 / kSpokes);
    }
}

}  // namespace nuvra::shell
