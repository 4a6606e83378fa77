// The kit's controls driven as a user drives them (clicks, drags, keys): what each reports and
// when, how screen readers see them, and that they draw in the palette they are given.
#include "support/ActiveAccessibility.h"
#include "support/EventLoopWaits.h"

#include "kit/ProgressIndicator.h"
#include "kit/SegmentedControl.h"
#include "kit/StepSlider.h"
#include "kit/Switch.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

const QColor kTint(0xe0, 0x24, 0x5e);
const QColor kMid(0x80, 0x80, 0x80);

// Fixes the colours the pixel checks look for, so that they do not depend on the desktop's theme.
QPalette testPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Highlight, kTint);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Mid, kMid);
    return palette;
}

// Palette and size are set before the widget is shown, so its first paint already has them. A
// failed wait leaves only this function and the calling test runs on; being a void function also
// lets the assertion serve a constructor, as in SliderHarness.
template <class Widget>
void present(Widget& widget, QSize size) {
    widget.setPalette(testPalette());
    widget.resize(size);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// Each channel may be off by up to 11, which leaves room for rounding and soft edges. The colours
// to tell apart lie much further from each other: kTint and kMid by 96 in red, kMid and white by
// 127 in each channel, kTint and white by 219 in green.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
}

// Draws the widget anew on each call, so a test can read a pixel right after a change without
// waiting for a repaint.
QColor pixel(QWidget& widget, QPointF at) {
    return widget.grab().toImage().pixelColor(at.toPoint());
}

// ---- switch --------------------------------------------------------------------------------------

TEST(SwitchTest, ClickAndSpaceToggleAndReportTheChangeOnce) {
    Switch toggle;
    present(toggle, {60, 40});
    // The spies are never cleared, so the numbers below are running totals: one each after the
    // click, two each after Space, then three toggled against two clicked.
    QSignalSpy toggled(&toggle, &Switch::toggled);
    QSignalSpy clicked(&toggle, &Switch::clicked);

    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(4, 4)); // beside the track still counts
    EXPECT_TRUE(toggle.isChecked());
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled[0][0].toBool());
    EXPECT_EQ(clicked.count(), 1);

    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_EQ(clicked.count(), 2);

    // Set by the program: toggled, as Qt's buttons do, but not clicked; setting the same state
    // says nothing.
    toggle.setChecked(true);
    toggle.setChecked(true);
    EXPECT_EQ(toggled.count(), 3);
    EXPECT_EQ(clicked.count(), 2);

    // Disabled, it ignores the user.
    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    // Still on from setChecked above; a click that got through would have turned it off.
    EXPECT_TRUE(toggle.isChecked());
}

TEST(SwitchTest, TrackTakesHighlightWhenOnAndMidWhenOff) {
    Switch toggle;
    present(toggle, {60, 40});
    // Off, the knob rests at the left and the right end shows bare track; on, it is the other way
    // round. Each probe lies 5 pixels in from the end that is bare in its state.
    const QRectF track = toggle.trackRect();
    // The track's end the knob leaves uncovered.
    const QPointF offEnd(track.right() - 5, track.center().y());
    const QPointF onEnd(track.left() + 5, track.center().y());
    EXPECT_TRUE(near(pixel(toggle, offEnd), kMid)) << pixel(toggle, offEnd).name().toStdString();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    // Nothing waits between the click and this grab, so the knob has to be at its new end by the
    // very next paint.
    EXPECT_TRUE(near(pixel(toggle, onEnd), kTint)) << pixel(toggle, onEnd).name().toStdString();
    // The knob moved to the trailing end.
    EXPECT_TRUE(near(pixel(toggle, {track.right() - track.height() / 2, track.center().y()}), Qt::white));
}

TEST(SwitchTest, ReadsAsACheckBoxWithItsNameAndState) {
    Switch toggle;
    toggle.setAccessibleName(QStringLiteral("Show Columns Label"));
    present(toggle, {60, 40});
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&toggle);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::CheckBox);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Show Columns Label"));
    EXPECT_FALSE(face->state().checked);
    QSignalSpy toggled(&toggle, &Switch::toggled);
    // The screen reader's way of toggling has to go through the same change of state as a click,
    // hence one toggled signal, and the interface fetched before it must read the new state.
    face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_TRUE(face->state().checked);
    EXPECT_EQ(toggled.count(), 1);
}

// ---- segmented control ---------------------------------------------------------------------------

TEST(SegmentedControlTest, ClicksAndArrowsSelectAndSayWhatChanged) {
    SegmentedControl control({QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("Auto")});
    present(control, {300, 32});
    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);
    QSignalSpy activated(&control, &SegmentedControl::activated);
    // Nothing is selected at first, so the first click counts as a change whichever segment it
    // hits.
    EXPECT_EQ(control.currentIndex(), -1);

    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(1).center());
    EXPECT_EQ(control.currentIndex(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 1);
    EXPECT_EQ(activated.count(), 1);

    // The selected one again: chosen, not changed.
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(1).center());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(activated.count(), 2);

    // A press on one segment let go on another chooses nothing.
    QTest::mousePress(&control, Qt::LeftButton, {}, control.segmentRect(0).center());
    QTest::mouseRelease(&control, Qt::LeftButton, {}, control.segmentRect(2).center());
    // Segment 1 is neither the one pressed nor the one released on, so choosing either by mistake
    // would show here.
    EXPECT_EQ(control.currentIndex(), 1);

    // Arrows step, and stop at the ends.
    QTest::keyClick(&control, Qt::Key_Right);
    QTest::keyClick(&control, Qt::Key_Right);
    // The first Right goes from 1 to 2; the second finds no further segment and neither wraps
    // round nor reports a change, so the count rises only from 1 to 2.
    EXPECT_EQ(control.currentIndex(), 2);
    EXPECT_EQ(changed.count(), 2);
    QTest::keyClick(&control, Qt::Key_Left);
    EXPECT_EQ(control.currentIndex(), 1);

    // Set by the program: changed, not activated.
    const int choices = int(activated.count());
    control.setCurrentIndex(0);
    EXPECT_EQ(changed.last()[0].toInt(), 0);
    EXPECT_EQ(activated.count(), choices);
}

TEST(SegmentedControlTest, SelectedSegmentIsFilledWithHighlightAndWidthsCanFollowTitles) {
    SegmentedControl control({QStringLiteral("Tweets"), QStringLiteral("Tweets & Replies"), QStringLiteral("Media")});
    present(control, {360, 32});
    control.setCurrentIndex(2);
    const QRect media = control.segmentRect(2);
    // Probes near a segment's corner, to read its fill rather than the letters of its title.
    EXPECT_TRUE(near(pixel(control, QPointF(media.left() + 6, media.top() + 6)), kTint));
    EXPECT_TRUE(near(pixel(control, QPointF(control.segmentRect(0).left() + 6, 6)), Qt::white));
    // Equal although the titles differ in length; only the setting below gives the longer title
    // the wider segment.
    EXPECT_EQ(control.segmentRect(0).width(), control.segmentRect(1).width());

    control.setSegmentWidthsFollowContent(true);
    EXPECT_GT(control.segmentRect(1).width(), control.segmentRect(0).width());
    // Finding a segment from a point has to use the new widths too, or clicks would land on a
    // neighbour.
    EXPECT_EQ(control.segmentAt(control.segmentRect(1).center()), 1);
}

// With a screen reader on, as Qt's accessibility is from here to the end of the program.
TEST(SegmentedControlTest, ReadsAsTabsWithTheSelectedOneMarked) {
    nuvra::testsupport::activateAccessibility();
    SegmentedControl control({QStringLiteral("Light"), QStringLiteral("Dark")});
    control.setAccessibleName(QStringLiteral("Theme"));
    present(control, {200, 32});
    control.setCurrentIndex(1);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&control);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::PageTabList);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Theme"));
    // Has to hold before the children are used: there is one per segment, in the same order.
    ASSERT_EQ(face->childCount(), 2);
    EXPECT_EQ(face->child(0)->text(QAccessible::Name), QStringLiteral("Light"));
    EXPECT_FALSE(face->child(0)->state().selected);
    EXPECT_TRUE(face->child(1)->state().selected);
    QSignalSpy activated(&control, &SegmentedControl::activated);
    // A press through accessibility counts as the user's choice, so it reports activated, which
    // setCurrentIndex does not.
    face->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(control.currentIndex(), 0);
    EXPECT_EQ(activated.count(), 1);
}

// ---- step slider ---------------------------------------------------------------------------------

// The text size slider: −4 to 6, ten steps.
struct SliderHarness {
    // Declared before the spies, which take its address while they are being constructed.
    StepSlider slider;
    QSignalSpy changed{&slider, &StepSlider::valueChanged};
    QSignalSpy selected{&slider, &StepSlider::valueSelected};
    SliderHarness(int minimum, int maximum, int value, int step = 1) {
        // Range and step go in before the value, so that the start value meets the scale of the
        // case and not the slider's defaults.
        slider.setRange(minimum, maximum);
        slider.setSingleStep(step);
        slider.setValue(value);
        present(slider, {300, 44});
        // Drops the changes caused by the setup. The other spy is left as it is: setting a value
        // must not select, and if it did the tests' counts would show it.
        changed.clear();
    }
    // Asks the slider where a value lies, so that tests carry no pixel positions of their own.
    QPoint at(int value) const { return slider.positionOf(value).toPoint(); }
};

TEST(StepSliderTest, TenStepsShowElevenDots) {
    SliderHarness h(-4, 6, 6);
    EXPECT_EQ(h.slider.stepCount(), 10);
    // Across the line just above it: the dots (the thumb at the last one covers that one).
    const QImage image = h.slider.grab().toImage();
    // At a height of 44 the centre is 22. Half a dot up from there is the dot's top edge, and 2
    // pixels back down lies inside the dots while still clear of the line that joins them.
    const int y = int(h.slider.height() / 2.0 - StepSlider::kStepDotSize / 2 + 2);
    int dots = 0;
    bool inDot = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool tinted = near(image.pixelColor(x, y), kTint);
        if (tinted && !inDot)
            ++dots;
        // Remembers the pixel before, so a dot several pixels wide is counted once, at its first
        // tinted pixel.
        inDot = tinted;
    }
    EXPECT_EQ(dots, 10);
    // Sends the thumb to the left end, where the scan below passes it by starting at 40.
    h.slider.setValue(-4);
    h.slider.setShowsStepDots(false);
    const QImage plain = h.slider.grab().toImage();
    for (int x = 40; x < plain.width(); ++x)
        ASSERT_FALSE(near(plain.pixelColor(x, y), kTint)) << "a dot at " << x;
}

TEST(StepSliderTest, DragLandsOnWholeStepsAndIsSelectedOnceOnRelease) {
    SliderHarness h(-4, 6, 0);
    QTest::mousePress(&h.slider, Qt::LeftButton, {}, h.at(0));
    EXPECT_EQ(h.slider.value(), 0);
    EXPECT_EQ(h.changed.count(), 0);
    // Between 2 and 3, nearer 3: the thumb shows 3.
    const QPoint between = (h.at(2) * 3 + h.at(3) * 7) / 10;
    QTest::mouseMove(&h.slider, h.at(1));
    QTest::mouseMove(&h.slider, between);
    EXPECT_EQ(h.slider.value(), 3);
    EXPECT_EQ(h.selected.count(), 0);
    // Past the end: the maximum.
    QTest::mouseMove(&h.slider, QPoint(h.slider.width() + 40, h.at(0).y()));
    EXPECT_EQ(h.slider.value(), 6);
    QTest::mouseMove(&h.slider, h.at(4));
    QTest::mouseRelease(&h.slider, Qt::LeftButton, {}, h.at(4));
    EXPECT_EQ(h.slider.value(), 4);
    std::vector<int> values;
    for (const auto& change : h.changed)
        values.push_back(change[0].toInt());
    // Pressing at 0 and releasing at 4 add nothing, as the value is already there. The jump from 1
    // to 3 is one change, without a 2 in between.
    EXPECT_EQ(values, (std::vector<int>{1, 3, 6, 4}));
    ASSERT_EQ(h.selected.count(), 1);
    EXPECT_EQ(h.selected[0][0].toInt(), 4);

    // A press on the track jumps there.
    QTest::mouseClick(&h.slider, Qt::LeftButton, {}, h.at(-3));
    EXPECT_EQ(h.slider.value(), -3);
    // Press and release on one spot make one more selection, the same as a whole drag.
    EXPECT_EQ(h.selected.count(), 2);
}

TEST(StepSliderTest, KeysMoveAStepAndSelectTheSetterOnlyChanges) {
    struct Case {
        int minimum, maximum, step, start;
        Qt::Key key;
        int expected;
    };
    // The PageDown row shows that this key moves a single step of 30 too, from 450 to 420. The
    // last row starts at the maximum and has nowhere to go.
    const Case cases[] = {
        {-4, 8, 1, 0, Qt::Key_Right, 1},
        {-4, 8, 1, 0, Qt::Key_Left, -1},
        {-4, 8, 1, 0, Qt::Key_Up, 1},
        {-4, 8, 1, 0, Qt::Key_End, 8},
        {-4, 8, 1, 0, Qt::Key_Home, -4},
        {300, 600, 30, 300, Qt::Key_Right, 330},
        {300, 600, 30, 450, Qt::Key_PageDown, 420},
        {300, 600, 30, 600, Qt::Key_Right, 600},
    };
    for (const Case& c : cases) {
        // A new slider for each row, so that both counts start at zero.
        SliderHarness h(c.minimum, c.maximum, c.start, c.step);
        QTest::keyClick(&h.slider, c.key);
        EXPECT_EQ(h.slider.value(), c.expected) << c.minimum << ".." << c.maximum << " from " << c.start;
        // A key that moves nothing must report nothing: Right at 600 of 600 expects 0 from both
        // spies.
        const int moved = c.expected != c.start ? 1 : 0;
        EXPECT_EQ(h.changed.count(), moved);
        EXPECT_EQ(h.selected.count(), moved);
    }
    SliderHarness h(-4, 8, 0);
    h.slider.setValue(5);
    EXPECT_EQ(h.changed.count(), 1);
    EXPECT_EQ(h.selected.count(), 0);
}

TEST(StepSliderTest, ColumnSizeDragStoresMultiplesOfThirty) {
    SliderHarness h(300, 600, 300, 30);
    QTest::mousePress(&h.slider, Qt::LeftButton, {}, h.at(300));
    // Ten steps share less than 300 pixels or so, and moves of 7 are short enough to stop at each
    // of them. The loop can end a few pixels short of the last position, which the release then
    // reaches.
    for (int x = h.at(300).x(); x <= h.at(600).x(); x += 7)
        QTest::mouseMove(&h.slider, QPoint(x, h.at(300).y()));
    QTest::mouseRelease(&h.slider, Qt::LeftButton, {}, h.at(600));
    // (600 - 300) / 30 = 10, so each stop after the first is reported once, with no repeats while
    // the pointer is still nearest the same one.
    ASSERT_EQ(h.changed.count(), 10);
    for (const auto& change : h.changed)
        EXPECT_EQ(change[0].toInt() % 30, 0);
    EXPECT_EQ(h.slider.value(), 600);
}

TEST(StepSliderTest, ReadsAsASliderWithItsValue) {
    SliderHarness h(-4, 8, 2);
    h.slider.setAccessibleName(QStringLiteral("Text Size"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&h.slider);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::Slider);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Text Size"));
    QAccessibleValueInterface* value = face->valueInterface();
    ASSERT_TRUE(value);
    // Value and limits are read in the slider's own units, not as a count of steps from its start.
    EXPECT_EQ(value->currentValue().toInt(), 2);
    EXPECT_EQ(value->minimumValue().toInt(), -4);
    EXPECT_EQ(value->maximumValue().toInt(), 8);
    value->setCurrentValue(3);
    EXPECT_EQ(h.slider.value(), 3);
}

// ---- progress indicator --------------------------------------------------------------------------

TEST(ProgressIndicatorTest, FractionIsClampedDrawnAndRead) {
    ProgressIndicator ring;
    present(ring, {40, 40});
    ring.setProgress(0.25);
    // A quarter: the ring's right side is done, its left side not.
    const int r = 20 - 2;
    // Radius 18 from the centre at 20 lies 2 pixels inside the edge, on the ring itself. The first
    // probe is 45 degrees clockwise from the top, about (33, 7), in the middle of the finished
    // quarter; the second is straight across from it, about (7, 33).
    EXPECT_TRUE(near(pixel(ring, {20.0 + r * std::sin(M_PI / 4), 20.0 - r * std::cos(M_PI / 4)}), kTint));
    EXPECT_TRUE(near(pixel(ring, {20.0 - r * std::sin(M_PI / 4), 20.0 + r * std::cos(M_PI / 4)}), kMid));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&ring);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::ProgressBar);
    // Read out as a whole percentage, while progress() stays a fraction from 0 to 1.
    EXPECT_EQ(face->valueInterface()->currentValue().toInt(), 25);
    ring.setProgress(1.5);
    EXPECT_EQ(ring.progress(), 1.0);
    EXPECT_EQ(face->valueInterface()->currentValue().toInt(), 100);
    // Not a number compares false with any limit, so clamping by comparison alone need not catch
    // it; it has to come out as 0.
    ring.setProgress(std::nan(""));
    EXPECT_EQ(ring.progress(), 0.0);

    ProgressIndicator bar(ProgressIndicator::Style::Bar);
    present(bar, {200, 8});
    bar.setProgress(0.5);
    // Half of 200 is 100, so 60 lies in the finished part and 150 in the rest, both well away from
    // the boundary.
    EXPECT_TRUE(near(pixel(bar, {60, 4}), kTint));
    EXPECT_TRUE(near(pixel(bar, {150, 4}), kMid));
}

} // namespace
