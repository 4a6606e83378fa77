/*
 * Checks the conversion between colours and hex text in both directions, and the scaling of a
 * colour's brightness. Input may have three, six or eight digits, while output has eight with
 * alpha first, so text made by hexString can be read back by colorFromHex.
 */
#include "app/ColorHelpers.h"

#include <gtest/gtest.h>

using namespace nuvra::app;

namespace {

// The input text and the channels expected from it, each 0 to 255; alpha 255 is opaque.
struct HexCase {
    const char* text;
    int red, green, blue, alpha;
};

class ColorFromHex : public testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHex, ReadsChannels) {
    const HexCase& c = GetParam();
    const QColor color = colorFromHex(QString::fromUtf8(c.text));
    EXPECT_EQ(color.red(), c.red) << c.text;
    EXPECT_EQ(color.green(), c.green) << c.text;
    EXPECT_EQ(color.blue(), c.blue) << c.text;
    EXPECT_EQ(color.alpha(), c.alpha) << c.text;
}

// Surrounding spaces and a leading "#" do not count towards the length, but "0x" does. Three
// digits are doubled, so "1a2" reads as 11 AA 22. "12345G" gives 0x012345, that is red 0x01 = 1,
// green 0x23 = 35 and blue 0x45 = 69.
INSTANTIATE_TEST_SUITE_P(
    Texts, ColorFromHex,
    testing::Values(HexCase{"fff", 255, 255, 255, 255}, HexCase{"#FFFFFF", 255, 255, 255, 255},
                    HexCase{"FFFFFFFF", 255, 255, 255, 255}, HexCase{"  #6484CE ", 0x64, 0x84, 0xCE, 255},
                    HexCase{"0xFFFFFF", 255, 255, 255, 0}, // eight characters: AARRGGBB with alpha 0
                    HexCase{"12345G", 1, 35, 69, 255},     // reading stops at G: 0x12345
                    HexCase{"ABCD", 0, 0, 0, 255},         // unexpected length: opaque black
                    HexCase{"", 0, 0, 0, 255}, HexCase{"#", 0, 0, 0, 255},
                    HexCase{"zzzzzz", 0, 0, 0, 255},     // nothing readable is 0
                    HexCase{"80FF0000", 255, 0, 0, 128}, // alpha comes first
                    HexCase{"1a2", 0x11, 0xaa, 0x22, 255}, HexCase{"#00000000", 0, 0, 0, 0},
                    HexCase{"FFFFFFFFF", 0, 0, 0, 255})); // nine characters

struct PrintCase {
    QColor color;
    const char* text;
};

TEST(HexString, PrintsAlphaRedGreenBlueInUppercase) {
    QColor halfBlue(0, 0, 255);
    halfBlue.setAlphaF(0.7f);
    // The last colour is stored as HSV, so its channels must be converted to RGB before printing.
    const PrintCase cases[] = {
        {QColor(255, 0, 0), "FFFF0000"},
        {QColor(0x64, 0x84, 0xCE), "FF6484CE"},
        {QColor(1, 2, 3, 4), "04010203"},
        {halfBlue, "B30000FF"}, // 0.7 * 255 = 178.5 rounds to 179
        {QColor::fromHsv(0, 255, 255), "FFFF0000"},
    };
    for (const PrintCase& c : cases)
        EXPECT_EQ(hexString(c.color), QString::fromLatin1(c.text));
}

TEST(HexString, InvalidColourHasNoText) {
    EXPECT_FALSE(hexString(QColor()).has_value());
}

TEST(HexString, RoundTripsThroughText) {
    for (const char* text : {"FFFF0000", "00000000", "7F123456", "FFFFFFFF"})
        EXPECT_EQ(hexString(colorFromHex(QString::fromLatin1(text))), QString::fromLatin1(text));
}

TEST(ScaledBrightness, KeepsHueSaturationAndAlpha) {
    // Halving the value 0.8 gives 0.4, while a factor of 3 would give 2.4 and stops at 1.0. The
    // tolerance of 0.01 allows for rounding in the conversions between RGB and HSV.
    const QColor base = QColor::fromHsvF(0.5f, 0.6f, 0.8f, 0.9f);
    const QColor darker = scaledBrightness(base, 0.5).toHsv();
    EXPECT_NEAR(darker.hsvHueF(), 0.5, 0.01);
    EXPECT_NEAR(darker.hsvSaturationF(), 0.6, 0.01);
    EXPECT_NEAR(darker.valueF(), 0.4, 0.01);
    EXPECT_NEAR(darker.alphaF(), 0.9, 0.01);
    EXPECT_NEAR(scaledBrightness(base, 3).toHsv().valueF(), 1.0, 1e-6); // clamped
}

} // namespace
