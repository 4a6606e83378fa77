/*
 * Turns a pointer drag on the handle into a sidebar width, reports it through onResize and stores
 * it on each move, so that storedSidebarWidth can read it back later. The press records where the
 * drag began, and each move computes the width afresh from that point, so clamping and snapping do
 * not add up over a drag.
 */
#include "layout/SidebarResizer.h"

#include "platform/Settings.h"
#include "settings/Default.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace nuvra::layout {

int storedSidebarWidth() {
    const std::optional<double> stored = settings::Default::kSidebarSize.get();
    if (!stored)
        return SidebarWidth::kStandard;
    return int(std::lround(platform::settings::clampedSetting(platform::SettingsKeys::kSidebarSize, *stored,
                                                              SidebarWidth::kCompact, SidebarWidth::kMaximum,
                                                              SidebarWidth::kStandard)));
}

int sidebarWidthForDrag(int dragStart, int translation) {
    const int width = std::min(dragStart + translation, SidebarWidth::kMaximum);
    // From a start of 220, a travel of 100 gives 320, held to 300, and a travel of -60 gives 160,
    // which snaps to 90.
    return width < SidebarWidth::kExtendedThreshold ? SidebarWidth::kCompact : width;
}

SidebarResizer::SidebarResizer(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(tr("Resize sidebar"));
}

void SidebarResizer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    dragStart_ = geometry().center().x() + 1; // QRect's centre rounds down: the handle's middle
    // Global, because a handle that moves along with the sidebar during the drag would shift local
    // positions.
    pressX_ = event->globalPosition().x();
    event->accept();
}

void SidebarResizer::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    const int translation = int(std::lround(event->globalPosition().x() - pressX_));
    const int width = sidebarWidthForDrag(dragStart_, translation);
    onResize(width);
    settings::Default::kSidebarSize.set(double(width));
    event->accept();
}

void SidebarResizer::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace nuvra::layout
