#include "shell/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace nuvra::shell {

namespace {

QSize frameSize(const QSize& content, const QMargins& frame) {
    return content + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

// The start of a span of `length` moved the least that puts it within [low, low + room).
int intoSpan(int start, int length, int low, int room) {
    return std::clamp(start, low, std::max(low, low + room - length));
}

} // namespace

WindowPlace placeInside(const QRect& available, const QPoint& framePosition, const QSize& contentSize,
                        const QMargins& frame) {
    const QSize room = available.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize content = contentSize.boundedTo(room.expandedTo(QSize(1, 1)));
    const QSize outer = frameSize(content, frame);
    return {QPoint(intoSpan(framePosition.x(), outer.width(), available.left(), available.width()),
                   intoSpan(framePosition.y(), outer.height(), available.top(), available.height())),
            content};
}

QPoint centredOver(const QRect& over, const QSize& contentSize, const QMargins& frame) {
    const QSize outer = frameSize(contentSize, frame);
    return over.center() - QPoint(outer.width() / 2, outer.height() / 2) + QPoint(1, 1);
}

QScreen* screenForNewWindow(const QWidget* opening, const QPoint* place) {
    if (place)
        if (QScreen* screen = QGuiApplication::screenAt(*place))
            return screen;
    if (const QWidget* working = QApplication::activeWindow(); working && working != opening)
        if (QScreen* screen = working->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace nuvra::shell
