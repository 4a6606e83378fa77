#include "timeline_screens/ToolbarAvatarView.h"

#include <QMouseEvent>

namespace nuvra::timeline_screens {

ToolbarAvatarView::ToolbarAvatarView(QWidget* parent) : QWidget(parent), avatar_(new status::AvatarView(this)) {
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(tr("Accounts"));
}

void ToolbarAvatarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = int(height() * 0.8);
    avatar_->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
}

void ToolbarAvatarView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

} // namespace nuvra::timeline_screens
