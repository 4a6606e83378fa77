/*
 * Sends touches to a window and checks what an overlay on it shows: a circle for each finger up to
 * a limit, a fade when it lifts, and a growing ring after a short tap. Two clocks are at work: how
 * long a finger was held comes from the touches' timestamps, while fades and rings run on the time
 * that the Window fixture hands the overlay. A test sets that time to look at an exact moment, and
 * waits with the event loop running where a finished marker or ring has to go.
 */
#include "kit/TouchesShowingWindow.h"
#include "support/EventLoopWaits.h"

#include <QPointingDevice>
#include <QTest>
#include <QTouchEvent>
#include <gtest/gtest.h>
#include <private/qeventpoint_p.h>

using namespace nuvra::kit;

namespace {

QPointingDevice* touchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// Fingers (id, point) with a timestamp of the test's choosing, as a touch screen's event reaches
// the window from the window system.
void touch(QWidget* window, QEvent::Type type, QEventPoint::State state, const QList<std::pair<int, QPoint>>& fingers,
           ulong timestamp) {
    // The event carries only the fingers listed, all in one state. The caller gives the event type
    // separately because lifting one of several fingers is an update, not an end.
    QList<QEventPoint> points;
    for (const auto& [id, at] : fingers)
        points.append(QMutableEventPoint::withTimeStamp(timestamp, id, state, QPointF(at), QPointF(at),
                                                        window->mapToGlobal(QPointF(at))));
    QTouchEvent event(type, touchScreen(), Qt::NoModifier, points);
    event.setTimestamp(timestamp);
    // windowHandle() is null until the widget has a native window, so the widget must have been
    // shown first, as Window's constructor does.
    QCoreApplication::sendEvent(window->windowHandle(), &event);
}

struct Window {
    Window() {
        widget.setAttribute(Qt::WA_AcceptTouchEvents);
        widget.setStyleSheet(QStringLiteral("background: black;"));
        widget.resize(400, 400);
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
        overlay = new TouchesShowingWindow(&widget, Qt::white);
        overlay->setClock([this] { return now; });
    }
    // Declared before the widget, so it is destroyed after it and the overlay's clock has a live
    // value to read until then.
    qint64 now = 0; // the overlay's clock, in milliseconds
    // Paints the widget and its children afresh into an image, so the pixel includes what the
    // overlay draws at that moment.
    QColor pixel(QPoint at) { return widget.grab().toImage().pixelColor(at); }
    QWidget widget;
    TouchesShowingWindow* overlay;
};

} // namespace

TEST(TouchesShowingWindow, AFingerIsFollowedByACircleAndAShortTapLeavesARingThatGrowsAndFades) {
    Window window;
    EXPECT_EQ(TouchesShowingWindow::of(&window.widget), window.overlay);
    EXPECT_TRUE(window.overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    const ulong t0 = 1'000'000;

    touch(&window.widget, QEvent::TouchBegin, QEventPoint::State::Pressed, {{1, {100, 100}}}, t0);
    ASSERT_EQ(window.overlay->shownTouches().size(), 1);
    EXPECT_EQ(window.overlay->shownTouches().value(1), QPointF(100, 100));
    touch(&window.widget, QEvent::TouchUpdate, QEventPoint::State::Updated, {{1, {150, 120}}}, t0 + 200);
    EXPECT_EQ(window.overlay->shownTouches().value(1), QPointF(150, 120));
    // Drawn where the finger is, once it has faded in.
    window.now = 200;
    // White on black, so the lightness, from 0 to 255, tells how far the circle has faded in.
    ASSERT_TRUE(waitFor([&] { return window.pixel({150, 120}).lightness() > 100; }));
    EXPECT_LT(window.pixel({300, 300}).lightness(), 20);

    // Held 0.3 s: no ring when it lifts, and the circle fades away.
    touch(&window.widget, QEvent::TouchEnd, QEventPoint::State::Released, {{1, {150, 120}}}, t0 + 300);
    EXPECT_TRUE(window.overlay->shownTouches().isEmpty());
    EXPECT_EQ(window.overlay->ringCount(), 0);
    EXPECT_EQ(window.overlay->fadingMarkerCount(), 1);
    // The finger lifted at 200 on this clock, so 99 ms of the fade have passed; the time set next
    // is 100 ms beyond its full length.
    window.now = 299; // its fade under way
    EXPECT_EQ(window.overlay->fadingMarkerCount(), 1);
    window.now = 300 + TouchesShowingWindow::kMarkerFadeMs;
    ASSERT_TRUE(waitFor([&] { return window.overlay->fadingMarkerCount() == 0; }));
    ASSERT_TRUE(waitFor([&] { return window.pixel({150, 120}).lightness() < 20; }));

    // A tap of 0.05 s: a ring from 44 across, opaque, that grows to 114 over 0.4 s and fades out
    // over 0.15 s from 0.2 s on.
    window.now = 1000;
    touch(&window.widget, QEvent::TouchBegin, QEventPoint::State::Pressed, {{1, {200, 200}}}, t0 + 1000);
    touch(&window.widget, QEvent::TouchEnd, QEventPoint::State::Released, {{1, {200, 200}}}, t0 + 1050);
    // An ASSERT, because first() below needs a list that is not empty.
    ASSERT_EQ(window.overlay->ringCount(), 1);
    using Ring = std::pair<double, double>;
    EXPECT_EQ(window.overlay->ringStates().first(), (Ring{44.0, 1.0}));
    window.now = 1200;
    // Halfway through the growth: 44 + 70 * 200 / 400 = 79. The states follow the clock as soon as
    // it is set, with no wait.
    EXPECT_EQ(window.overlay->ringStates().first(), (Ring{79.0, 1.0}));
    window.now = 1275;
    // 92.125 across; 75 of the fade's 150 ms are gone, hence an opacity of 0.5.
    EXPECT_EQ(window.overlay->ringStates().first(), (Ring{44.0 + 70.0 * 275 / 400, 0.5}));
    window.now = 1400;
    // Has to be read before the wait below, which runs the event loop until the ring is gone.
    EXPECT_EQ(window.overlay->ringStates().first(), (Ring{114.0, 0.0}));
    ASSERT_TRUE(waitFor([&] { return window.overlay->ringCount() == 0; }));
}

TEST(TouchesShowingWindow, TwoFingersShowTwoCirclesAndANinthFingerIsLeftOut) {
    Window window;
    const ulong t0 = 5'000'000;
    touch(&window.widget, QEvent::TouchBegin, QEventPoint::State::Pressed, {{1, {50, 50}}, {2, {150, 50}}}, t0);
    EXPECT_EQ(window.overlay->shownTouches().size(), 2);
    // Lifting one removes only its circle.
    touch(&window.widget, QEvent::TouchUpdate, QEventPoint::State::Released, {{2, {150, 50}}}, t0 + 300);
    // Finger 1 was not in that event at all and must stay shown: being absent is not a lift.
    EXPECT_EQ(window.overlay->shownTouches().keys(), QList<int>{1});
    touch(&window.widget, QEvent::TouchEnd, QEventPoint::State::Released, {{1, {50, 50}}}, t0 + 400);

    QList<std::pair<int, QPoint>> nine;
    for (int id = 1; id <= 9; ++id)
        nine.append({id, QPoint(id * 40, 300)});
    touch(&window.widget, QEvent::TouchBegin, QEventPoint::State::Pressed, nine, t0 + 1000);
    EXPECT_EQ(window.overlay->shownTouches().size(), TouchesShowingWindow::kMarkers);
    EXPECT_FALSE(window.overlay->shownTouches().contains(9));
    // This also lifts finger 9, which has no circle, and must still leave nothing shown.
    touch(&window.widget, QEvent::TouchEnd, QEventPoint::State::Released, nine, t0 + 1200);
    EXPECT_TRUE(window.overlay->shownTouches().isEmpty());
}
