#include "status/DateTexts.h"

#include "platform/MainThread.h"
#include "platform/ThreadPools.h"

#include <QHash>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <unicode/decimfmt.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>

namespace nuvra::status {

namespace {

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

constexpr int kUnitCount = int(std::size(kUnits));

struct Formatters {
    // The narrow "5h" of each unit, as ICU's MeasureFormat formats it. That makes a number
    // formatter for the unit anew for every text (its unit names read again); one kept for each
    // unit is made once and, used a few times, compiled.
    std::optional<icu::number::LocalizedNumberFormatter> ages[kUnitCount];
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

// A locale ICU cannot serve leaves them empty.
std::shared_ptr<Formatters> makeFormatters(const QLocale& locale) {
    auto formatters = std::make_shared<Formatters>();
    const icu::Locale where = icuLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    // The locale's decimal format, as a MeasureFormat formats its numbers with.
    const std::unique_ptr<icu::NumberFormat> numbers(icu::NumberFormat::createInstance(where, status));
    const auto* decimal = U_SUCCESS(status) ? dynamic_cast<const icu::DecimalFormat*>(numbers.get()) : nullptr;
    const icu::number::LocalizedNumberFormatter* plain = decimal ? decimal->toNumberFormatter(status) : nullptr;
    if (plain && U_SUCCESS(status))
        for (int i = 0; i < kUnitCount; ++i)
            formatters->ages[i] = plain->unit(kUnits[i].measureUnit()).unitWidth(UNUM_UNIT_WIDTH_NARROW);
    status = U_ZERO_ERROR;
    formatters->relative = std::make_unique<icu::RelativeDateTimeFormatter>(where, nullptr, UDAT_STYLE_NARROW,
                                                                            UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        formatters->relative.reset();
    return formatters;
}

QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString formatRelative(const Formatters& formatters, qint64 seconds, qint64 count, const Unit& unit,
                       const QLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    if (seconds < 0 && formatters.relative) {
        formatters.relative->formatNumeric(double(count), unit.relativeUnit, text, status);
        if (U_SUCCESS(status))
            return fromIcu(text);
    } else if (const auto& age = formatters.ages[&unit - kUnits]; seconds >= 0 && age) {
        text = age->formatDouble(double(count), status).toString(status);
        if (U_SUCCESS(status))
            return fromIcu(text);
    }
    return QString::fromLatin1(unit.fallback).arg(locale.toString(seconds < 0 ? -count : count));
}

// The formatters of one locale made on a worker: whichever of it and the main thread comes first
// makes them, and the main thread waits for a worker that has begun.
struct MadeAhead {
    explicit MadeAhead(const QLocale& locale) : locale(locale), key(locale.bcp47Name()) {}

    void make(bool warmUp) {
        std::call_once(once, [this, warmUp] {
            formatters = makeFormatters(locale);
            // What ICU makes on a formatter's first uses (an age formatter is compiled on its
            // third) is made here as well.
            if (warmUp)
                for (const Unit& unit : kUnits) {
                    for (int count = 1; count <= 3; ++count)
                        formatRelative(*formatters, unit.seconds * count, count, unit, locale);
                    formatRelative(*formatters, -unit.seconds, 1, unit, locale);
                }
        });
    }

    const QLocale locale;
    const QString key;
    std::once_flag once;
    std::shared_ptr<Formatters> formatters;
};

// Main thread only: the formatters made, by locale, and those being made ahead.
QHash<QString, std::shared_ptr<Formatters>> madeFormatters;
QHash<QString, std::shared_ptr<MadeAhead>> madeAhead;

Formatters& formattersFor(const QLocale& locale) {
    platform::assertMainThread("relativeDateText");
    const QString key = locale.bcp47Name();
    if (const auto found = madeFormatters.constFind(key); found != madeFormatters.constEnd())
        return **found;
    std::shared_ptr<Formatters> formatters;
    if (const std::shared_ptr<MadeAhead> ahead = madeAhead.take(key)) {
        ahead->make(false);
        formatters = ahead->formatters;
    } else {
        formatters = makeFormatters(locale);
    }
    madeFormatters.insert(key, formatters);
    return *formatters;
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

void prepareRelativeDateTexts(const QLocale& locale) {
    platform::assertMainThread("prepareRelativeDateTexts");
    if (madeAhead.contains(locale.bcp47Name()) || madeFormatters.contains(locale.bcp47Name()))
        return;
    auto ahead = std::make_shared<MadeAhead>(locale);
    madeAhead.insert(ahead->key, ahead);
    platform::startPoolWork(platform::QualityOfService::UserInitiated, [ahead] { ahead->make(true); });
}

QString absoluteDateText(const QDateTime& date, const QLocale& locale) {
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace nuvra::status
