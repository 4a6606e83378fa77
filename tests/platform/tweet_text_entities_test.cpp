/*
 * Runs the tweet text extractor over mixed, partly typed and very long texts and compares what it
 * finds with hand-written entities. The short cases go through expectEntities, which checks kind,
 * value and range in order; the long ones compare only the number of entities and then go through
 * TweetTextParser as well. Ranges count UTF-16 units and take in the leading sign, while the
 * values leave it out.
 */
#include "platform/TweetTextExtractor.h"
#include "platform/TweetTextParser.h"

#include <gtest/gtest.h>

using nuvra::platform::TweetTextEntities;
using nuvra::platform::TweetTextEntity;
using nuvra::platform::TweetTextExtractor;
using nuvra::platform::TweetTextParser;
using Type = nuvra::platform::TweetTextEntity::Type;

namespace {

struct Expected {
    Type type;
    const char* value;
    // Offset of the sign, not of the first letter. An emoji of two units and a space put the # of
    // "#tag" at 3, and its four characters give the end 7, one past the last.
    qsizetype start;
    qsizetype end;
};

void expectEntities(const TweetTextEntities& found, std::initializer_list<Expected> expected) {
    // Comes before the loop because found[i] would run past the end if too few entities were
    // found. ASSERT_EQ returns only from this helper, so a caller's loop still goes on to its next
    // case.
    ASSERT_EQ(found.size(), qsizetype(expected.size()));
    qsizetype i = 0;
    for (const Expected& e : expected) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].type, e.type);
        EXPECT_EQ(found[i].value, QString::fromUtf8(e.value));
        EXPECT_EQ(found[i].start, e.start);
        EXPECT_EQ(found[i].end, e.end);
        ++i;
    }
}

} // namespace

// All kinds together, sorted by position, in UTF-16 offsets; entities inside a link are dropped.
TEST(TweetTextEntities, AllKindsInTextOrderWithUtf16Ranges) {
    const struct {
        const char* description;
        const char* text;
        std::initializer_list<Expected> expected;
    } cases[] = {
        {"emoji of two units before a hashtag", "\U0001F600 #tag", {{Type::Hashtag, "tag", 3, 7}}},
        {"emoji before a mention moves it by two",
         "\U0001F600 @anna #news",
         {{Type::Mention, "anna", 3, 8}, {Type::Hashtag, "news", 9, 14}}},
        {"profile description",
         "Dev at @acme, loves #cpp and @Anna. https://acme.example.com/x $ACME",
         {{Type::Mention, "acme", 7, 12},
          {Type::Hashtag, "cpp", 20, 24},
          {Type::Mention, "Anna", 29, 34},
          {Type::Url, "https://acme.example.com/x", 36, 62},
          {Type::Cashtag, "ACME", 63, 68}}},
        {"hashtag and mention inside a link are part of the link",
         "http://example.com/#tag/@user @user",
         {{Type::Url, "http://example.com/#tag/@user", 0, 29}, {Type::Mention, "user", 30, 35}}},
        {"list mention keeps its slug in the range",
         "\u00E9t\u00E9 @team/core-devs!",
         {{Type::Mention, "team", 4, 19}}},
        {"nothing to find", "plain words, no signs", {}},
    };
    const TweetTextExtractor extractor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        expectEntities(extractor.extractEntitiesWithIndices(QString::fromUtf8(c.text)), c.expected);
    }
}

// The composer's mention suggestions: a partly typed mention is found with the caret after it.
TEST(TweetTextEntities, PartlyTypedMentionsForSuggestions) {
    // In the last text @two/list is a list mention and is passed over. The second result therefore
    // starts at 15: 4 units of @one, a space, 9 of @two/list and another space.
    const TweetTextExtractor extractor;
    expectEntities(extractor.extractMentionedScreenNamesWithIndices(u"hi @an"), {{Type::Mention, "an", 3, 6}});
    expectEntities(extractor.extractMentionedScreenNamesWithIndices(u"hi @"), {});
    expectEntities(extractor.extractMentionedScreenNamesWithIndices(u"@one @two/list @three"),
                   {{Type::Mention, "one", 0, 4}, {Type::Mention, "three", 15, 21}});
}

TEST(TweetTextEntities, LinksWithoutProtocolCanBeTurnedOff) {
    TweetTextExtractor extractor;
    // With the switch off, example.com is passed over, while the https link stays, without the
    // full stop that ends the sentence.
    extractor.extractUrlsWithoutProtocol = false;
    EXPECT_EQ(extractor.extractUrls(u"see example.com and https://x.com/a."),
              QStringList{QStringLiteral("https://x.com/a")});
}

// Long hostile inputs finish with the right answer (the scanners make one pass).
TEST(TweetTextEntities, LongRepetitiveInputs) {
    // The mixed text holds four entities per repeat (mention, hashtag, cashtag and bare link), so
    // its 5000 repeats must give 20000.
    const int n = 50000;
    const TweetTextExtractor extractor;
    const struct {
        const char* description;
        QString text;
        qsizetype entities;
    } cases[] = {
        {"dotted letters", QStringLiteral("a.").repeated(n), 0},
        {"dotted accented letters", QString::fromUtf8("\u00CD.").repeated(n), 0},
        {"protocols without hosts", QStringLiteral("http://").repeated(n), 0},
        {"hash signs", QStringLiteral("#").repeated(n), 0},
        {"open parentheses in a path", QStringLiteral("http://x.com/") + QStringLiteral("(a").repeated(n), 1},
        {"many short posts", QStringLiteral("@a #b $C x.com ").repeated(n / 10), 4 * (n / 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(extractor.extractEntitiesWithIndices(c.text).size(), c.entities);
        EXPECT_GT(TweetTextParser().parseTweet(c.text).weightedLength, 0);
    }
}
