/*
 * Reads the weighted-length rules of a post from JSON and answers what a code point weighs.
 * Parsing is all or nothing: a missing required number or a malformed field gives no configuration
 * at all, never a partly filled one. The built-in version 2 rules pass through the same parser as
 * other JSON.
 */
#include "platform/TweetTextConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nuvra::platform {

namespace {

constexpr char kVersion2Json[] = R"({
  "version": 2,
  "maxWeightedTweetLength": 280,
  "scale": 100,
  "defaultWeight": 200,
  "transformedURLLength": 23,
  "ranges": [
    { "start": 0, "end": 4351, "weight": 100 },
    { "start": 8192, "end": 8205, "weight": 100 },
    { "start": 8208, "end": 8223, "weight": 100 },
    { "start": 8242, "end": 8247, "weight": 100 }
  ]
})";

std::optional<int> positiveInt(const QJsonObject& object, const char* key, bool allowZero = false) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != double(int(number)) || number < (allowZero ? 0 : 1))
        return std::nullopt;
    return int(number);
}

} // namespace

int TweetTextConfig::weightOf(char32_t codePoint) const {
    // Both ends are inclusive and the first match wins. Under version 2, 8205 weighs 100, while
    // 8206 falls between two ranges and gets the default 200.
    for (const WeightRange& range : ranges) {
        if (codePoint >= range.start && codePoint <= range.end)
            return range.weight;
    }
    return defaultWeight;
}

QByteArray TweetTextConfig::version2Json() {
    return QByteArray(kVersion2Json);
}

const TweetTextConfig& TweetTextConfig::version2() {
    // Parsed at the first call and then shared. The result is dereferenced unchecked, so an edit
    // to kVersion2Json must still satisfy fromJson().
    static const TweetTextConfig kConfig = *fromJson(version2Json());
    return kConfig;
}

std::optional<TweetTextConfig> TweetTextConfig::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto version = positiveInt(object, "version");
    const auto maxLength = positiveInt(object, "maxWeightedTweetLength");
    const auto scale = positiveInt(object, "scale");
    const auto defaultWeight = positiveInt(object, "defaultWeight", true);
    const auto urlLength = positiveInt(object, "transformedURLLength", true);
    if (!version || !maxLength || !scale || !defaultWeight || !urlLength)
        return std::nullopt;
    TweetTextConfig config;
    config.version = *version;
    config.maxWeightedTweetLength = *maxLength;
    config.scale = *scale;
    config.defaultWeight = *defaultWeight;
    config.transformedURLLength = *urlLength;
    // Optional: when absent, the member keeps its initial value, but a value that isn't a boolean
    // rejects the whole document.
    const QJsonValue emoji = object.value(QLatin1String("emojiParsingEnabled"));
    if (emoji.isBool())
        config.emojiParsingEnabled = emoji.toBool();
    else if (!emoji.isUndefined())
        return std::nullopt;
    const QJsonValue ranges = object.value(QLatin1String("ranges"));
    if (!ranges.isUndefined() && !ranges.isArray())
        return std::nullopt;
    // An absent list yields an empty array, so nothing is appended. An item that isn't an object
    // reads as an empty one and fails on its missing start.
    for (const QJsonValue& item : ranges.toArray()) {
        const QJsonObject range = item.toObject();
        const auto start = positiveInt(range, "start", true);
        const auto end = positiveInt(range, "end", true);
        const auto weight = positiveInt(range, "weight", true);
        if (!start || !end || !weight || *end < *start)
            return std::nullopt;
        config.ranges.append({char32_t(*start), char32_t(*end), *weight});
    }
    return config;
}

} // namespace nuvra::platform
