// The setting rows driven by real input, the contrast rule on colour pairs with published ratios,
// and the colour wheel's dots and picks.
#include "kit/SegmentedControl.h"
#include "kit/StepSlider.h"
#include "kit/Switch.h"
#include "settings_screens/ColorWheel.h"
#include "app/ReadableColor.h"
#include "kit/FormControlRows.h"
#include "support/EventLoopWaits.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace nuvra::settings_screens;
namespace kit = nuvra::kit;

namespace {

template <class Widget>
void showAt(Widget& widget, int width, int height) {
    widget.resize(width, height);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

TEST(SettingCellsTest, EachRowReportsTheUsersChangeOnceWithItsNewValue) {
    std::vector<bool> switched;
    kit::FormSwitchRow switchRow(QStringLiteral("Use round avatars"), true, [&](bool on) { switched.push_back(on); });
    showAt(switchRow, 400, 44);
    EXPECT_TRUE(switchRow.toggle()->isChecked());
    QTest::mouseClick(switchRow.toggle(), Qt::LeftButton);
    QTest::mouseClick(switchRow.toggle(), Qt::LeftButton);
    switchRow.toggle()->setChecked(false); // a change by code is not the user's
    EXPECT_EQ(switched, (std::vector<bool>{false, true}));

    std::vector<int> chosen;
    kit::FormSegmentedRow segmented({QStringLiteral("Light"), QStringLiteral("Dark")}, 0,
                                    [&](int index) { chosen.push_back(index); });
    showAt(segmented, 400, 44);
    kit::SegmentedControl* control = segmented.control();
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(1).center());
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(0).center());
    EXPECT_EQ(chosen, (std::vector<int>{1, 0}));
}

TEST(SettingCellsTest, TheSliderHasAStepPerWholeNumberAndReportsOnceWhenLetGo) {
    std::vector<int> reported;
    kit::FormSliderRow row(0, -4, 6, [&](int value) { reported.push_back(value); });
    showAt(row, 420, 52);
    kit::StepSlider* slider = row.slider();
    EXPECT_EQ(slider->stepCount(), 10) << "ten steps, eleven dots";
    // A drag from the thumb to between the dots of 2 and 3 (nearer 3) and beyond: the thumb only
    // lands on whole numbers, and the choice comes once, on release.
    const QPoint start = slider->positionOf(0).toPoint();
    const QPointF two = slider->positionOf(2);
    const QPointF three = slider->positionOf(3);
    const QPoint between((two.x() + 2 * three.x()) / 3, start.y());
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    QTest::mouseMove(slider, between);
    EXPECT_EQ(slider->value(), 3);
    EXPECT_TRUE(reported.empty());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, between);
    EXPECT_EQ(reported, (std::vector<int>{3}));
}

// White or darkened text on a surface: pairs with published WCAG 2.0 ratios.
TEST(ContrastColorTest, RatiosAndTheTextColourForASurface) {
    struct Pair {
        QColor a, b;
        double ratio;
    };
    const Pair pairs[] = {
        {Qt::black, Qt::white, 21.0},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {QColor(0x00, 0x00, 0xff), Qt::white, 8.59},
        {QColor(0xff, 0x00, 0x00), Qt::white, 4.00},
        {QColor(0xff, 0xff, 0x00), Qt::black, 19.56},
        {Qt::white, Qt::white, 1.0},
    };
    for (const Pair& pair : pairs)
        EXPECT_NEAR(nuvra::app::contrastRatio(pair.a, pair.b), pair.ratio, 0.01) << pair.a.name().toStdString();

    // Dark surfaces keep white text; bright ones get white darkened until the ratio reaches 3.5.
    for (const QColor surface : {QColor(0x00, 0x00, 0x80), QColor(0x1d, 0x4e, 0x89), QColor(Qt::black)})
        EXPECT_EQ(nuvra::app::readableTextOn(surface, nuvra::app::kSymbolContrast), QColor(Qt::white))
            << surface.name().toStdString();
    for (const QColor surface : {QColor(Qt::yellow), QColor(0x7f, 0xff, 0xd4), QColor(Qt::white)}) {
        const QColor text = nuvra::app::readableTextOn(surface, nuvra::app::kSymbolContrast);
        EXPECT_NE(text, QColor(Qt::white));
        EXPECT_GE(nuvra::app::contrastRatio(text, surface), 3.5) << surface.name().toStdString();
        // One step less dark would not have been enough.
        const QColor lighter =
            QColor::fromHsvF(text.hsvHueF(), text.hsvSaturationF(), std::min(1.0f, text.valueF() / 0.75f));
        EXPECT_LT(nuvra::app::contrastRatio(lighter, surface), 3.5) << surface.name().toStdString();
        EXPECT_EQ(text.hsvSaturation(), 0) << "grey: white keeps its hue and saturation";
    }
}

TEST(ColorWheelTest, DotsFollowTheRingsHueAndSaturation) {
    const QSizeF size(320, 304); // R = 152 - 12 = 140
    const std::vector<ColorWheelDot> dots = colorWheelDots(size);
    ASSERT_FALSE(dots.empty());
    const QPointF centre(160, 152);
    const auto distance = [&](const ColorWheelDot& dot) {
        return std::hypot(dot.center.x() - centre.x(), dot.center.y() - centre.y());
    };
    // The outer ring: dots of radius 6 whose centres lie 128 from the centre, fully saturated.
    const ColorWheelDot& first = dots.front();
    EXPECT_DOUBLE_EQ(first.radius, 6);
    EXPECT_NEAR(distance(first), 128, 1e-9);
    EXPECT_DOUBLE_EQ(first.saturation, 1.0);
    struct Expected {
        size_t index;
        double hue, saturation;
    };
    // Its first dot is hue 0 twisted by 40 degrees; the ring's last dot closes the circle (hue 1).
    size_t outer = 0;
    while (outer < dots.size() && dots[outer].saturation == 1.0)
        ++outer;
    const Expected table[] = {{0, 0.0, 1.0}, {outer - 1, 1.0, 1.0}};
    for (const Expected& e : table) {
        EXPECT_NEAR(dots[e.index].hue, e.hue, 1e-9);
        EXPECT_NEAR(dots[e.index].saturation, e.saturation, 1e-9);
    }
    const double twist = 40.0 / 180 * std::numbers::pi;
    EXPECT_NEAR(first.center.x(), centre.x() + std::cos(twist) * 128, 1e-9);
    EXPECT_NEAR(first.center.y(), centre.y() - std::sin(twist) * 128, 1e-9);
    // Inner rings: less saturated, smaller dots (never under 1), and none inside the empty centre.
    double lastSaturation = 1.0;
    for (const ColorWheelDot& dot : dots) {
        EXPECT_LE(dot.saturation, lastSaturation + 1e-12);
        lastSaturation = dot.saturation;
        EXPECT_GE(dot.radius, 1.0);
        EXPECT_NEAR(dot.radius, std::max(6 * dot.saturation, 1.0), 1e-9);
        EXPECT_GT(distance(dot), 4.0);
    }
}

TEST(ColorWheelTest, AClickPicksTheColourUnderIt) {
    const QSizeF size(304, 304); // centre (152, 152), R = 140
    struct Case {
        QPointF point;
        std::optional<double> hue, saturation;
    };
    const double rimRight = (2 * std::numbers::pi - 40.0 / 180 * std::numbers::pi) / (2 * std::numbers::pi);
    const Case cases[] = {
        {{152, 152}, 1.0, 0.0},                  // the centre: grey of the brightness
        {{292, 152}, rimRight, 1.0},             // the rim, right of the centre: 0.889
        {{152, 12}, rimRight + 0.25 - 1.0, 1.0}, // the rim, above: a quarter turn on
        {{222, 152}, 1.0 - 20.0 / 360, 0.5},     // half way right: half the twist
        {{152 + 141.4, 152}, std::nullopt, {}},  // 1.01 R: outside
    };
    for (const Case& c : cases) {
        const auto pick = colorWheelPick(c.point, size, 0.9);
        ASSERT_EQ(pick.has_value(), c.hue.has_value()) << c.point.x();
        if (!pick)
            continue;
        EXPECT_NEAR(pick->hue, *c.hue, 1e-6);
        EXPECT_NEAR(pick->saturation, *c.saturation, 1e-6);
        EXPECT_DOUBLE_EQ(pick->brightness, 0.9);
    }

    // The widget hands the colour under a real click to its delegate.
    struct Recorder : ColorWheelDelegate {
        std::vector<QColor> colors;
        void didSelectColor(const QColor& color) override { colors.push_back(color); }
    } recorder;
    ColorWheel wheel;
    wheel.setBrightness(0.9);
    wheel.setDelegate(&recorder);
    showAt(wheel, 304, 304);
    QTest::mouseClick(&wheel, Qt::LeftButton, {}, QPoint(292, 152));
    QTest::mouseClick(&wheel, Qt::LeftButton, {}, QPoint(2, 2)); // a corner: outside the wheel
    ASSERT_EQ(recorder.colors.size(), 1u);
    EXPECT_NEAR(recorder.colors[0].hsvHueF(), rimRight, 0.01);
    EXPECT_NEAR(recorder.colors[0].hsvSaturationF(), 1.0, 0.01);
    EXPECT_NEAR(recorder.colors[0].valueF(), 0.9, 0.01);
}

} // namespace
