/*
 * Checks the widget helpers that pin, centre and pulse. Pinning and centring must keep holding
 * after the reference widget moves or is resized, so the tests change it and compare the geometry
 * again. The pulse runs on a timer and is sampled while the event loop turns.
 */
#include "app/ColourLayoutHelpers.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace nuvra::app;

namespace {

TEST(LayoutHelpers, PinnedWidgetFollowsItsParentWithInsets) {
    QWidget parent;
    parent.resize(200, 100);
    QWidget child(&parent);
    EXPECT_EQ(pinEdges(&child, &parent, 5), &child);
    parent.show();
    // The inset is taken off both sides: 200 - 2 * 5 = 190 and 100 - 2 * 5 = 90.
    EXPECT_EQ(child.geometry(), QRect(5, 5, 190, 90));
    parent.resize(300, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(child.geometry(), QRect(5, 5, 290, 140));
}

TEST(LayoutHelpers, PinsToASibling) {
    QWidget parent;
    parent.resize(300, 300);
    QWidget sibling(&parent);
    sibling.setGeometry(10, 20, 100, 50);
    QWidget child(&parent);
    pinEdges(&child, &sibling, 2);
    parent.show();
    EXPECT_EQ(child.geometry(), QRect(12, 22, 96, 46));
    sibling.move(40, 40);
    // No events are processed in between, so the child has to follow the sibling's move at once.
    EXPECT_EQ(child.geometry(), QRect(42, 42, 96, 46));
}

TEST(LayoutHelpers, CentredWidgetStaysCentred) {
    QWidget parent;
    parent.resize(200, 100);
    QWidget child(&parent);
    child.resize(20, 10);
    EXPECT_EQ(centerIn(&child, &parent), &child);
    parent.show();
    EXPECT_EQ(child.geometry().center(), parent.rect().center());
    parent.resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(child.geometry().center(), parent.rect().center());
    EXPECT_EQ(child.size(), QSize(20, 10));
}

TEST(LayoutHelpers, PulseRunsThereAndBackAndLeavesScaleAlone) {
    QWidget widget;
    EXPECT_EQ(pulseScale(&widget), 1.0);
    std::vector<double> seen;
    pulse(&widget, 1.0, 1.5, 0.05);
    pulse(&widget, 1.0, 1.3, 0.05); // replaces the first
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The scale is 1.0 before the pulse as well as after it, so the wait also needs a
            // sample above 1.0 before it may end.
            seen.push_back(pulseScale(&widget));
            return seen.back() == 1.0 && *std::max_element(seen.begin(), seen.end()) > 1.0;
        },
        5000));
    const double peak = *std::max_element(seen.begin(), seen.end());
    EXPECT_GT(peak, 1.0);
    // A peak over 1.3 would mean that the first pulse, which goes up to 1.5, was still running.
    EXPECT_LE(peak, 1.3 + 1e-9);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return widget.findChildren<QObject*>(QStringLiteral("layerAnimation")).isEmpty(); }, 5000));
}

} // namespace
