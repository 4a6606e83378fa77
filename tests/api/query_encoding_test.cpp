/*
 * Covers the Query helpers that turn parameters into query text, join it to a URL and read a value
 * back out of one. Parameters come out in key order, either percent-encoded or plain. Two further
 * helpers prepare a parameter set by dropping OAuth entries or by merging two sets.
 */
#include "api/QueryEncoding.h"

#include <gtest/gtest.h>

using namespace nuvra::api;

namespace {

TEST(QueryEncoding, PercentEncodesEverythingOutsideTheUnreservedSet) {
    struct Case {
        QString text;
        QString encoded;
    };
    // Escapes are made per UTF-8 byte with upper-case hex digits: é gives two and the emoji four.
    // A space is %20 and not +, and % itself is encoded, so encoding a text twice changes it
    // again.
    const Case cases[] = {
        {QStringLiteral("a b&c=d/e?f"), QStringLiteral("a%20b%26c%3Dd%2Fe%3Ff")},
        {QStringLiteral("x[1]"), QStringLiteral("x%5B1%5D")},
        {QStringLiteral("~-._AZaz09"), QStringLiteral("~-._AZaz09")},
        {QStringLiteral("'*,"), QStringLiteral("%27%2A%2C")},
        {QStringLiteral("+!$()#:;@\n"), QStringLiteral("%2B%21%24%28%29%23%3A%3B%40%0A")},
        {QStringLiteral("%"), QStringLiteral("%25")},
        {QStringLiteral("é😀"), QStringLiteral("%C3%A9%F0%9F%98%80")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Query::percentEncoded(c.text), c.encoded) << c.text.toStdString();
}

TEST(QueryEncoding, ParameterValuesAreWrittenInTheirTextForm) {
    struct Case {
        QVariant value;
        QString text;
    };
    // The QVariant's type picks the form: the double 2.0 keeps its .0, while the int 200 has none.
    // The 19-digit integer must not pass through a double, which would turn it into
    // 1234567890123456768.
    const Case cases[] = {
        {true, QStringLiteral("true")},
        {false, QStringLiteral("false")},
        {200, QStringLiteral("200")},
        {qint64(1234567890123456789), QStringLiteral("1234567890123456789")},
        {1.5, QStringLiteral("1.5")},
        {2.0, QStringLiteral("2.0")},
        {QStringLiteral("text"), QStringLiteral("text")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Query::parameterText(c.value), c.text);
}

TEST(QueryEncoding, BracketsAreEncodedInEveryKeyAndValue) {
    const Parameters parameters{
        {QStringLiteral("status"), QStringLiteral("a [b]")},
        {QStringLiteral("ids"), QStringLiteral("[1]")},
        {QStringLiteral("k[]"), 1},
    };
    EXPECT_EQ(Query::percentEncodedQueryString(parameters), QStringLiteral("ids=%5B1%5D&k%5B%5D=1&status=a%20%5Bb%5D"));
    EXPECT_EQ(Query::plainQueryString(parameters), QStringLiteral("ids=[1]&k[]=1&status=a [b]"));
    EXPECT_EQ(Query::percentEncodedQueryString({}), QString());
}

TEST(QueryEncoding, OAuthParametersAreFilteredByTheirExactPrefix) {
    const Parameters parameters{
        {QStringLiteral("oauth_token"), QStringLiteral("t")},
        {QStringLiteral("oauth_callback"), QStringLiteral("c")},
        {QStringLiteral("OAUTH_X"), 1},
        {QStringLiteral("x_oauth_y"), 2},
    };
    // The match is case-sensitive and made at the start of the key, so both of these stay.
    EXPECT_EQ(Query::withoutOAuthParameters(parameters),
              (Parameters{{QStringLiteral("OAUTH_X"), 1}, {QStringLiteral("x_oauth_y"), 2}}));
}

TEST(QueryEncoding, MergingLetsTheRightValueWin) {
    const Parameters left{{QStringLiteral("a"), 1}, {QStringLiteral("tweet_mode"), QStringLiteral("compat")}};
    const Parameters right{{QStringLiteral("tweet_mode"), QStringLiteral("extended")}, {QStringLiteral("b"), 2}};
    EXPECT_EQ(Query::merged(left, right), (Parameters{{QStringLiteral("a"), 1},
                                                      {QStringLiteral("b"), 2},
                                                      {QStringLiteral("tweet_mode"), QStringLiteral("extended")}}));
}

TEST(QueryEncoding, AppendingAQuery) {
    struct Case {
        const char* url;
        QString query;
        const char* expected;
    };
    // The query is expected to be encoded already: %2B stays as it is, neither decoded nor turned
    // into %252B. It is joined with & to an existing query but not after a lone ?, and an empty
    // one leaves the URL unchanged, its trailing ? included.
    const Case cases[] = {
        {"https://api.example.com/1.1/x.json", QStringLiteral("a=1&b=%5B2%5D"),
         "https://api.example.com/1.1/x.json?a=1&b=%5B2%5D"},
        {"https://api.example.com/x?c=3", QStringLiteral("a=1"), "https://api.example.com/x?c=3&a=1"},
        {"https://api.example.com/x?", QStringLiteral("a=1"), "https://api.example.com/x?a=1"},
        {"https://api.example.com/x?", QString(), "https://api.example.com/x?"},
        {"https://api.example.com/x", QString(), "https://api.example.com/x"},
        {"https://api.example.com/x", QStringLiteral("q=a%20b%2Bc%26d"), "https://api.example.com/x?q=a%20b%2Bc%26d"},
    };
    for (const Case& c : cases) {
        const QUrl result = Query::appendingQuery(QUrl(QString::fromLatin1(c.url)), c.query);
        // FullyEncoded is needed because the default form of toString shows %20 as a space.
        EXPECT_EQ(result.toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected)) << c.url;
    }
}

TEST(QueryEncoding, ReadingAQueryValue) {
    // For a repeated name the first value counts, so id gives 12, unlike JSON objects, where the
    // last one wins. Percent escapes are decoded but + stays a plus, so %2B and + read alike. flag
    // has no = and reads as absent.
    const QUrl link(QStringLiteral("nuvra://profile?id=12&screen_name=a%20b%2Bc&id=13&flag&plus=a+b"));
    struct Case {
        QString name;
        std::optional<QString> value;
    };
    const Case cases[] = {
        {QStringLiteral("screen_name"), QStringLiteral("a b+c")},
        {QStringLiteral("id"), QStringLiteral("12")},
        {QStringLiteral("missing"), std::nullopt},
        {QStringLiteral("flag"), std::nullopt},
        {QStringLiteral("plus"), QStringLiteral("a+b")},
        {QStringLiteral("ID"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Query::queryValue(link, c.name), c.value) << c.name.toStdString();
    EXPECT_EQ(Query::queryValue(QUrl(QStringLiteral("nuvra://profile")), QStringLiteral("id")), std::nullopt);
}

} // namespace
