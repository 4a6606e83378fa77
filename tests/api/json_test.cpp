/*
 * Pins down how JSON values behave however they were made: parsed from text, built from C++ values
 * or converted from a QVariant. Tables of cases cover readers, lookups, equality, conversion and
 * printed text. The conversion rows lean on the equality operator, so a break in equality can show
 * up in both tests. The deep nesting test builds its value and the expected text in step and runs
 * on a thread of its own.
 */
#include "api/JSON.h"

#include <QSize>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <limits>

using namespace nuvra::api;

namespace {

JSON parsed(const char* text) {
    return JSON::fromData(QByteArray(text));
}

TEST(JSON, ReadersGiveAbsentForEveryOtherCase) {
    // JSON(nullptr) and JSON() match none of the comparisons below, so all six readers must be
    // absent for them.
    const JSON values[] = {JSON("3"), JSON(3), JSON::array({}), JSON::object({}), JSON(true), JSON(nullptr), JSON()};
    for (const JSON& value : values) {
        const JSON::Kind kind = value.kind();
        EXPECT_EQ(value.asString().has_value(), kind == JSON::Kind::String);
        EXPECT_EQ(value.asDouble().has_value(), kind == JSON::Kind::Number);
        EXPECT_EQ(value.asInteger().has_value(), kind == JSON::Kind::Number);
        EXPECT_EQ(value.asArray().has_value(), kind == JSON::Kind::Array);
        EXPECT_EQ(value.asObject().has_value(), kind == JSON::Kind::Object);
        EXPECT_EQ(value.asBool().has_value(), kind == JSON::Kind::Bool);
    }
    EXPECT_EQ(parsed("[0, 1]")[1].asBool(), std::nullopt);
    EXPECT_EQ(parsed(R"(["3"])")[0].asDouble(), std::nullopt);
}

TEST(JSON, IntegerReadingTruncatesTowardZeroWithinTheSigned64BitRange) {
    struct Case {
        double number;
        std::optional<qint64> integer;
    };
    // The range runs from -2^63 inclusive to 2^63 exclusive. Both bounds are exact doubles,
    // whereas the largest qint64 is not and would round up to 2^63; the last double below that,
    // 2^63 - 1024, still converts. The range has to be checked on the double, since casting an
    // out-of-range value or NaN to an integer is undefined in C++.
    const Case cases[] = {
        {34.9, 34},
        {-2.5, -2},
        {0.0, 0},
        {1e300, std::nullopt},
        {-9223372036854775808.0, std::numeric_limits<qint64>::min()},
        {9223372036854775808.0, std::nullopt},
        {9223372036854774784.0, 9223372036854774784LL},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JSON(c.number).asInteger(), c.integer) << c.number;
}

TEST(JSON, LookupsOnTheWrongKindOrOutOfRangeGiveInvalid) {
    // The same lookups run on a parsed and on a built value, which must give the same answers.
    for (const JSON& container : {parsed(R"({"a": [1]})"), JSON::object({{"a", JSON::array({1})}})}) {
        EXPECT_EQ(container["a"][0].asInteger(), 1);
        EXPECT_EQ(container["a"][-1].kind(), JSON::Kind::Invalid);
        EXPECT_EQ(container["a"][1].kind(), JSON::Kind::Invalid);
        EXPECT_EQ(container[0].kind(), JSON::Kind::Invalid);
        EXPECT_EQ(container["a"]["b"].kind(), JSON::Kind::Invalid);
        EXPECT_EQ(container["b"][0]["c"].kind(), JSON::Kind::Invalid);
    }
    EXPECT_EQ(JSON::object({})["a"].kind(), JSON::Kind::Invalid);
    EXPECT_EQ(JSON(nullptr)["a"].kind(), JSON::Kind::Invalid);
    EXPECT_EQ(JSON::object({{"c", nullptr}})["c"].kind(), JSON::Kind::Null);
}

TEST(JSON, Equality) {
    struct Case {
        const char* name;
        JSON left;
        JSON right;
        bool equal;
    };
    // This one object stands on both sides of its row, so equality may not take a shortcut for
    // identical or shared storage: the Invalid inside must still be reached.
    const JSON withInvalid = JSON::array({JSON()});
    const Case cases[] = {
        {"invalid never equals invalid", JSON(), JSON(), false},
        {"null equals null", JSON(nullptr), JSON(nullptr), true},
        {"1.0 equals 1", JSON(1.0), JSON(1), true},
        {"NaN equals nothing", JSON(std::nan("")), JSON(std::nan("")), false},
        {"number is not bool", JSON(1), JSON(true), false},
        {"parsed and built texts", parsed(R"(["é"])")[0], JSON(QStringLiteral("é")), true},
        {"parsed texts", parsed(R"(["a"])")[0], parsed(R"({"k": "a"})")["k"], true},
        {"different texts", JSON("a"), JSON("b"), false},
        {"member order plays no part", parsed(R"({"a": 1, "b": [true, null]})"),
         JSON::object({{"b", JSON::array({true, nullptr})}, {"a", 1}}), true},
        {"a missing member", parsed(R"({"a": 1})"), parsed(R"({"a": 1, "b": 2})"), false},
        {"array order counts", parsed("[1, 2]"), parsed("[2, 1]"), false},
        {"array lengths", parsed("[1, 2]"), parsed("[1, 2, 3]"), false},
        {"an array holding invalid, even with itself", withInvalid, withInvalid, false},
        {"an object holding invalid", JSON::object({{"a", JSON()}}), JSON::object({{"a", JSON()}}), false},
        {"empty containers", parsed("[]"), JSON::array({}), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.left == c.right, c.equal) << c.name;
}

TEST(JSON, LiteralsAndQtValuesConvertCaseByCase) {
    struct Case {
        const char* name;
        JSON value;
        JSON expected;
    };
    // The variant's type decides: a QString becomes a string, while a QByteArray is parsed as JSON
    // text. A type with no JSON form, such as QSize, becomes null and not Invalid. 2^40 is past 32
    // bits and still an exact double.
    const Case cases[] = {
        {"text", JSON::fromVariant(QStringLiteral("x")), JSON("x")},
        {"integer", JSON::fromVariant(42), JSON(42.0)},
        {"64-bit integer", JSON::fromVariant(qint64(1) << 40), JSON(double(qint64(1) << 40))},
        {"floating", JSON::fromVariant(1.5), JSON(1.5)},
        {"Boolean", JSON::fromVariant(true), JSON(true)},
        {"null QVariant", JSON::fromVariant(QVariant()), JSON(nullptr)},
        {"nullptr", JSON::fromVariant(QVariant::fromValue(nullptr)), JSON(nullptr)},
        {"list", JSON::fromVariant(QVariantList{1, QStringLiteral("a"), false}), JSON::array({1, "a", false})},
        {"string list", JSON::fromVariant(QStringList{QStringLiteral("a")}), JSON::array({"a"})},
        {"map", JSON::fromVariant(QVariantMap{{QStringLiteral("a"), QVariantList{1}}}),
         JSON::object({{"a", JSON::array({1})}})},
        {"hash", JSON::fromVariant(QVariantHash{{QStringLiteral("a"), 1}}), JSON::object({{"a", 1}})},
        {"bytes", JSON::fromVariant(QByteArray(R"({"a": [1]})")), JSON::object({{"a", JSON::array({1})}})},
        {"a JSON inside", JSON::fromVariant(QVariant::fromValue(JSON::array({1}))), JSON::array({1})},
        {"a list of JSON", JSON::fromVariant(QVariant::fromValue(JSON::Array{JSON(1)})), JSON::array({1})},
        {"anything else", JSON::fromVariant(QVariant::fromValue(QSize(1, 2))), JSON(nullptr)},
        {"a later literal pair wins", JSON::object({{"a", 1}, {"a", 2}}), JSON::object({{"a", 2}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name << ": " << c.value.description().toStdString();
    // This case can't be a row of the table, because Invalid is unequal even to an expected
    // JSON().
    EXPECT_EQ(JSON::fromVariant(QByteArray("not json")).kind(), JSON::Kind::Invalid);
}

TEST(JSON, PrettyDescription) {
    struct Case {
        const char* name;
        JSON value;
        QString text;
    };
    // Whole numbers print with .0, so 1 becomes 1.0, until the exponent form takes over, as 1e+20
    // shows. Empty containers keep an empty line between their brackets. Lines gain two spaces a
    // level, so b in the nested row stands six spaces in.
    const Case cases[] = {
        {"list literal", JSON::array({1, true, "a"}), QStringLiteral("[\n  1.0,\n  true,\n  \"a\"\n]")},
        {"nested", parsed(R"({"a": [null, {"b": 200}]})"),
         QStringLiteral("{\n  \"a\" : [\n    null,\n    {\n      \"b\" : 200.0\n    }\n  ]\n}")},
        {"empty array", JSON::array({}), QStringLiteral("[\n\n]")},
        {"empty object", parsed("{}"), QStringLiteral("{\n\n}")},
        {"carriage return dropped, line feed escaped", JSON("a\r\nb"), QStringLiteral("\"a\\nb\"")},
        {"quotes escaped, backslash and tab kept", JSON("say \"hi\"\t\\"), QStringLiteral("\"say \\\"hi\\\"\t\\\"")},
        {"key printed unescaped", JSON::object({{"k\"ey", 1}}), QStringLiteral("{\n  \"k\"ey\" : 1.0\n}")},
        {"invalid", JSON(), QString()},
        {"null", JSON(nullptr), QStringLiteral("null")},
        {"shortest number", JSON(0.1), QStringLiteral("0.1")},
        {"negative number", JSON(-1.5), QStringLiteral("-1.5")},
        {"large number", JSON(1e20), QStringLiteral("1e+20")},
        {"small number", JSON(1e-7), QStringLiteral("1e-07")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.description(), c.text) << c.name;

    // With a tab as indent and level 1, each line after the first starts with one tab; the element
    // adds two fixed spaces and the closing bracket adds none.
    EXPECT_EQ(JSON::array({1}).prettyDescription(QStringLiteral("\t"), 1), QStringLiteral("[\n\t  1.0\n\t]"));
}

// Runs work on a thread whose stack holds a value nested many thousand levels deep (building and
// releasing one recurses once per level).
void runWithDeepStack(const std::function<void()>& work) {
    // The stack size counts only if it is set before start. 1 GiB allows about 35,000 bytes for
    // each of 30,000 levels. The wait must come before the unique_ptr goes, since destroying a
    // running QThread aborts the program.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(1024u * 1024 * 1024);
    thread->start();
    thread->wait();
}

// Each level adds its own text once: a value nested 30,000 levels deep is described whole, in
// the same form as a shallow one.
TEST(JSON, PrettyDescriptionOfDeepNesting) {
    constexpr int depth = 30000;
    runWithDeepStack([] {
        // The value is local to this lambda so that its release, too, happens on the deep stack.
        JSON value(7);
        QString closing;
        // Works from the inside out: level 29,999 is an object around 7, and level 0, the root, is
        // an array. Closing text is appended in the same order because the innermost bracket
        // closes first. The null after each array's nested value checks that printing carries on
        // once it has come back up.
        for (int level = depth - 1; level >= 0; --level) {
            if (level % 2 == 0) {
                value = JSON(JSON::Array{value, nullptr});
                closing.append(QStringLiteral(",\n  null\n]"));
            } else {
                value = JSON(JSON::Object{{QStringLiteral("k"), value}});
                closing.append(QStringLiteral("\n}"));
            }
        }
        QString opening;
        for (int level = 0; level < depth; ++level)
            opening.append(level % 2 == 0 ? QStringLiteral("[\n  ") : QStringLiteral("{\n  \"k\" : "));
        // An empty indent leaves just the fixed two spaces on a line. With two spaces a level, the
        // opening lines alone would need about 900 million.
        const QString text = value.prettyDescription(QString());
        // The 15,000 pairs of levels open with 4 + 10 characters and close with 10 + 2, which
        // together with 7.0 makes 390,003. The texts are compared inside EXPECT_TRUE so that a
        // failure does not print them.
        EXPECT_EQ(text.size(), opening.size() + 3 + closing.size());
        EXPECT_TRUE(text == opening + QStringLiteral("7.0") + closing);
    });
}

TEST(JSON, CopiesShareTheirValue) {
    const JSON original = parsed(R"({"user": {"name": "n"}})");
    const JSON copy = original;
    EXPECT_EQ(copy, original);
    EXPECT_EQ(copy["user"]["name"].asString(), QStringLiteral("n"));
    const QVariant carried = QVariant::fromValue(copy);
    EXPECT_EQ(carried.value<JSON>()["user"]["name"].asString(), QStringLiteral("n"));
}

} // namespace
