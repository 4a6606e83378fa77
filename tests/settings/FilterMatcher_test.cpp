/*
 * Checks which statuses a FilterMatcher hides, given muted keywords, muted user ids and muted
 * client sources, passed to its constructor in that order. Each kind has its own check, and
 * matches() must be true as soon as one of them is. The statuses come from small builders that
 * nest quotes and retweets, because the kinds differ in how deep they look: keywords stay with the
 * status and its quote, while users and clients also follow the retweeted status. Further tests
 * cover a keyword pattern too large to compile and matchers built on several threads at once.
 */
#include "settings/FilterMatcher.h"

#include "StatusBuilder.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace nuvra::settings;

using namespace settingstest;
using nuvra::model::Status;

namespace {

TEST(FilterMatcher, WithoutFiltersNothingMatches) {
    // An empty keyword list needs care: an alternation with no entries would match at the start of
    // any text and hide everything.
    const FilterMatcher matcher(QStringList{}, {}, {});
    EXPECT_FALSE(matcher.hasKeywords());
    const Status status = makeStatus({.text = QStringLiteral("anything at all")});
    EXPECT_FALSE(matcher.matches(status));
    EXPECT_FALSE(matcher.matchesKeyword(status));
    EXPECT_FALSE(matcher.matchesUser(status));
    EXPECT_FALSE(matcher.matchesClient(status));
}

struct KeywordCase {
    // Printed when a case fails, since the loop runs all rows through the same expectations.
    const char* why;
    QStringList keywords;
    QString text;
    bool matches;
};

// Keywords are literal text: regular-expression characters mean themselves, and one odd keyword
// never switches the others off.
TEST(FilterMatcher, KeywordsMatchLiterallyAndCaseInsensitively) {
    const KeywordCase cases[] = {
        {"capitals, anywhere", {"cat", ""}, "Look: CATS everywhere", true},
        {"absent", {"cat"}, "a dog", false},
        {"plus signs", {"C++"}, "I write c++ daily", true},
        {"plus is not repetition", {"C++"}, "I write C daily", false},
        {"sad face beside a word", {":(", "sad"}, "so sad today", true},
        {"sad face itself", {":(", "sad"}, "rain :( again", true},
        {"open parenthesis beside a word", {"(", "plain"}, "a plain text", true},
        {"open parenthesis itself", {"(", "plain"}, "smile (", true},
        {"dot is a dot", {"a.b"}, "axb", false},
        {"dot matches a dot", {"a.b"}, "see a.b here", true},
        {"bar is not alternation", {"x|y"}, "just x", false},
        {"bar itself", {"x|y"}, "pick x|y now", true},
        {"backslash class", {"\\d"}, "123", false},
        {"backslash itself", {"\\d"}, "type \\d please", true},
        {"brackets and anchors", {"[", "^", "$"}, "costs $5", true},
        {"star and question", {"*?"}, "what*? is this", true},
        {"non-Latin capitals", {"ÉCOLE"}, "à l'école", true},
        {"Greek case", {"ΣΟΦΙΑ"}, "σοφια", true},
        {"after an emoji at the very end", {"cat"}, "hi 😀cat", true},
        {"hashtag", {"#nuvra"}, "love #Nuvra!", true},
        {"phrase with spaces", {"good morning"}, "Good Morning all", true},
        {"phrase broken", {"good morning"}, "good  morning", false},
    };
    for (const KeywordCase& c : cases) {
        const FilterMatcher matcher(c.keywords, {}, {});
        // Keywords such as ":(" would be unbalanced if left unescaped, so an empty error shows
        // that the combined pattern really compiled.
        EXPECT_TRUE(matcher.keywordPatternError().isEmpty()) << c.why;
        EXPECT_EQ(matcher.matchesKeyword(makeStatus({.text = c.text})), c.matches) << c.why;
        // With no users or clients muted, the overall answer has to equal the keyword answer.
        EXPECT_EQ(matcher.matches(makeStatus({.text = c.text})), c.matches) << c.why;
    }
}

TEST(FilterMatcher, KeywordsAreSearchedInTextDisplayTextAndTheQuoteOnly) {
    const FilterMatcher matcher(QStringList{QStringLiteral("mute")}, {}, {});
    const Status plain = makeStatus({.text = QStringLiteral("nothing")});
    // The word sits in one field at a time, with filler in the other, so each field is shown to be
    // searched on its own.
    const Status inText = makeStatus({.text = QStringLiteral("please mute"), .displayText = QStringLiteral("x")});
    const Status inDisplay = makeStatus({.text = QStringLiteral("x"), .displayText = QStringLiteral("mute me")});
    const Status quoteText =
        withQuoted(makeStatus({.text = QStringLiteral("x")}),
                   makeStatus({.text = QStringLiteral("MUTE"), .displayText = QStringLiteral("y")}));
    const Status quoteDisplay =
        withQuoted(makeStatus({.text = QStringLiteral("x")}),
                   makeStatus({.text = QStringLiteral("y"), .displayText = QStringLiteral("Mute")}));
    // The word is only in the retweeted status, whose text is not searched for keywords. Users and
    // clients, tested further down, do look there.
    const Status onlyRetweeted =
        withRetweeted(makeStatus({.text = QStringLiteral("RT")}), makeStatus({.text = QStringLiteral("mute")}));
    const Status onlyRetweetedQuote = withRetweeted(
        makeStatus({.text = QStringLiteral("RT")}),
        withQuoted(makeStatus({.text = QStringLiteral("y")}), makeStatus({.text = QStringLiteral("mute")})));
    EXPECT_FALSE(matcher.matchesKeyword(plain));
    EXPECT_TRUE(matcher.matchesKeyword(inText));
    EXPECT_TRUE(matcher.matchesKeyword(inDisplay));
    EXPECT_TRUE(matcher.matchesKeyword(quoteText));
    EXPECT_TRUE(matcher.matchesKeyword(quoteDisplay));
    EXPECT_FALSE(matcher.matchesKeyword(onlyRetweeted));
    EXPECT_FALSE(matcher.matchesKeyword(onlyRetweetedQuote));
}

TEST(FilterMatcher, PatternThatCannotCompileIsReportedAndKeywordsStillMatch) {
    QStringList keywords;
    // Numbers are padded to five digits, so each keyword has 12 characters. With separators, 20000
    // of them make a pattern of about 260,000 characters, which is expected to fail to compile.
    for (int i = 0; i < 20000; ++i)
        keywords.append(QStringLiteral("keyword%1").arg(i, 5, 10, QLatin1Char('0')));
    // Keeps a keyword with special characters in the oversized list, so the matching used without
    // a compiled pattern must be literal as well: "c++ rocks" matches and "c rocks" does not.
    keywords.append(QStringLiteral("C++"));
    const FilterMatcher matcher(keywords, {QStringLiteral("10")}, {});
    EXPECT_FALSE(matcher.keywordPatternError().isEmpty());
    // The last numbered keyword in capitals shows that the list is searched to its end and that
    // case is still ignored.
    EXPECT_TRUE(matcher.matchesKeyword(makeStatus({.text = QStringLiteral("about KEYWORD19999 here")})));
    EXPECT_TRUE(matcher.matchesKeyword(makeStatus({.text = QStringLiteral("c++ rocks")})));
    EXPECT_FALSE(matcher.matchesKeyword(makeStatus({.text = QStringLiteral("c rocks")})));
    // A keyword pattern that failed must not disable the other kinds; author "10" is still muted.
    EXPECT_TRUE(matcher.matches(makeStatus({.authorId = QStringLiteral("10"), .text = QStringLiteral("x")})));
}

TEST(FilterMatcher, KeywordPatternEscapesEveryKeyword) {
    // Each keyword is escaped by itself and only then joined, so the bar between them is the one
    // unescaped operator in the group.
    EXPECT_EQ(FilterMatcher::keywordPattern({QStringLiteral("a.b"), QStringLiteral("(")}),
              QStringLiteral("(?:a\\.b|\\()"));
}

// A muted user "9": who may be where.
TEST(FilterMatcher, UsersInThePartsOrder) {
    const FilterMatcher matcher(QStringList{}, {QStringLiteral("9")}, {});
    // Builds a status by the given author, optionally mentioning others. The text "t" is the same
    // throughout, so only ids decide.
    const auto by = [](const char* author, QStringList mentions = {}) {
        return makeStatus(
            {.authorId = QString::fromLatin1(author), .text = QStringLiteral("t"), .mentionIds = mentions});
    };
    struct Case {
        const char* why;
        Status status;
        bool matches;
    };
    // A retweet is judged by its own author and mentions and by the retweeted status, including
    // that status's quote; a quote attached to the retweet itself is ignored. Ids are compared
    // whole, so "90" and "19" do not match "9".
    const Case cases[] = {
        {"the author", by("9"), true},
        {"someone else", by("1"), false},
        {"the retweeted author", withRetweeted(by("1"), by("9")), true},
        {"the quoted author", withQuoted(by("1"), by("9")), true},
        {"a retweet of a quote of the user", withRetweeted(by("1"), withQuoted(by("2"), by("9"))), true},
        {"a retweet's own quote is not looked at", withQuoted(withRetweeted(by("1"), by("2")), by("9")), false},
        {"a mention", by("1", {QStringLiteral("3"), QStringLiteral("9")}), true},
        {"a mention in the retweeted status", withRetweeted(by("1"), by("2", {QStringLiteral("9")})), true},
        {"a mention in the quote", withQuoted(by("1"), by("2", {QStringLiteral("9")})), true},
        {"a mention in the retweeted status's quote",
         withRetweeted(by("1"), withQuoted(by("2"), by("3", {QStringLiteral("9")}))), true},
        {"other mentions", by("1", {QStringLiteral("90"), QStringLiteral("19")}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matcher.matchesUser(c.status), c.matches) << c.why;
        EXPECT_EQ(matcher.matches(c.status), c.matches) << c.why;
        // A muted user must not show up as a hit of another kind.
        EXPECT_FALSE(matcher.matchesKeyword(c.status));
        EXPECT_FALSE(matcher.matchesClient(c.status));
    }
    // A default-constructed status has to be accepted as input and match no one.
    EXPECT_FALSE(matcher.matchesUser(Status()));
}

TEST(FilterMatcher, ClientsByExactSource) {
    // The source is the complete anchor markup, not just the visible name, and the comparison uses
    // all of it.
    const QString muted = QStringLiteral("<a href=\"https://spam.example\">Spam</a>");
    const FilterMatcher matcher(QStringList{}, {}, {muted});
    const auto from = [](const QString& source) { return makeStatus({.text = QStringLiteral("t"), .source = source}); };
    // Statuses are shared references, so every case gets fresh ones.
    const auto other = [&] { return from(QStringLiteral("<a href=\"https://example.com\">Web</a>")); };
    struct Case {
        const char* why;
        Status status;
        bool matches;
    };
    // Unlike keywords, sources are case-sensitive: the upper-cased copy does not match. The
    // wrapped cases use an unmuted outer source, so a hit can only come from the nested status.
    const Case cases[] = {
        {"own source", from(muted), true},
        {"another source", other(), false},
        {"case differs", from(muted.toUpper()), false},
        {"the retweeted status's source", withRetweeted(other(), from(muted)), true},
        {"the quote's source", withQuoted(other(), from(muted)), true},
        {"the retweeted status's quote", withRetweeted(other(), withQuoted(other(), from(muted))), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matcher.matchesClient(c.status), c.matches) << c.why;
        EXPECT_EQ(matcher.matches(c.status), c.matches) << c.why;
    }
}

TEST(FilterMatcher, AnyKindDecides) {
    // One entry of each kind. The first three statuses each trip a single list and the last trips
    // none, so the kinds combine as "or".
    const FilterMatcher matcher(QStringList{QStringLiteral("word")}, {QStringLiteral("9")}, {QStringLiteral("app")});
    EXPECT_TRUE(matcher.matches(makeStatus({.text = QStringLiteral("a word")})));
    EXPECT_TRUE(matcher.matches(makeStatus({.authorId = QStringLiteral("9"), .text = QStringLiteral("x")})));
    EXPECT_TRUE(matcher.matches(makeStatus({.text = QStringLiteral("x"), .source = QStringLiteral("app")})));
    EXPECT_FALSE(matcher.matches(makeStatus({.text = QStringLiteral("x")})));
}

} // namespace

namespace {

// Matchers are built on whichever queue handles a page; several at once share compiled keywords.
TEST(FilterMatcher, MatchersOnSeveralThreadsAgree) {
    const QStringList keywords{QStringLiteral("C++"), QStringLiteral("word"), QStringLiteral(":(")};
    // The threads only count failures here and the expectation is checked once at the end. The
    // counter is atomic because eight threads may increment it.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // Constructed inside the loop so that building is contended as well as matching: 8
                // threads times 50 rounds gives 400 matchers from the same keywords.
                const FilterMatcher matcher(keywords, {}, {});
                const Status hit = makeStatus({.text = QStringLiteral("so :( today")});
                // Has a C without plus signs and neither of the other keywords, so it would match
                // only if "C++" were treated as a pattern.
                const Status miss = makeStatus({.text = QStringLiteral("C and sentences")});
                if (!matcher.matches(hit) || matcher.matches(miss))
                    ++wrong;
            }
        });
    }
    // Joining must come before the count is read and before the locals the threads use by
    // reference go away. Destroying a std::thread that is still joinable would also terminate the
    // program.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
