#include "status/TimestampLabel.h"

#include "platform/UserDefaults.h"
#include "settings/SettingsKeys.h"

#include <array>

namespace nuvra::status {

namespace {

struct UnitTexts {
    const char* language;
    std::array<const char*, 4> units; // day, hour, minute, second; %1 is the number
};

// Abbreviated unit texts of the languages the application is used in; others read as English.
constexpr UnitTexts kUnitTexts[] = {
    {"en", {"%1d", "%1h", "%1m", "%1s"}},
    {"de", {"%1 T.", "%1 Std.", "%1 Min.", "%1 Sek."}},
    {"fr", {"%1 j", "%1 h", "%1 min", "%1 s"}},
    {"es", {"%1 d", "%1 h", "%1 min", "%1 s"}},
    {"it", {"%1 g", "%1 h", "%1 min", "%1 s"}},
    {"nl", {"%1 d", "%1 u", "%1 min", "%1 s"}},
    {"ja", {"%1日", "%1時間", "%1分", "%1秒"}},
};

const UnitTexts& unitTextsFor(const QLocale& locale) {
    const QString language = locale.name().section(QLatin1Char('_'), 0, 0);
    for (const UnitTexts& texts : kUnitTexts)
        if (language == QLatin1String(texts.language))
            return texts;
    return kUnitTexts[0];
}

} // namespace

TimestampLabel::TimestampLabel(QWidget* parent) : QLabel(parent) {
    clock_ = [] { return QDateTime::currentDateTime(); };
    formatObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        QString(formatChangeNotification), [this](const platform::Notification&) { updateFormat(); });
    updateText();
}

void TimestampLabel::setDate(const std::optional<QDateTime>& date) {
    date_ = date;
    updateText();
}

void TimestampLabel::setClock(Clock clock) {
    clock_ = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
}

void TimestampLabel::updateText() {
    if (!date_) {
        setText(QStringLiteral("..."));
        return;
    }
    const QString format =
        platform::UserDefaults::standard().stringValue(SettingsKeys::dateFormat).value_or(QStringLiteral("relative"));
    if (format == QLatin1String("relative"))
        setText(relativeText(date_->secsTo(clock_()), locale()));
    else
        setText(absoluteText(*date_, locale()));
}

void TimestampLabel::updateFormat() {
    updateText();
    updateGeometry();
}

QString TimestampLabel::relativeText(qint64 seconds, const QLocale& locale) {
    static constexpr qint64 kUnitSeconds[] = {86400, 3600, 60, 1};
    const qint64 magnitude = seconds < 0 ? -seconds : seconds;
    const UnitTexts& texts = unitTextsFor(locale);
    size_t unit = 3;
    for (size_t i = 0; i < 4; ++i)
        if (magnitude >= kUnitSeconds[i]) {
            unit = i;
            break;
        }
    const qint64 count = magnitude / kUnitSeconds[unit];
    const QString number = locale.toString(seconds < 0 ? -count : count);
    return QString::fromUtf8(texts.units[unit]).arg(number);
}

QString TimestampLabel::absoluteText(const QDateTime& date, const QLocale& locale) {
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace nuvra::status
