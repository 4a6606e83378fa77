/*
 * Checks how TweetTextParser weighs a text and judges its validity, and how TweetTextConfig
 * supplies the numbers for that. Fixture files give the published cases, while tables in the code
 * cover emoji sequences, scripts and the composer's limit. Most parsers here are built without a
 * configuration and so take the process-wide default, which the last test changes and puts back;
 * the others get one of their own, built in, altered or read from JSON.
 */
#include "platform/TweetTextParser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using nuvra::platform::TweetTextConfig;
using nuvra::platform::TweetTextParser;
using nuvra::platform::TweetTextRange;

namespace {

QJsonObject loadFixture(const char* name) {
    QFile file(qEnvironmentVariable("NUVRA_SOURCE_DIR") + "/tests/platform/fixtures/tweet_text/" + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

TweetTextConfig configWithEmojiParsing(bool enabled) {
    // Changes a copy, so the built-in version 2 keeps emoji parsing off for the other tests.
    TweetTextConfig config = TweetTextConfig::version2();
    config.emojiParsingEnabled = enabled;
    return config;
}

} // namespace

// The published weighted-length cases: length, permillage, validity and both ranges (the
// published ranges have inclusive ends).
TEST(TweetTextLength, AgreesWithPublishedWeightedCases) {
    const QJsonArray cases = loadFixture("weighted_length.json").value("weighted").toArray();
    // A fixture that can't be read gives an empty array, and this stops it from passing as a loop
    // over nothing.
    ASSERT_GE(cases.size(), 20);
    for (const QJsonValue& value : cases) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(c.value("description").toString().toStdString());
        // A case without the emojiParsing key reads as false and is weighed by version 2 as it
        // stands.
        const TweetTextParser parser(configWithEmojiParsing(c.value("emojiParsing").toBool()));
        const auto result = parser.parseTweet(c.value("text").toString());
        EXPECT_EQ(result.weightedLength, c.value("weightedLength").toInt());
        EXPECT_EQ(result.permillage, c.value("permillage").toInt());
        EXPECT_EQ(result.isValid, c.value("valid").toBool());
        // TweetTextRange has an exclusive end, hence the 1 added to the published one: a published
        // 0 to 4 becomes 0 to 5.
        EXPECT_EQ(result.displayRange,
                  (TweetTextRange{c.value("displayRangeStart").toInt(), c.value("displayRangeEnd").toInt() + 1}));
        EXPECT_EQ(result.validRange,
                  (TweetTextRange{c.value("validRangeStart").toInt(), c.value("validRangeEnd").toInt() + 1}));
    }
}

TEST(TweetTextLength, AgreesWithPublishedLengthsAndValidity) {
    const QJsonObject fixture = loadFixture("weighted_length.json");
    const QJsonArray lengths = fixture.value("lengths").toArray();
    const QJsonArray validity = fixture.value("validity").toArray();
    // Both groups are checked before either loop, so a missing one fails the test even when the
    // cases of the other would pass.
    ASSERT_FALSE(lengths.isEmpty());
    ASSERT_FALSE(validity.isEmpty());
    for (const QJsonValue& value : lengths) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(c.value("description").toString().toStdString());
        // Built without a configuration, the parser uses the shared default, so these cases hold
        // only while that is version 2.
        EXPECT_EQ(TweetTextParser().parseTweet(c.value("text").toString()).weightedLength,
                  c.value("weightedLength").toInt());
    }
    for (const QJsonValue& value : validity) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(c.value("description").toString().toStdString());
        EXPECT_EQ(TweetTextParser().parseTweet(c.value("text").toString()).isValid, c.value("valid").toBool());
    }
}

// With emoji parsing on (as later configurations have it) a whole sequence weighs 2.
TEST(TweetTextLength, EmojiParsingWeighsAWholeSequenceAsOneCharacter) {
    // What is not part of a sequence is weighed by itself. Emoji, joiner and letter give 2 + 1 + 1
    // = 4. After four joined pictographs the sequence is full, so the next joiner and the fifth
    // pictograph add 1 and 2 to its 2, which makes 5.
    const struct {
        const char* description;
        QString text;
        int weightedLength;
    } cases[] = {
        {"flag of two regional indicators", QString::fromUtf8("\U0001F1EF\U0001F1F5"), 2},
        {"keycap with variation selector", QString::fromUtf8("1\uFE0F\u20E3"), 2},
        {"keycap without variation selector", QString::fromUtf8("#\u20E3"), 2},
        {"subdivision flag with tags",
         QString::fromUtf8("\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"), 2},
        {"heart with emoji presentation", QString::fromUtf8("\u2764\uFE0F"), 2},
        {"copyright sign as text", QString::fromUtf8("\u00A9"), 1},
        {"copyright sign as emoji", QString::fromUtf8("\u00A9\uFE0F"), 2},
        {"profession with skin tone", QString::fromUtf8("\U0001F469\U0001F3FD\u200D\U0001F4BB"), 2},
        {"rainbow flag", QString::fromUtf8("\U0001F3F3\uFE0F\u200D\U0001F308"), 2},
        {"two emoji sequences", QString::fromUtf8("\U0001F44D\U0001F3FB\U0001F44D\U0001F3FF"), 4},
        {"joiner before a letter stays a character", QString::fromUtf8("\U0001F600\u200Da"), 4},
        {"family of four is one emoji", QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"),
         2},
        {"a fifth joined pictograph starts a new emoji",
         QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466\u200D\U0001F466"), 5},
    };
    const TweetTextParser parser(configWithEmojiParsing(true));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(parser.parseTweet(c.text).weightedLength, c.weightedLength);
    }
}

// Configuration version 2 has no emoji parsing: every code point of a sequence weighs what the
// ranges say (joiners 1, pictographs, selectors, skin tones and regional indicators 2), both in
// the built-in configuration and in one read from JSON that does not mention emoji parsing.
// Scripts below U+1100 weigh 1.
TEST(TweetTextLength, Version2WeighsEveryCodePointAndScript) {
    // The sums can be followed by hand. The family is four pictographs at 2 and three joiners at
    // 1, so 11; the keycap is 1 for the digit plus 2 each for selector and enclosing mark, so 5.
    // In the last case each e and its accent are composed into one character before weighing;
    // uncomposed, the two pairs would weigh 4.
    const struct {
        const char* description;
        QString text;
        int weightedLength;
    } cases[] = {
        {"family of four joined by three joiners",
         QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"), 11},
        {"flag of two regional indicators", QString::fromUtf8("\U0001F1EF\U0001F1F5"), 4},
        {"keycap with variation selector", QString::fromUtf8("1\uFE0F\u20E3"), 5},
        {"heart with emoji presentation", QString::fromUtf8("\u2764\uFE0F"), 4},
        {"profession with skin tone", QString::fromUtf8("\U0001F469\U0001F3FD\u200D\U0001F4BB"), 7},
        {"two emoji with skin tones", QString::fromUtf8("\U0001F44D\U0001F3FB\U0001F44D\U0001F3FF"), 8},
        {"copyright sign as emoji", QString::fromUtf8("\u00A9\uFE0F"), 3},
        {"Arabic", QString::fromUtf8("\u0645\u0631\u062D\u0628\u0627"), 5},
        {"Devanagari", QString::fromUtf8("\u0928\u092E\u0938\u094D\u0924\u0947"), 6},
        {"Cyrillic and Greek", QString::fromUtf8("\u043C\u0438\u0440 \u03BA\u03CC\u03C3\u03BC\u03BF\u03C2"), 10},
        {"Hangul syllables", QString::fromUtf8("\uD55C\uAD6D\uC5B4"), 6},
        {"Hiragana", QString::fromUtf8("\u3072\u3089\u304C\u306A"), 8},
        {"quotation marks weigh 1, ellipsis weighs 2", QString::fromUtf8("\u201Cok\u201D\u2026"), 6},
        {"decomposed accents are normalised first", QString::fromUtf8("e\u0301e\u0301"), 2},
    };
    // The built-in configuration written out as JSON and read back must weigh the cases below
    // exactly as the built-in one does.
    const auto fromJson = TweetTextConfig::fromJson(TweetTextConfig::version2Json());
    ASSERT_TRUE(fromJson.has_value());
    EXPECT_FALSE(fromJson->emojiParsingEnabled);
    EXPECT_FALSE(TweetTextConfig::version2().emojiParsingEnabled);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(TweetTextParser().parseTweet(c.text).weightedLength, c.weightedLength);
        EXPECT_EQ(TweetTextParser(*fromJson).parseTweet(c.text).weightedLength, c.weightedLength);
    }
    // 140 pictographs fit; the same count of joined families does not.
    EXPECT_TRUE(TweetTextParser().parseTweet(QString::fromUtf8("\U0001F600").repeated(140)).isValid);
    // A joined family weighs 11 without emoji parsing, so 26 of them come to 286 and pass the
    // limit of 280, while 25 would come to 275. The 140 single pictographs above weigh 2 each and
    // land exactly on 280, which is still allowed.
    EXPECT_FALSE(
        TweetTextParser()
            .parseTweet(QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466").repeated(26))
            .isValid);
}

// The composer's counter: 280 left for an empty text, -1 for 281 characters, -20 for 300.
TEST(TweetTextLength, ComposerLimitExamples) {
    const TweetTextParser parser;
    EXPECT_EQ(parser.config().maxWeightedTweetLength, 280);
    // Room left and validity are separate answers: the empty text has all 280 left and is still
    // not valid. The text of blanks and a line break is valid and keeps its full weight of 4, so
    // nothing is trimmed before counting.
    const struct {
        QString text;
        int remaining;
        bool valid;
    } cases[] = {
        {QString(), 280, false},       {QString(281, u'x'), -1, false},      {QString(300, u'x'), -20, false},
        {QString(280, u'x'), 0, true}, {QStringLiteral("  \n "), 276, true},
    };
    for (const auto& c : cases) {
        // The texts are long runs of one letter or blanks, so the size tells the cases apart
        // better than the text would.
        SCOPED_TRACE(c.text.size());
        const auto result = parser.parseTweet(c.text);
        EXPECT_EQ(parser.config().maxWeightedTweetLength - result.weightedLength, c.remaining);
        EXPECT_EQ(result.isValid, c.valid);
    }
}

TEST(TweetTextLength, RejectsCharactersAPostMayNotContain) {
    // Both texts are far below the limit, so only the last character can make them invalid.
    EXPECT_FALSE(TweetTextParser().parseTweet(QString::fromUtf8("abc\uFEFF")).isValid);
    EXPECT_FALSE(TweetTextParser().parseTweet(QStringLiteral("abc") + QChar(0xFFFF)).isValid);
}

TEST(TweetTextConfig, BuiltInVersion2MatchesPublishedValues) {
    const TweetTextConfig& config = TweetTextConfig::version2();
    EXPECT_EQ(config.version, 2);
    EXPECT_EQ(config.maxWeightedTweetLength, 280);
    EXPECT_EQ(config.scale, 100);
    EXPECT_EQ(config.defaultWeight, 200);
    EXPECT_EQ(config.transformedURLLength, 23);
    ASSERT_EQ(config.ranges.size(), 4);
    // Weights are in units of 1/scale, so 100 counts as 1 and 200 as 2. The code points sit on the
    // edges of the light ranges: 0x10FF is still light, while 0x1100, one further, falls outside
    // and gets defaultWeight. 0x200D and 0x200E form such a pair too.
    EXPECT_EQ(config.weightOf(0x10FF), 100);
    EXPECT_EQ(config.weightOf(0x1100), 200);
    EXPECT_EQ(config.weightOf(0x200D), 100);
    EXPECT_EQ(config.weightOf(0x200E), 200);
    EXPECT_EQ(config.weightOf(0x2037), 100);
}

TEST(TweetTextConfig, ReadsJsonAndRefusesBrokenConfigurations) {
    const auto custom = TweetTextConfig::fromJson(
        R"({"version":3,"maxWeightedTweetLength":10,"scale":10,"defaultWeight":20,
          "transformedURLLength":5,"emojiParsingEnabled":false,"ranges":[{"start":0,"end":127,"weight":10}]})");
    ASSERT_TRUE(custom.has_value());
    EXPECT_FALSE(custom->emojiParsingEnabled);
    const auto result = TweetTextParser(*custom).parseTweet(QStringLiteral("ab \u00E9 x.com"));
    // With scale 10, the letters a and b and the space weigh 1 each; é lies outside 0 to 127 and
    // takes the default 20, so 2; then another space and 5 for the link. The sum of 11 is over
    // this configuration's limit of 10, hence not valid below.
    EXPECT_EQ(result.weightedLength, 3 + 2 + 1 + 5);
    EXPECT_FALSE(result.isValid);

    // Refusal means an empty optional, not a configuration patched up with defaults. The list has
    // text that is no JSON, a missing limit, a limit given as a string, a scale of 0, by which no
    // weight could be divided, and a range that runs backwards from 10 to 5.
    const char* broken[] = {
        "not json",
        R"({"version":2,"scale":100,"defaultWeight":200,"transformedURLLength":23})",
        R"({"version":2,"maxWeightedTweetLength":"280","scale":100,"defaultWeight":200,"transformedURLLength":23})",
        R"({"version":2,"maxWeightedTweetLength":280,"scale":0,"defaultWeight":200,"transformedURLLength":23})",
        R"({"version":2,"maxWeightedTweetLength":280,"scale":100,"defaultWeight":200,"transformedURLLength":23,
          "ranges":[{"start":10,"end":5,"weight":100}]})",
    };
    for (const char* json : broken) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(TweetTextConfig::fromJson(json).has_value());
    }
}

TEST(TweetTextConfig, DefaultConfigurationIsSharedByNewParsers) {
    TweetTextConfig small = TweetTextConfig::version2();
    small.maxWeightedTweetLength = 5;
    // The default is shared by the whole process, so it has to be put back before the test ends;
    // otherwise later tests would run with a limit of 5. The checks in between are EXPECT, not
    // ASSERT, so that a failing one doesn't return before that happens.
    TweetTextParser::setDefaultConfiguration(small);
    EXPECT_FALSE(TweetTextParser::parse(QStringLiteral("abcdef")).isValid);
    EXPECT_EQ(TweetTextParser().config().maxWeightedTweetLength, 5);
    TweetTextParser::setDefaultConfiguration(TweetTextConfig::version2());
    EXPECT_TRUE(TweetTextParser::parse(QStringLiteral("abcdef")).isValid);
}
