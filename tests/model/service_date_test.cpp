/*
 * Checks how the shared date formatter reads the service's timestamps. A table pairs texts with
 * the UTC time they must give, or with no date where they must be refused, and a second test calls
 * the same formatter from several threads at once.
 */
#include "model/TwitterDateFormatter.h"

#include <gtest/gtest.h>

#include <future>

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

TEST(ServiceDate, ReadsTheServiceFormatAtTheOffsetItStates) {
    struct Case {
        const char* text;
        std::optional<QDateTime> date;
    };
    // The stated offset is subtracted to get UTC: 13:08:45 at -0530 becomes 18:38:45, and midnight
    // on 1 January 2022 at +0100 falls on 31 December 2021.
    const Case cases[] = {
        {"Wed Aug 27 13:08:45 +0000 2008", utc(2008, 8, 27, 13, 8, 45)},
        {"Wed Aug 27 13:08:45 +0200 2008", utc(2008, 8, 27, 11, 8, 45)},
        {"Wed Aug 27 13:08:45 -0530 2008", utc(2008, 8, 27, 18, 38, 45)},
        {"Sat Jan 1 00:00:00 +0100 2022", utc(2021, 12, 31, 23, 0, 0)},
        {"Tue Feb 29 23:59:59 +0000 2000", utc(2000, 2, 29, 23, 59, 59)},
        {"wed aug 27 13:08:45 +0000 2008", utc(2008, 8, 27, 13, 8, 45)},
        {"2008-08-27T13:08:45Z", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
        {"Wed Aug 27 13:08:45 2008", std::nullopt},
        {"Wed Aug 27 13:08:45 +0000 2008 extra", std::nullopt},
        {"Wed Foo 27 13:08:45 +0000 2008", std::nullopt},
        {"Xyz Aug 27 13:08:45 +0000 2008", std::nullopt},
        {"Wed Feb 30 13:08:45 +0000 2008", std::nullopt},
        {"Wed Aug 27 24:08:45 +0000 2008", std::nullopt},
        {"Wed Aug 27 13:60:45 +0000 2008", std::nullopt},
        {"Wed Aug 27 13:08:45 +2400 2008", std::nullopt},
        {"Wed Aug 27 13:08:45 0000 2008", std::nullopt},
        {"Wed Aug 27 13:08 +0000 2008", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> date = nuvra::model::twitterDateFormatter().date(QString::fromLatin1(c.text));
        EXPECT_EQ(date.has_value(), c.date.has_value()) << c.text;
        if (date && c.date) {
            EXPECT_EQ(*date, *c.date) << c.text;
            // Two QDateTime values are equal when they name the same instant, whatever their time
            // zones, so the UTC form needs a check of its own.
            EXPECT_EQ(date->timeSpec(), Qt::UTC) << c.text;
        }
    }
}

TEST(ServiceDate, OneFormatterServesManyThreadsAtOnce) {
    std::vector<std::future<std::optional<QDateTime>>> results;
    for (int i = 0; i < 8; ++i) {
        // The async policy forces a thread for each call. The default policy could put the work
        // off until get() and run it one after another.
        results.push_back(std::async(std::launch::async, [] {
            return nuvra::model::twitterDateFormatter().date(QStringLiteral("Mon Mar 04 10:00:00 +0000 2019"));
        }));
    }
    for (auto& result : results)
        EXPECT_EQ(result.get(), utc(2019, 3, 4, 10, 0, 0));
    // Equal addresses show that the calls share one formatter.
    EXPECT_EQ(&nuvra::model::twitterDateFormatter(), &nuvra::model::twitterDateFormatter());
}

} // namespace
