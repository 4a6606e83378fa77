#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace nuvra::platform {

// The service's weighted-length configuration. Weights are in units of 1/scale of a character.
struct TweetTextConfig {
    struct WeightRange {
        char32_t start = 0;
        char32_t end = 0; // inclusive
        int weight = 0;
        bool operator==(const WeightRange&) const = default;
    };

    int version = 2;
    int maxWeightedTweetLength = 280;
    int scale = 100;
    int defaultWeight = 200;
    int transformedURLLength = 23;
    // A whole emoji sequence (joined parts, skin tones, flags, keycaps) weighs defaultWeight.
    // Off in version 2, where each code point of a sequence weighs what the ranges say.
    bool emojiParsingEnabled = false;
    QList<WeightRange> ranges;

    // The weight of one code point.
    int weightOf(char32_t codePoint) const;

    // Configuration version 2, read from the built-in JSON resource (no emoji parsing).
    static const TweetTextConfig& version2();
    // The built-in JSON text of configuration version 2.
    static QByteArray version2Json();
    // Reads a configuration in the service's JSON form; none when a required field is missing
    // or of the wrong kind. "emojiParsingEnabled" is optional (default false).
    static std::optional<TweetTextConfig> fromJson(const QByteArray& json);

    bool operator==(const TweetTextConfig&) const = default;
};

} // namespace nuvra::platform
