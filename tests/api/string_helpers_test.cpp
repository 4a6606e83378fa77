/*
 * Pins down how four text helpers treat ordinary and awkward input: decoding HTML character
 * references, splitting a form-style reply into a hash, searching with a regular expression, and
 * cutting text by user-perceived characters. Most tests loop over rows that pair an input with its
 * exact result, so a new rule is added as a new row and a failing row prints what went in. The
 * named references are also checked directly, and the decoder is called from several threads at
 * once.
 */
#include "api/HtmlEntities.h"
#include "api/StringHelpers.h"

#include <gtest/gtest.h>

#include <future>

using namespace nuvra::api;

namespace {

using Replacements = QList<HtmlEntityReplacement>;

TEST(HtmlEntitiesDecoded, DecodesReferencesAndRecordsWhereTheTextShrank) {
    struct Case {
        QString input;
        QString output;
        // Each entry holds the reference's UTF-16 position in the input and its length minus one.
        // In "&lt;&gt;" the second starts at 4, though it lands at 1 in the output; in "😀 &amp;"
        // the emoji takes units 0 and 1, so the reference starts at 3. "&#x1F600;" has 9
        // characters and records 8, even though the decoded emoji fills two units.
        Replacements replacements;
    };
    // A reference runs from "&" to the next ";", and an unknown one stays whole: in "Tom & Jerry
    // &amp; Co." the span "& Jerry &amp;" is one unknown name, so the real reference inside it is
    // left alone too. Decoded text isn't scanned again, so "&amp;amp;" gives "&amp;". Numbers may
    // carry a sign or leading zeros, but surrogates, values above 10FFFF and 4294967296, which
    // would wrap to 0 in 32 bits, stay undecoded.
    const Case cases[] = {
        {QString(), QString(), {}},
        {QStringLiteral("a &amp; b"), QStringLiteral("a & b"), {{2, 4}}},
        {QStringLiteral("&lt;&gt;"), QStringLiteral("<>"), {{0, 3}, {4, 3}}},
        {QStringLiteral("&#65;&#x41;&#X41;"), QStringLiteral("AAA"), {{0, 4}, {5, 5}, {11, 5}}},
        {QStringLiteral("&#x1F600;"), QStringLiteral("😀"), {{0, 8}}},
        {QStringLiteral("😀 &amp;"), QStringLiteral("😀 &"), {{3, 4}}},
        {QStringLiteral("AT&T"), QStringLiteral("AT&T"), {}},
        {QStringLiteral("x &amp; AT&T"), QStringLiteral("x & AT&T"), {{2, 4}}},
        {QStringLiteral("Tom & Jerry &amp; Co."), QStringLiteral("Tom & Jerry &amp; Co."), {}},
        {QStringLiteral("&AMP;"), QStringLiteral("&AMP;"), {}},
        {QStringLiteral("&foo;"), QStringLiteral("&foo;"), {}},
        {QStringLiteral("&;"), QStringLiteral("&;"), {}},
        {QStringLiteral("&#;"), QStringLiteral("&#;"), {}},
        {QStringLiteral("&#x;"), QStringLiteral("&#x;"), {}},
        {QStringLiteral("&#xZZ;"), QStringLiteral("&#xZZ;"), {}},
        {QStringLiteral("&#xD800;"), QStringLiteral("&#xD800;"), {}},
        {QStringLiteral("&#x110000;"), QStringLiteral("&#x110000;"), {}},
        {QStringLiteral("&#4294967296;"), QStringLiteral("&#4294967296;"), {}},
        {QStringLiteral("&# 65;"), QStringLiteral("&# 65;"), {}},
        {QStringLiteral("&#-1;"), QStringLiteral("&#-1;"), {}},
        {QStringLiteral("&#+65;"), QStringLiteral("A"), {{0, 5}}},
        {QStringLiteral("&#x+41;"), QStringLiteral("A"), {{0, 6}}},
        {QStringLiteral("&#-0;"), QString(QChar(0)), {{0, 4}}},
        {QStringLiteral("&#0;"), QString(QChar(0)), {{0, 3}}},
        {QStringLiteral("&#0065;"), QStringLiteral("A"), {{0, 6}}},
        {QStringLiteral("&#xaB;"), QStringLiteral("«"), {{0, 5}}},
        {QStringLiteral("&apos;"), QStringLiteral("'"), {{0, 5}}},
        {QStringLiteral("&nbsp;"), QStringLiteral("\u00A0"), {{0, 5}}},
        {QStringLiteral("&lang;&rang;"), QStringLiteral("\u2329\u232A"), {{0, 5}, {6, 5}}},
        {QStringLiteral("&euro;"), QStringLiteral("€"), {{0, 5}}},
        {QStringLiteral("&Aacute;&aacute;"), QStringLiteral("Áá"), {{0, 7}, {8, 7}}},
        {QStringLiteral("&amp;amp;"), QStringLiteral("&amp;"), {{0, 4}}},
        {QStringLiteral("&&amp;"), QStringLiteral("&&amp;"), {}},
    };
    for (const Case& c : cases) {
        const HtmlDecodedText decoded = htmlEntitiesDecoded(c.input);
        EXPECT_EQ(decoded.text, c.output) << c.input.toStdString();
        EXPECT_EQ(decoded.replacements, c.replacements) << c.input.toStdString();
    }
}

TEST(HtmlEntitiesDecoded, TheNamedTableIsHtml401PlusApos) {
    const auto& table = htmlNamedCharacterReferences();
    // HTML 4.01 defines 252 names; "&apos;" makes 253. Keys include the "&" and the ";".
    EXPECT_EQ(table.size(), 253);
    struct Entry {
        const char* name;
        char32_t codePoint;
    };
    const Entry entries[] = {
        {"&nbsp;", 0xA0},      {"&yuml;", 0xFF},     {"&fnof;", 0x192},     {"&Omega;", 0x3A9},
        {"&thetasym;", 0x3D1}, {"&hellip;", 0x2026}, {"&alefsym;", 0x2135}, {"&hArr;", 0x21D4},
        {"&lceil;", 0x2308},   {"&loz;", 0x25CA},    {"&diams;", 0x2666},   {"&quot;", 0x22},
        {"&OElig;", 0x152},    {"&zwj;", 0x200D},    {"&rsaquo;", 0x203A},  {"&apos;", 0x27},
    };
    // A missing name yields 0 from value(), which equals none of the listed code points.
    for (const Entry& entry : entries)
        EXPECT_EQ(table.value(QString::fromLatin1(entry.name)), entry.codePoint) << entry.name;
    for (const char* absent : {"&AMP;", "&amp", "&hellip", "&Tab;", "&bigstar;"})
        EXPECT_FALSE(table.contains(QString::fromLatin1(absent))) << absent;
}

TEST(HtmlEntitiesDecoded, TheTableIsBuiltOnceWhenFirstUsedFromManyThreads) {
    std::vector<std::future<QString>> results;
    // std::launch::async gives each call a thread of its own; under the default policy a call
    // could be deferred and run inside get() on this thread.
    for (int i = 0; i < 8; ++i)
        results.push_back(
            std::async(std::launch::async, [] { return htmlEntitiesDecoded(QStringLiteral("&hearts;")).text; }));
    for (auto& result : results)
        EXPECT_EQ(result.get(), QStringLiteral("♥"));
}

TEST(QueryParameters, SplitsATokenReplyWithoutDecoding) {
    struct Case {
        QString text;
        QHash<QString, QString> parameters;
    };
    // A name runs to the next "=" and a value to the next "&", so "flag&a=1" has the name "flag&a"
    // and "a=b=c" the value "b=c". A pair with an empty name or value is dropped, the last of two
    // equal names wins, and white space is skipped before a name but kept after a name or value.
    const Case cases[] = {
        {QStringLiteral("a=1&b=2"), {{"a", "1"}, {"b", "2"}}},
        {QStringLiteral("a=1&a=2"), {{"a", "2"}}},
        {QStringLiteral("a=&b=2"), {{"b", "2"}}},
        {QStringLiteral("=x"), {}},
        {QStringLiteral("flag&a=1"), {{"flag&a", "1"}}},
        {QStringLiteral("a=b=c"), {{"a", "b=c"}}},
        {QStringLiteral("a=%41+b"), {{"a", "%41+b"}}},
        {QString(), {}},
        {QStringLiteral("  \n "), {}},
        {QStringLiteral(" a=1& b =2 "), {{"a", "1"}, {"b ", "2 "}}},
        {QStringLiteral("?a=1"), {{"?a", "1"}}},
        {QStringLiteral("oauth_token=t&oauth_token_secret=s&user_id=1&screen_name=n"),
         {{"oauth_token", "t"}, {"oauth_token_secret", "s"}, {"user_id", "1"}, {"screen_name", "n"}}},
        {QStringLiteral("a"), {}},
        {QStringLiteral("&&"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(queryParameters(c.text), c.parameters) << c.text.toStdString();
}

TEST(Matches, FindsAMatchAnywhereCaseSensitively) {
    struct Case {
        QString text;
        QString pattern;
        bool matches;
    };
    // The search is unanchored unless the pattern says so; "." doesn't match a newline and "^"
    // doesn't match after one. A pattern that fails to compile, such as "(unclosed", counts as no
    // match.
    const Case cases[] = {
        {QStringLiteral("see https://example.com/u/status/123 now"), QStringLiteral("status/\\d+"), true},
        {QStringLiteral("see https://example.com/u/status/123 now"), QStringLiteral("^https://[^/]+/\\w+/status/\\d+$"),
         false},
        {QStringLiteral("https://example.com/u/status/123"), QStringLiteral("^https://[^/]+/\\w+/status/\\d+$"), true},
        {QStringLiteral("Status"), QStringLiteral("status"), false},
        {QStringLiteral("a\nb"), QStringLiteral("a.b"), false},
        {QStringLiteral("a\nb"), QStringLiteral("^b"), false},
        {QStringLiteral("abc"), QStringLiteral("x"), false},
        {QStringLiteral("abc"), QStringLiteral("(unclosed"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches(c.text, c.pattern), c.matches) << c.text.toStdString() << " ~ " << c.pattern.toStdString();
}

TEST(Substring, CountsUserPerceivedCharacters) {
    // Eleven UTF-16 units but six characters: the thumb with its skin tone fills units 6 to 9, yet
    // it is character 4 alone.
    const QString text =
        QStringLiteral("e\u0301a😀b👍🏽c"); // é (two code points), a, 😀, b, 👍🏽 (emoji + modifier), c
    struct Case {
        qsizetype lower;
        qsizetype upper;
        QString expected;
    };
    // Ranges are half-open, so 0..6 is the whole text and 6..6, at its very end, is empty rather
    // than out of range.
    const Case cases[] = {
        {0, 1, QStringLiteral("e\u0301")},
        {1, 3, QStringLiteral("a😀")},
        {4, 5, QStringLiteral("👍🏽")},
        {0, 6, text},
        {6, 6, QString()},
        {2, 2, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(substring(text, c.lower, c.upper), c.expected) << c.lower << ".." << c.upper;
}

} // namespace
