/*
 * Checks the text of a date label, both as an age and as an absolute date, and the function that
 * words the ages. The fixture's tests replace the label's clock and locale, so results depend
 * neither on the time of the run nor on the system language. The date format lives in the
 * process-wide user defaults, which the fixture clears around each test. A label formats its text
 * when its date is set, when updateText() is called or when the format notification is posted;
 * writing the setting alone changes nothing.
 */
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/SettingsKeys.h"
#include "status/DateTexts.h"
#include "status/TimestampLabel.h"

#include <gtest/gtest.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <vector>

using nuvra::status::TimestampLabel;

namespace {

// A fixed moment makes ages exact: a date set to kNow minus 42 seconds reads "42s" however slowly
// the test runs.
const QDateTime kNow(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);

// The format key is removed before the test, so that the label starts out relative, and again
// afterwards, so that a test which set "absolute" does not affect later ones in the process.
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
    // Sets a date first, so the second check shows that clearing it brings the dots back instead
    // of leaving the old age.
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
    // Smaller units are cut off, not rounded: 59 min 59 s stays "59m", and 5 h 1 s is "5h". The
    // strings also pin each language's digit grouping and its form for future dates.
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
        // Setting the date formats the text at once, in the locale set just before. The German and
        // Russian checks keep the same date, so they call updateText() after changing the locale.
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

// An age reads as ICU's narrow measure of its unit in the locale, whether the locale's formatters
// were made ahead on a worker (as a start makes the system locale's) or on first use.
TEST(RelativeDateText, AgesReadAsTheLocalesNarrowMeasureWhereverTheirFormattersWereMade) {
    const QLocale madeAhead[] = {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Japanese, QLocale::Japan),
                                 QLocale(QLocale::Arabic, QLocale::Egypt)};
    for (const QLocale& locale : madeAhead)
        nuvra::status::prepareRelativeDateTexts(locale);
    const QLocale madeOnUse[] = {QLocale(QLocale::Hindi, QLocale::India), QLocale(QLocale::Polish, QLocale::Poland)};
    // Counts below the next unit up; days never become weeks.
    struct Unit {
        qint64 seconds;
        // Points to one of ICU's static getters, which returns the unit by value; it is called
        // anew for each measure below.
        icu::MeasureUnit (*unit)();
        std::vector<qint64> counts;
    };
    // Hours stop at 23 and the smaller units at 59, because one more would be worded in the next
    // unit up. Counts such as 1, 2, 5 and 21 fall into different plural forms in languages like
    // Polish, and the large day counts bring in digit grouping.
    const Unit units[] = {{86400, &icu::MeasureUnit::getDay, {1, 2, 5, 21, 400, 1234, 100000}},
                          {3600, &icu::MeasureUnit::getHour, {1, 2, 5, 11, 23}},
                          {60, &icu::MeasureUnit::getMinute, {1, 2, 5, 21, 59}},
                          {1, &icu::MeasureUnit::getSecond, {0, 1, 2, 5, 21, 59}}};
    std::vector<QLocale> locales(std::begin(madeAhead), std::end(madeAhead));
    locales.insert(locales.end(), std::begin(madeOnUse), std::end(madeOnUse));
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.bcp47Name().toStdString());
        // ICU calls do nothing once the status holds a failure, so one check after both the locale
        // and the formatter are made covers the two.
        UErrorCode status = U_ZERO_ERROR;
        const icu::MeasureFormat measures(
            icu::Locale::forLanguageTag(locale.bcp47Name().toLatin1().constData(), status), UMEASFMT_WIDTH_NARROW,
            status);
        ASSERT_TRUE(U_SUCCESS(status));
        for (const Unit& unit : units)
            for (const qint64 count : unit.counts) {
                icu::UnicodeString expected;
                icu::FieldPosition position;
                // The Measure takes ownership of the unit made with new and deletes it. The
                // int64_t cast selects one Formattable constructor even where qint64 is a
                // different type of the same size.
                const icu::Measure measure(icu::Formattable(int64_t(count)), new icu::MeasureUnit(unit.unit()), status);
                measures.formatMeasures(&measure, 1, expected, position, status);
                ASSERT_TRUE(U_SUCCESS(status));
                // ICU strings are UTF-16 like QString, but the buffer need not end in a null, so
                // the length is passed along.
                EXPECT_EQ(nuvra::status::relativeDateText(count * unit.seconds, locale),
                          QString(reinterpret_cast<const QChar*>(expected.getBuffer()), expected.length()))
                    << count << " of " << unit.seconds << " s";
            }
    }
}

TEST_F(TimestampFixture, AbsoluteIsTheLocalesShortDateAndTimeForAnyOtherSetting) {
    const QDateTime date(QDate(2026, 12, 17), QTime(1, 5), Qt::LocalTime);
    // The clock stands 545 seconds after the date, which is nine whole minutes.
    label.setClock([date] { return date.addSecs(9 * 60 + 5); });
    label.setDate(date);
    EXPECT_EQ(label.text(), QStringLiteral("9m")) << "missing setting: relative";

    // An unknown value behaves like "absolute"; a relative label needs the setting to be missing
    // or to hold something other than these two.
    for (const char* value : {"absolute", "something-else"}) {
        nuvra::platform::UserDefaults::standard().setValue(nuvra::platform::SettingsKeys::kDateFormat,
                                                           QString::fromLatin1(value));
        label.setLocale(QLocale(QLocale::German, QLocale::Germany));
        label.updateText();
        EXPECT_EQ(label.text(), QStringLiteral("17.12.26, 01:05"));
        label.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        label.updateText();
        // The time part is taken from Qt's locale data, so the test does not fix which space
        // stands before AM or PM.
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
    // The labels are checked right after this without running the event loop, so the notification
    // must reach them before post() returns.
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(TimestampLabel::kFormatChangeNotification));
    EXPECT_NE(label.text(), QStringLiteral("3h"));
    EXPECT_EQ(second.text(), QStringLiteral("17.12.26, 01:05"));
}
