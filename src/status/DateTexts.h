#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace nuvra::status {

// The age of a status: the single largest non-zero unit of days, hours, minutes and seconds, in
// the locale's narrow unit words ("5h", "5 Std."); days never become weeks or months. A negative
// interval (a date in the future, from clock skew) reads as the locale's relative future ("in 5m").
// `seconds` counts from the date to now. Main thread only (the formatters are kept per locale).
QString relativeDateText(qint64 seconds, const QLocale& locale);

// Makes the locale's formatters on a worker, so that the first age shown (a start's first rows)
// finds them made: ICU reads its data for them and builds its formatters on their first use, a few
// milliseconds. An age asked for while the worker makes them waits for it. Main thread only.
void prepareRelativeDateTexts(const QLocale& locale = QLocale());

// A moment as the locale's short date followed by its short time, in local time: the one absolute
// form of every status row, the timestamp label's and the focused status's alike.
QString absoluteDateText(const QDateTime& date, const QLocale& locale);

} // namespace nuvra::status
