/*
 * Turns one fixed English date form into a UTC instant by cutting the text at spaces and colons
 * and checking each piece by hand, so the machine's locale plays no part. The helpers report a bad
 * piece as -1 or as nothing, and date() refuses the whole text when one of them fails. No state is
 * kept between calls.
 */
#include "model/TwitterDateFormatter.h"

#include <QStringList>

#include <array>

namespace nuvra::model {

namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

template <std::size_t N>
int nameIndex(const std::array<const char*, N>& names, QStringView text) {
    for (std::size_t i = 0; i < N; ++i) {
        if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// A number of minDigits to maxDigits ASCII digits, or -1.
int number(QStringView text, int minDigits, int maxDigits) {
    if (text.size() < minDigits || text.size() > maxDigits)
        return -1;
    int value = 0;
    for (QChar ch : text) {
        // Compared with '0' and '9' directly because QChar::isDigit also accepts the digits of
        // other scripts, for which the subtraction below would give wrong values.
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return -1;
        value = value * 10 + (ch.unicode() - '0');
    }
    return value;
}

// "+hhmm" or "-hhmm" as seconds east of UTC, or nothing.
std::optional<int> offsetSeconds(QStringView text) {
    if (text.size() != 5 || (text[0] != QLatin1Char('+') && text[0] != QLatin1Char('-')))
        return std::nullopt;
    const int hours = number(text.sliced(1, 2), 2, 2);
    const int minutes = number(text.sliced(3, 2), 2, 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    // "-0330" gives 3 * 3600 + 30 * 60 = 12600, returned as -12600.
    const int seconds = hours * 3600 + minutes * 60;
    return text[0] == QLatin1Char('-') ? -seconds : seconds;
}

} // namespace

std::optional<QDateTime> TwitterDateFormatter::date(QStringView text) const {
    const QList<QStringView> fields = text.split(QLatin1Char(' '));
    // split keeps empty parts, so a doubled space makes a seventh field and the text is refused.
    // The weekday must be a known name but is not compared with the date.
    if (fields.size() != 6 || nameIndex(kWeekdays, fields[0]) < 0)
        return std::nullopt;
    // nameIndex counts from 0, QDate from 1: "Aug" is 7 and becomes 8, while an unknown name's -1
    // becomes 0 and fails the check below.
    const int month = nameIndex(kMonths, fields[1]) + 1;
    const int day = number(fields[2], 1, 2);
    const int year = number(fields[5], 4, 4);
    const std::optional<int> offset = offsetSeconds(fields[4]);
    const QList<QStringView> clock = fields[3].split(QLatin1Char(':'));
    if (month < 1 || day < 1 || year < 0 || !offset || clock.size() != 3)
        return std::nullopt;
    const int hour = number(clock[0], 1, 2);
    const int minute = number(clock[1], 1, 2);
    const int second = number(clock[2], 1, 2);
    // Clock parts are not checked one by one: a -1 from number() makes the QTime invalid, as do
    // hour 24 and second 60. QDate likewise refuses 30 February.
    const QDate calendarDate(year, month, day);
    const QTime time(hour, minute, second);
    if (!calendarDate.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(calendarDate, time, Qt::OffsetFromUTC, *offset).toUTC();
}

const TwitterDateFormatter& twitterDateFormatter() {
    static const TwitterDateFormatter kFormatter;
    return kFormatter;
}

} // namespace nuvra::model
