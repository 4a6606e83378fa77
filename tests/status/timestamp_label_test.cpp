#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/SettingsKeys.h"
#include "status/TimestampLabel.h"

#include <gtest/gtest.h>

using nuvra::status::TimestampLabel;

namespace {

const QDateTime kNow(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);

struct TimestampFixture : ::testing::Test {
    void SetUp() override {
        nuvra::platform::UserDefaults::standard().remove(nuvra::platform::SettingsKeys::kDateFormat);
        label.setClock([] { return kNow; });
        label.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        nuvra::platform::UserDefaults::standard().remove(nuvra::platform::SettingsKeys::kDateFormat);
    }
    TimestampLabel label;
};

} // namespace

TEST_F(TimestampFixture, NoDateReadsThreeDots) {
    EXPECT_EQ(label.text(), QStringLiteral("..."));
    label.setDate(kNow);
    label.setDate(std::nullopt);
    EXPECT_EQ(label.text(), QStringLiteral("..."));
}

TEST_F(TimestampFixture, RelativeShowsTheLargestNonZeroUnitOnlyInTheLocalesOwnWords) {
    struct Case {
        qint64 secondsAgo;
        const char* english;
        const char* german;
        const char* russian;
    };
    const Case cases[] = {
        {0, "0s", "0 Sek.", "0 с"},
        {42, "42s", "42 Sek.", "42 с"},
        {59 * 60 + 59, "59m", "59 Min.", "59 мин"},
        {5 * 3600 + 1, "5h", "5 Std.", "5 ч"},
        {26 * 3600, "1d", "1 T", "1 д."},                // one day, not a day and two hours
        {400 * 86400 + 7200, "400d", "400 T", "400 д."}, // days never become weeks or months
        {1234 * 86400, "1,234d", "1.234 T", "1\u00a0234 д."},
        {-300, "in 5m", "in 5 m", "+5 мин"}, // a date in the future
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        label.setLocale(english);
        label.setDate(kNow.addSecs(-c.secondsAgo));
        EXPECT_EQ(label.text(), QString::fromUtf8(c.english));
        label.setLocale(german);
        label.updateText();
        EXPECT_EQ(label.text(), QString::fromUtf8(c.german));
        label.setLocale(russian);
        label.updateText();
        EXPECT_EQ(label.text(), QString::fromUtf8(c.russian));
    }
}

TEST_F(TimestampFixture, AbsoluteIsTheLocalesShortDateAndTimeForAnyOtherSetting) {
    const QDateTime date(QDate(2026, 12, 17), QTime(1, 5), Qt::LocalTime);
    label.setClock([date] { return date.addSecs(9 * 60 + 5); });
    label.setDate(date);
    EXPECT_EQ(label.text(), QStringLiteral("9m")) << "missing setting: relative";

    for (const char* value : {"absolute", "something-else"}) {
        nuvra::platform::UserDefaults::standard().setValue(nuvra::platform::SettingsKeys::kDateFormat,
                                                           QString::fromLatin1(value));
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

    nuvra::platform::UserDefaults::standard().setValue(nuvra::platform::SettingsKeys::kDateFormat,
                                                       QStringLiteral("absolute"));
    EXPECT_EQ(label.text(), QStringLiteral("3h")) << "no change without the notification";
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(TimestampLabel::kFormatChangeNotification));
    EXPECT_NE(label.text(), QStringLiteral("3h"));
    EXPECT_EQ(second.text(), QStringLiteral("17.12.26, 01:05"));
}
