#pragma once

#include <QWidget>

#include <functional>

namespace nuvra::layout {

// Bounds of the sidebar's width, in points.
struct SidebarWidth {
    static constexpr int kMaximum = 300;
    static constexpr int kExtendedThreshold = 170; // below it the compact sidebar shows
    static constexpr int kCompact = 90;            // what a drag below the threshold snaps to
    static constexpr int kStandard = 220;          // used when no width is stored
};

// The width stored under "sidebar-size" by the last drag when it is a number, held to
// [compact, maximum]; else 220.
int storedSidebarWidth();

// The width a drag asks for: the handle's centre at the drag's start plus the pointer's horizontal
// travel, at most 300; below 170 it snaps to the compact 90.
int sidebarWidthForDrag(int dragStart, int translation);

// The thin drag handle centred on the sidebar's trailing edge. A drag reports each new width to
// onResize and stores it under "sidebar-size"; the pointer is the left-right resize cursor over it.
class SidebarResizer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHandleWidth = 8;

    explicit SidebarResizer(QWidget* parent = nullptr);

    std::function<void(int width)> onResize = [](int) {};

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int dragStart_ = 0;
    qreal pressX_ = 0;
    bool dragging_ = false;
};

} // namespace nuvra::layout
