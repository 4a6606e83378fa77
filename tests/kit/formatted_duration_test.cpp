/*
 * Checks that seconds become minutes and seconds, with hours in front from 3,600 on; fractions are
 * cut, so 7.9 gives 00:07, and negative, NaN or infinite input gives 00:00.
 */
#include "kit/FormattedDuration.h"

#include <gtest/gtest.h>
#include <limits>

using nuvra::kit::formattedDuration;

TEST(FormattedDuration, ReadsMinutesAndSecondsAndHoursFromAnHourOn) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {7.9, "00:07"},
        {187, "03:07"},
        {3599, "59:59"},
        {3600, "1:00:00"},
        {3723, "1:02:03"},
        {36000 + 59, "10:00:59"},
        {-5, "00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00"},
        {std::numeric_limits<double>::infinity(), "00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formattedDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}
