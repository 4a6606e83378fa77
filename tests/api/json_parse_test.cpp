/*
 * Exercises JSON::parse on good and bad text, lookups on the parsed values, and how long values
 * and parse buffers live. parse returns either a JSON or a TwitterError; the helper parsed unwraps
 * the first and reports the second as a test failure. The last test measures glibc's heap around
 * parses of a large page, each on a thread of its own, together with the shared ParseBufferShelf.
 */
#include "api/JSON.h"
#include "api/JSONParseBuffers.h"
#include "support/EventLoopWaits.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <future>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace nuvra::api;

namespace {

// ADD_FAILURE does not stop the test, so after a failed parse the caller goes on with a default
// JSON, whose readers give absent.
JSON parsed(const QByteArray& text) {
    auto result = JSON::parse(text);
    if (auto* error = std::get_if<TwitterError>(&result)) {
        ADD_FAILURE() << "parse failed: " << error->description().toStdString();
        return JSON();
    }
    return std::get<JSON>(result);
}

TEST(JSONParse, ReadsEveryCase) {
    const JSON json = parsed(R"({"a": 1, "b": true, "c": null, "d": "x", "e": [1.5, -2, "\u00e9\n"], "f": {}})");
    EXPECT_EQ(json.kind(), JSON::Kind::Object);
    EXPECT_EQ(json["a"].kind(), JSON::Kind::Number);
    EXPECT_EQ(json["a"].asDouble(), 1.0);
    EXPECT_EQ(json["b"].asBool(), true);
    EXPECT_EQ(json["c"].kind(), JSON::Kind::Null);
    EXPECT_EQ(json["d"].asString(), QStringLiteral("x"));
    EXPECT_EQ(json["e"][0].asDouble(), 1.5);
    EXPECT_EQ(json["e"][1].asInteger(), -2);
    EXPECT_EQ(json["e"][2].asString(), QStringLiteral("é\n"));
    EXPECT_EQ(json["f"].kind(), JSON::Kind::Object);
    EXPECT_EQ(json["missing"].kind(), JSON::Kind::Invalid);
    EXPECT_EQ(json.memberIfPresent("c").has_value(), true);
    EXPECT_EQ(json.memberIfPresent("missing").has_value(), false);
}

TEST(JSONParse, NumbersAreDoublesWhateverTheirWriting) {
    struct Case {
        const char* text;
        double value;
    };
    // The doubles are compared exactly. 18446744073709551615 is 2^64 - 1 and has no exact double,
    // so the parser and the C++ literal must both round it to 2^64.
    const Case cases[] = {
        {"[0]", 0.0},
        {"[1]", 1.0},
        {"[-0.5e-3]", -0.0005},
        {"[1234567890123456789]", 1234567890123456789.0},
        {"[18446744073709551615]", 18446744073709551615.0},
        {"[1e300]", 1e300},
    };
    for (const Case& c : cases) {
        const JSON json = parsed(c.text);
        EXPECT_EQ(json[0].kind(), JSON::Kind::Number) << c.text;
        EXPECT_EQ(json[0].asDouble(), c.value) << c.text;
    }
}

TEST(JSONParse, LookupsInsideTheDocumentWalkNestedValuesAndKeysOfAnyWriting) {
    const JSON json = parsed(R"([{"user": {"id": 7, "entities": {"urls": [{"u": "a"}, {"u": "b"}]}}}, 2, "three"])");
    EXPECT_EQ(json[0]["user"]["entities"]["urls"][1]["u"].asString(), QStringLiteral("b"));
    EXPECT_EQ(json[0][QStringLiteral("user")][QLatin1String("id")].asInteger(), 7);
    EXPECT_EQ(json[2].asString(), QStringLiteral("three"));
    EXPECT_EQ(json[3].kind(), JSON::Kind::Invalid);
    EXPECT_EQ(json[-1].kind(), JSON::Kind::Invalid);
    EXPECT_EQ(json["user"].kind(), JSON::Kind::Invalid);
    // urls has two elements, so [5] is Invalid, and a further lookup on Invalid stays Invalid.
    // Callers can therefore chain lookups and test only the end.
    EXPECT_EQ(json[0]["user"]["entities"]["urls"][5]["u"]["x"].asString(), std::nullopt);

    // Keys match by character and not by byte: the text spells them with escapes, while the
    // lookups pass UTF-16, Latin-1 and UTF-8.
    const JSON unicodeKeys = parsed(R"({"cl\u00e9": 1, "\u00e9t\u00e9": 2})");
    EXPECT_EQ(unicodeKeys[QStringLiteral("clé")].asInteger(), 1);
    EXPECT_EQ(unicodeKeys[QLatin1String("\xe9t\xe9")].asInteger(), 2);
    EXPECT_EQ(unicodeKeys[u8"été"].asInteger(), 2);
}

TEST(JSONParse, ADuplicateKeyReadsAsItsLastValue) {
    const JSON json = parsed(R"({"a": 1, "b": 2, "a": 3})");
    EXPECT_EQ(json["a"].asInteger(), 3);
    EXPECT_EQ(json.asObject()->size(), 2);
    EXPECT_EQ(json.asObject()->value(QStringLiteral("a")).asInteger(), 3);
}

TEST(JSONParse, BadInputIsAParseErrorNeverACrash) {
    struct Case {
        const char* name;
        QByteArray data;
    };
    // Bare values are legal JSON, but here a document must be an array or an object. Nesting of
    // 10,000 levels has to come back as an error rather than exhaust the stack. The UTF-16 row
    // passes its length, 10, because QByteArray would otherwise stop at the first zero byte.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"white space only", "  \n\t "},
        {"truncated object", R"({"a": [1, 2, {"b": "c)"},
        {"truncated literal", "[tru"},
        {"trailing garbage", "[1] x"},
        {"missing comma", R"({"a": 1 "b": 2})"},
        {"bare number", "1"},
        {"bare string", R"("text")"},
        {"bare null", "null"},
        {"invalid UTF-8", QByteArray("[\"a\xff\xfe\"]")},
        {"overlong UTF-8", QByteArray("[\"\xc0\xaf\"]")},
        {"UTF-16 text", QByteArray("[\0\"\0a\0\"\0]\0", 10)},
        {"deeply nested arrays", QByteArray(10000, '[') + QByteArray(10000, ']')},
        {"deeply nested objects", QByteArray("{\"a\":").repeated(10000) + "1" + QByteArray(10000, '}')},
        {"unclosed deep nesting", QByteArray(10000, '[')},
        {"NaN", "[NaN]"},
        {"control character in string", QByteArray("[\"a\x01\"]")},
    };
    for (const Case& c : cases) {
        auto result = JSON::parse(c.data);
        const TwitterError* error = std::get_if<TwitterError>(&result);
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_EQ(error->kind.type(), TwitterError::ErrorKind::Type::jsonParseError) << c.name;
        EXPECT_FALSE(error->message.isEmpty()) << c.name;
        EXPECT_EQ(JSON::fromData(c.data).kind(), JSON::Kind::Invalid) << c.name;
        EXPECT_EQ(JSON::fromVariant(QVariant(c.data)).kind(), JSON::Kind::Invalid) << c.name;
    }
}

TEST(JSONParse, ABomAndSurroundingWhiteSpaceAreAccepted) {
    EXPECT_EQ(parsed("\xEF\xBB\xBF [1] \n")[0].asInteger(), 1);
}

TEST(JSONParse, AValueOutlivesEverythingButItself) {
    JSON text;
    {
        // json and the temporaries of the lookup chain die with this block, so the string taken
        // out must itself keep alive whatever storage it reads from.
        const JSON json = parsed(R"({"statuses": [{"full_text": "kept alive"}]})");
        text = json["statuses"][0]["full_text"];
    }
    EXPECT_EQ(text.asString(), QStringLiteral("kept alive"));
}

TEST(JSONParse, ValuesAreReadFromOtherThreadsWhileTheParsingThreadMovesOn) {
    const JSON json = parsed(R"({"items": [{"t": "a"}, {"t": "b"}, {"t": "c"}]})");
    auto reader = [json] {
        QStringList texts;
        for (int round = 0; round < 200; ++round) {
            texts.clear();
            const JSON::Array items = *json["items"].asArray();
            for (const JSON& item : items)
                texts << *item["t"].asString();
        }
        return texts.join(QLatin1Char(','));
    };
    // launch::async forces real threads; with the default policy the readers could be put off
    // until get() and overlap with nothing.
    std::vector<std::future<QString>> futures;
    for (int i = 0; i < 4; ++i)
        futures.push_back(std::async(std::launch::async, reader));
    // The parsing thread keeps parsing other replies with its own parser meanwhile.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(parsed("[" + QByteArray::number(i) + "]")[0].asInteger(), i);
    for (auto& future : futures)
        EXPECT_EQ(future.get(), QStringLiteral("a,b,c"));
}

// A pool thread parses every kind of reply for the rest of its life: the pages of a refresh share
// one set of parse buffers, held while pages keep coming, and once they stop nothing of their parse
// is left behind.
TEST(JSONParse, PagesInARowShareParseBuffersThatGoOnceTheyStop) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "counts glibc's heap";
#else
    // Ids start at 1,000,000 and so have seven digits each. That makes an element 105 bytes and
    // the page 420,000 + 3,999 commas + 2 brackets = 424,001 bytes.
    QByteArray page = "[";
    for (int i = 0; i < 4000; ++i)
        page += (i ? "," : "") + QByteArray(R"({"id_str": ")") + QByteArray::number(1'000'000 + i) +
                R"(", "full_text": "a status of a page, long enough to look like one", "user": {"id": 7}})";
    page += "]";
    ASSERT_GT(page.size(), 350'000);
    // Large blocks are mapped outside the arenas, so hblkhd has to be added to uordblks or big
    // buffers would go uncounted.
    const auto inUse = [] {
        const struct mallinfo2 heap = mallinfo2();
        return qint64(heap.uordblks + heap.hblkhd);
    };
    auto& shelf = ParseBufferShelf::shared();
    // Pages parsed earlier in this program have given theirs back.
    ASSERT_TRUE(waitFor([&] { return shelf.keptSets() == 0; }));
    // The baseline is taken with the shelf empty; a set released later would lower the reading and
    // hide what this test's parses leave behind.
    const qint64 before = inUse();
    const auto parseOnAThreadOfItsOwn = [&] {
        // The JSON is a temporary that dies inside the thread, so the growth seen after join is
        // not the document itself.
        std::thread([&] { EXPECT_EQ(parsed(page).asArray()->size(), 4000u); }).join();
    };
    parseOnAThreadOfItsOwn();
    // The parse's buffers, about fifteen times the text, wait for the next page.
    EXPECT_GT(inUse() - before, 4 * page.size());
    EXPECT_EQ(shelf.keptSets(), 1u);
    parseOnAThreadOfItsOwn();
    // Still one set: the second parse took up the set of the first instead of adding its own.
    EXPECT_EQ(shelf.keptSets(), 1u);
    // The buffers go some time after the last parse, hence the wait. What remains must be smaller
    // than the text itself.
    EXPECT_TRUE(waitFor([&] { return inUse() - before < page.size(); }));
    EXPECT_EQ(shelf.keptSets(), 0u);
#endif
}

} // namespace
