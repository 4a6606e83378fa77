#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsKeys.h"
#include "status/TimestampLabel.h"

#include <gtest/gtest.h>

using nuvra::status::TimestampLabel;

namespace {

const QDateTime kNow(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);

struct TimestampFixture : ::testing::Test {
    void SetUp() override {
        platform::UserDefaults::standard().remove(SettingsKeys::dateFormat);
        label.setClock([] { return kNow; });
        label.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { platform::UserDefaults::standard().remove(SettingsKeys::dateFormat); }
    TimestampLabel label;
};

} // namespace

TEST_F(TimestampFixture, NoDateReadsThreeDots) {
    EXPECT_EQ(label.text(), QStringLiteral("..."));
    label.setDate(kNow);
    label.setDate(std::nullopt);
    EXPECT_EQ(label.text(), QStringLiteral("..."));
}

TEST_F(TimestampFixture, RelativeShowsTheLargestNonZeroUnitOnly) {
    struct Case {
        qint64 secondsAgo;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {0, "0s", "0 Sek."},
        {42, "42s", "42 Sek."},
        {59 * 60 + 59, "59m", "59 Min."},
        {5 * 3600 + 1, "5h", "5 Std."},
        {26 * 3600, "1d", "1 T."},            // one day, not a day and two hours
        {400 * 86400 + 7200, "400d", "400 T."}, // days never become weeks or months
        {1234 * 86400, "1,234d", "1.234 T."},
        {-300, "-5m", "-5 Min."},              // a date in the future
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        label.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        label.setDate(kNow.addSecs(-c.secondsAgo));
        EXPECT_EQ(label.text(), QString::fromUtf8(c.english));
        label.setLocale(QLocale(QLocale::German, QLocale::Germany));
        label.updateText();
        EXPECT_EQ(label.text(), QString::fromUtf8(c.german));
    }
}

TEST_F(TimestampFixture, AbsoluteIsTheLocalesShortDateAndTimeForAnyOtherSetting) {
    const QDateTime date(QDate(2026, 12, 17), QTime(1, 5), Qt::LocalTime);
    label.setClock([date] { return date.addSecs(9 * 60 + 5); });
    label.setDate(date);
    EXPECT_EQ(label.text(), QStringLiteral("9m")) << "missing setting: relative";

    for (const char* value : {"absolute", "something-else"}) {
        platform::UserDefaults::standard().setValue(SettingsKeys::dateFormat, QString::fromLatin1(value));
        label.setLocale(QLocale(QLocale::German, QLocale::Germany));
        label.updateText();
        EXPECT_EQ(label.text(), QStringLiteral("17.12.26, 01:05"));
        label.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        label.updateText();
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        EXPECT_EQ(label.text(), QStringLiteral("12/17/26, ") + us.toString(QTime(1, 5), QLocale::ShortFormat));
    }
}

TEST_F(TimestampFixture, FormatChangeNotificationReformatsEveryLiveLabel) {
    const QDateTime date(QDate(2026, 12, 17), QTime(1, 5), Qt::LocalTime);
    label.setClock([date] { return date; });
    TimestampLabel second;
    second.setClock([date] { return date; });
    second.setLocale(QLocale(QLocale::German, QLocale::Germany));
    label.setDate(date.addSecs(-3 * 3600));
    second.setDate(date);
    EXPECT_EQ(label.text(), QStringLiteral("3h"));

    platform::UserDefaults::standard().setValue(SettingsKeys::dateFormat, QStringLiteral("absolute"));
    EXPECT_EQ(label.text(), QStringLiteral("3h")) << "no change without the notification";
    platform::NotificationCenter::defaultCenter().post(QString(TimestampLabel::formatChangeNotification));
    EXPECT_NE(label.text(), QStringLiteral("3h"));
    EXPECT_EQ(second.text(), QStringLiteral("17.12.26, 01:05"));
}
