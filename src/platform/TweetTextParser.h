#pragma once

#include "platform/TweetTextConfig.h"

#include <QString>

namespace nuvra::platform {

// A range of UTF-16 offsets into the text as given; end is exclusive.
struct TweetTextRange {
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const TweetTextRange&) const = default;
};

struct TweetTextParseResult {
    // The text's length by the configuration's weights (after NFC normalisation; every link
    // counts as transformedURLLength; with emoji parsing on, every emoji sequence counts as one
    // default-weight character).
    int weightedLength = 0;
    // weightedLength per thousand of maxWeightedTweetLength, rounded down.
    int permillage = 0;
    // Not empty, within maxWeightedTweetLength, and free of characters a post may not contain.
    bool isValid = false;
    // The whole text.
    TweetTextRange displayRange;
    // The leading part of the text that fits in maxWeightedTweetLength.
    TweetTextRange validRange;
    bool operator==(const TweetTextParseResult&) const = default;
};

// Measures texts by the service's weighted-length rules. Cheap enough to run on every keystroke:
// one pass for links and one for weights.
class TweetTextParser {
public:
    explicit TweetTextParser(TweetTextConfig config = defaultConfiguration());

    const TweetTextConfig& config() const { return config_; }
    TweetTextParseResult parseTweet(const QString& text) const;

    // The configuration that parsers made without one use; version 2 until replaced.
    // Safe to call from any thread.
    static TweetTextConfig defaultConfiguration();
    static void setDefaultConfiguration(const TweetTextConfig& config);
    // Parses with the default configuration.
    static TweetTextParseResult parse(const QString& text);

private:
    TweetTextConfig config_;
};

} // namespace nuvra::platform
