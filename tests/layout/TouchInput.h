#pragma once

// Touches as a touch screen delivers them: through the window, to the widget under the finger
// that takes touch events, and as mouse events to the widget under it when none does.
#include <QApplication>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>

#include <utility>
#include <vector>

namespace touchtest {

inline QPointingDevice* touchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

enum class Phase { press, move, release };

// Fingers (id, point in root) pressed, moved or released together.
inline void touch(QWidget* root, Phase phase, const std::vector<std::pair<int, QPoint>>& fingers) {
    QWidget* window = root->window();
    auto sequence = QTest::touchEvent(window, touchScreen());
    for (const auto& [id, at] : fingers) {
        const QPoint inWindow = root->mapTo(window, at);
        switch (phase) {
        case Phase::press: sequence.press(id, inWindow, window); break;
        case Phase::move: sequence.move(id, inWindow, window); break;
        case Phase::release: sequence.release(id, inWindow, window); break;
        }
    }
    sequence.commit();
    QCoreApplication::processEvents();
}

// A one-finger drag from `from` to `to` in `steps` moves, lifted at `to` right after the last
// move (so still moving).
inline void drag(QWidget* root, QPoint from, QPoint to, int steps = 10) {
    touch(root, Phase::press, {{1, from}});
    for (int step = 1; step <= steps; ++step)
        touch(root, Phase::move, {{1, from + (to - from) * step / steps}});
    touch(root, Phase::release, {{1, to}});
}

inline void tap(QWidget* root, QPoint at) {
    touch(root, Phase::press, {{1, at}});
    touch(root, Phase::release, {{1, at}});
}

} // namespace touchtest
