/*
 * Draws two small widgets: the loading cover, a filled background with a centred spinner, and the
 * avatar button of a bar. Both place their child by hand in resizeEvent, as neither has a layout.
 */
#include "timeline_screens/TimelineLoadingView.h"

#include <QMouseEvent>
#include <QPainter>

namespace nuvra::timeline_screens {

TimelineLoadingView::TimelineLoadingView(QWidget* parent)
    : QWidget(parent), indicator_(new kit::ActivityIndicator(this)) {
    setAccessibleName(tr("Loading"));
    indicator_->setHidesWhenStopped(true);
    indicator_->startAnimating();
    registerForThemeChanges();
}

void TimelineLoadingView::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    background_ = theme.mainBackground();
    indicator_->setColor(theme.style() == app::ThemeStyle::Dark ? QColor(Qt::white) : QColor(Qt::gray));
    update();
}

void TimelineLoadingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = indicator_->sizeHint();
    // Half of the space left over goes on each side: a 20 pixel spinner in a 200 pixel width
    // starts at 90.
    indicator_->setGeometry(
        QRect(QPoint(0, 0), size).translated((width() - size.width()) / 2, (height() - size.height()) / 2));
}

void TimelineLoadingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}

ToolbarAvatarView::ToolbarAvatarView(QWidget* parent) : QWidget(parent), avatar_(new status::AvatarView(this)) {
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(tr("Accounts"));
}

void ToolbarAvatarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At the fixed height of 40 the side is 32, which leaves a margin of 4 all round.
    const int side = int(height() * 0.8);
    avatar_->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
}

void ToolbarAvatarView::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the widget before the release is no tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

} // namespace nuvra::timeline_screens
