#include "status/DateTexts.h"

#include "platform/MainThread.h"

#include <QHash>
#include <memory>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/reldatefmt.h>

namespace nuvra::status {

namespace {

struct Formatters {
    std::unique_ptr<icu::MeasureFormat> measure;
    std::unique_ptr<icu::RelativeDateTimeFormatter> relative;
    // Texts made, by signed count and unit: every row of a column formats its age, mostly to one
    // of a few texts, and one ICU format costs more than the rest of filling the row's labels.
    QHash<qint64, QString> texts;
};

icu::Locale icuLocale(const QLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale result = icu::Locale::forLanguageTag(locale.bcp47Name().toLatin1().constData(), status);
    return U_SUCCESS(status) ? result : icu::Locale::getRoot();
}

// Made once per locale; a locale ICU cannot serve leaves the pointers empty.
Formatters& formattersFor(const QLocale& locale) {
    platform::assertMainThread("relativeDateText");
    static QHash<QString, std::shared_ptr<Formatters>> cache;
    const QString key = locale.bcp47Name();
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return **found;
    auto formatters = std::make_shared<Formatters>();
    const icu::Locale where = icuLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    formatters->measure = std::make_unique<icu::MeasureFormat>(where, UMEASFMT_WIDTH_NARROW, status);
    if (U_FAILURE(status))
        formatters->measure.reset();
    status = U_ZERO_ERROR;
    formatters->relative = std::make_unique<icu::RelativeDateTimeFormatter>(where, nullptr, UDAT_STYLE_NARROW,
                                                                            UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        formatters->relative.reset();
    cache.insert(key, formatters);
    return *formatters;
}

QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

struct Unit {
    qint64 seconds;
    icu::MeasureUnit (*measureUnit)();
    URelativeDateTimeUnit relativeUnit;
    const char* fallback;
};

const Unit kUnits[] = {
    {86400, &icu::MeasureUnit::getDay, UDAT_REL_UNIT_DAY, "%1d"},
    {3600, &icu::MeasureUnit::getHour, UDAT_REL_UNIT_HOUR, "%1h"},
    {60, &icu::MeasureUnit::getMinute, UDAT_REL_UNIT_MINUTE, "%1m"},
    {1, &icu::MeasureUnit::getSecond, UDAT_REL_UNIT_SECOND, "%1s"},
};

QString formatRelative(const Formatters& formatters, qint64 seconds, qint64 count, const Unit& unit,
                       const QLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    if (seconds < 0 && formatters.relative) {
        formatters.relative->formatNumeric(double(count), unit.relativeUnit, text, status);
        if (U_SUCCESS(status))
            return fromIcu(text);
    } else if (seconds >= 0 && formatters.measure) {
        const icu::Measure measure(icu::Formattable(int64_t(count)), new icu::MeasureUnit(unit.measureUnit()), status);
        icu::FieldPosition position;
        formatters.measure->formatMeasures(&measure, 1, text, position, status);
        if (U_SUCCESS(status))
            return fromIcu(text);
    }
    return QString::fromLatin1(unit.fallback).arg(locale.toString(seconds < 0 ? -count : count));
}

} // namespace

QString relativeDateText(qint64 seconds, const QLocale& locale) {
    const qint64 magnitude = seconds < 0 ? -seconds : seconds;
    const Unit* unit = &kUnits[3];
    for (const Unit& candidate : kUnits)
        if (magnitude >= candidate.seconds) {
            unit = &candidate;
            break;
        }
    const qint64 count = magnitude / unit->seconds;
    Formatters& formatters = formattersFor(locale);
    const qint64 textKey = (seconds < 0 ? -count : count) * 4 + (unit - kUnits);
    if (const auto made = formatters.texts.constFind(textKey); made != formatters.texts.constEnd())
        return *made;
    if (formatters.texts.size() >= 4096)
        formatters.texts.clear();
    const QString text = formatRelative(formatters, seconds, count, *unit, locale);
    formatters.texts.insert(textKey, text);
    return text;
}

QString absoluteDateText(const QDateTime& date, const QLocale& locale) {
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace nuvra::status
