/*
 * Converts a palette to compact JSON and back. One table, kColorKeys, pairs each colour's key with
 * its accessor, and both directions walk it: encode reads the colours through the accessors,
 * decode looks up the same keys and collects the values by index. Decoding checks the document,
 * the texts, the style and then the colours, and stops at the first failure with a null pointer
 * and a message for callers that passed a place for it.
 */
#include "app/ColorHelpers.h"
#include "app/Theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

namespace nuvra::app {

// Palettes are stored as JSON with the keys in field order. QJsonObject sorts its keys, so the
// object is written by hand from individually escaped values.

namespace {

QByteArray jsonString(const QString& text) {
    // An array of one string, minus the brackets, is the string's JSON form.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Only the two brackets go, the quotes stay: ["Sepia"] is 9 bytes, and the 7 from index 1 are
    // "Sepia" with its quotes. This relies on the compact form, since the indented one puts line
    // breaks inside the brackets.
    return array.mid(1, array.size() - 2);
}

using ColorField = const QColor& (Theme::*)() const;

struct ColorKey {
    const char* key;
    ColorField field;
};

// The order matters twice: encode writes the keys in it, and decode picks colours by index, so an
// entry inserted in the middle shifts every index after it. The keys are part of the stored form;
// after renaming one, palettes stored earlier no longer decode.
const ColorKey kColorKeys[] = {
    {"mainBackground", &Theme::mainBackground},
    {"secondaryBackground", &Theme::secondaryBackground},
    {"toolbarBackground", &Theme::toolbarBackground},
    {"toolbarForeground", &Theme::toolbarForeground},
    {"toolbarSeparator", &Theme::toolbarSeparator},
    {"tint", &Theme::tint},
    {"mutedTint", &Theme::mutedTint},
    {"primaryTextColor", &Theme::primaryTextColor},
    {"secondaryTextColor", &Theme::secondaryTextColor},
    {"mediaPreviewBackground", &Theme::mediaPreviewBackground},
    {"quotedBorder", &Theme::quotedBorder},
    {"inactiveTabTintColor", &Theme::inactiveTabTintColor},
    {"floatingOverlay", &Theme::floatingOverlay},
    {"tableCellSelection", &Theme::tableCellSelection},
    {"alertBackground", &Theme::alertBackground},
};
constexpr int kColorCount = int(std::size(kColorKeys));

// Returns null so that a check can report and leave in one statement. On success the caller's
// error text is left untouched.
ThemePtr fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return nullptr;
}

std::optional<QColor> strictColor(const QJsonValue& value) {
    // The length is checked here because colorFromHex also takes shorter texts, such as the six
    // digits desktopDark passes; in the stored form those are refused.
    static const QRegularExpression kEightHexDigits(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    if (!value.isString() || !kEightHexDigits.match(value.toString()).hasMatch())
        return std::nullopt;
    return colorFromHex(value.toString());
}

} // namespace

QByteArray Theme::encode() const {
    QByteArray json = "{\"name\":" + jsonString(name_) + ",\"label\":" + jsonString(label_) +
                      ",\"style\":" + QByteArray::number(int(style_));
    // A colour for which hexString gives nothing is written as an empty string, which decode then
    // rejects. The keys are plain ASCII and go in unescaped.
    for (const ColorKey& entry : kColorKeys)
        json +=
            ",\"" + QByteArray(entry.key) + "\":" + jsonString(hexString((this->*entry.field)()).value_or(QString()));
    json += '}';
    return json;
}

ThemePtr Theme::decode(const QByteArray& data, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail(error, QStringLiteral("palette is not a JSON object"));
    const QJsonObject object = document.object();

    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue label = object.value(QLatin1String("label"));
    if (!name.isString() || !label.isString())
        return fail(error, QStringLiteral("palette lacks a text \"name\" or \"label\""));
    const QJsonValue styleValue = object.value(QLatin1String("style"));
    const double styleNumber = styleValue.toDouble(-1);
    // Only whole numbers get through: 0.5 truncates to 0, which no longer equals 0.5, so the style
    // stays empty. A text such as "1" fails isDouble, and a missing key does too.
    const auto style = styleValue.isDouble() && styleNumber == double(qint64(styleNumber))
                           ? themeStyleFromValue(qint64(styleNumber))
                           : std::nullopt;
    if (!style)
        return fail(error, QStringLiteral("palette \"style\" is not 0 or 1"));

    QColor colors[kColorCount];
    for (int i = 0; i < kColorCount; ++i) {
        const auto color = strictColor(object.value(QLatin1String(kColorKeys[i].key)));
        if (!color)
            return fail(error, QStringLiteral("palette colour \"%1\" is not eight hexadecimal digits")
                                   .arg(QLatin1String(kColorKeys[i].key)));
        colors[i] = *color;
    }
    // Indexes follow kColorKeys: 6 is the muted tint, 14 the alert background.
    const ThemeColors given{colors[0], colors[1], colors[2],  colors[3],  colors[4],  colors[5], colors[7],
                            colors[8], colors[9], colors[10], colors[11], colors[12], colors[13]};
    // Uses new because make_shared cannot reach the private constructor. The Stored tag selects
    // the one that takes the muted tint and alert background as given instead of deriving them.
    return ThemePtr(new Theme(Stored{}, name.toString(), label.toString(), *style, given, colors[6], colors[14]));
}

} // namespace nuvra::app
