/*
 * Checks the typed settings accessors against a store in a temporary file: first with nothing
 * stored, then with a value under each key, then with values of the wrong kind or out of range.
 * Each test builds its own store and passes it to the accessors, so neither test sees the other's
 * values. Values are written by key text and read through accessors, and the setters are checked
 * the other way round, which ties both sides to the same key texts.
 */
#include "platform/Settings.h"
#include "platform/LogSink.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nuvra::platform;

namespace {

// The accessors read and write the key texts that settings files of earlier versions hold, and
// fall back to the built-in values when a key is missing or holds another kind.
TEST(SettingsAccessors, ReadTheStoredKeysAndFallBack) {
    // Declared before the store so that the folder is removed only after the store is gone.
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));

    EXPECT_TRUE(settings::roundAvatar(defaults));
    EXPECT_EQ(settings::dateFormat(defaults), QStringLiteral("relative"));
    EXPECT_TRUE(settings::syncReadingPosition(defaults));
    EXPECT_TRUE(settings::fullsizeMedia(defaults));
    EXPECT_EQ(settings::selectedThemeStyle(defaults), 0);
    EXPECT_FALSE(settings::useSystemTintMode(defaults));
    EXPECT_EQ(settings::tintColorText(defaults), std::nullopt);
    EXPECT_EQ(settings::textSize(defaults), 0);
    EXPECT_EQ(settings::currentAccount(defaults), std::nullopt);
    EXPECT_EQ(settings::lastDataTrim(defaults), 0.0);

    // Values read both before and after this differ from their built-in ones, so an accessor that
    // ignored its key and fell back would fail below.
    const QVariantMap stored{
        {QStringLiteral("roundAvatar"), false},
        {QStringLiteral("dateFormat"), QStringLiteral("absolute")},
        {QStringLiteral("syncReadingPosition"), false},
        {QStringLiteral("fullsizeMedia"), false},
        {QStringLiteral("selectedThemeStyle"), 1},
        {QStringLiteral("useSystemTintMode"), true},
        {QStringLiteral("tintColor"), QStringLiteral("FF336699")},
        {QStringLiteral("mutedTintColor"), QStringLiteral("FF999999")},
        {QStringLiteral("textSize"), 3},
        {QStringLiteral("currentAccount"), QStringLiteral("42")},
        {QStringLiteral("lastDataTrim"), 1700000000.5},
    };
    for (auto it = stored.begin(); it != stored.end(); ++it)
        ASSERT_TRUE(defaults.setValue(it.key(), it.value())) << it.key().toStdString();

    EXPECT_FALSE(settings::roundAvatar(defaults));
    EXPECT_EQ(settings::dateFormat(defaults), QStringLiteral("absolute"));
    EXPECT_FALSE(settings::syncReadingPosition(defaults));
    EXPECT_FALSE(settings::fullsizeMedia(defaults));
    EXPECT_EQ(settings::selectedThemeStyle(defaults), 1);
    EXPECT_TRUE(settings::useSystemTintMode(defaults));
    EXPECT_EQ(settings::tintColorText(defaults), QStringLiteral("FF336699"));
    EXPECT_EQ(settings::mutedTintColorText(defaults), QStringLiteral("FF999999"));
    EXPECT_EQ(settings::textSize(defaults), 3);
    EXPECT_EQ(settings::currentAccount(defaults), QStringLiteral("42"));
    EXPECT_EQ(settings::lastDataTrim(defaults), 1700000000.5);

    // Read back by key text, not through the getters, so a getter and setter sharing a wrong key
    // could not pass.
    settings::setTextSize(-2, defaults);
    settings::setSelectedThemeStyle(0, defaults);
    settings::setUseSystemTintMode(false, defaults);
    // Setting no value removes the key instead of storing 0, though the getter reads 0.0 when the
    // key is missing.
    settings::setLastDataTrim(std::nullopt, defaults);
    EXPECT_EQ(defaults.integerValue(QStringLiteral("textSize")), -2);
    EXPECT_EQ(defaults.integerValue(QStringLiteral("selectedThemeStyle")), 0);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("useSystemTintMode")), false);
    EXPECT_FALSE(defaults.contains(QStringLiteral("lastDataTrim")));

    // A value of another kind reads as the built-in one.
    ASSERT_TRUE(defaults.setValue(QStringLiteral("roundAvatar"), QStringLiteral("no")));
    // The text is not turned into a bool: "no" gives true, the built-in value, not false.
    EXPECT_TRUE(settings::roundAvatar(defaults));
}

} // namespace

// A hand-written settings file may hold any number: each is read within its range, and the first
// read of a key out of range is logged once.
TEST(SettingsAccessors, NumbersOutOfRangeReadAsTheNearestAndAreLoggedOnce) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    struct Case {
        QVariant stored;
        int read;
    };
    LogCapture log;
    // 1e308 fits no int, so it must be limited before it is converted. 7.6 rounds to 8 rather than
    // being cut to 7, and -3 shows that a negative size within the range is kept.
    for (const Case& c : {Case{1e308, settings::kLargestTextSize}, Case{-5000, settings::kSmallestTextSize},
                          Case{7.6, 8}, Case{-3, -3}}) {
        ASSERT_TRUE(defaults.setValue(QStringLiteral("textSize"), c.stored));
        EXPECT_EQ(settings::textSize(defaults), c.read) << c.stored.toString().toStdString();
        // The second read must give the same number without logging again.
        EXPECT_EQ(settings::textSize(defaults), c.read);
    }
    int lines = 0;
    for (const LogRecord& record : log.records())
        lines += record.message.contains(QLatin1String("textSize"));
    // Both 1e308 and -5000 are out of range and each is read twice, yet one line is expected: the
    // key is logged once, not each bad value.
    EXPECT_EQ(lines, 1);
}
