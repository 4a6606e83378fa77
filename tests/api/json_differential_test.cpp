/*
 * Checks that our JSON and Qt's QJsonDocument read the same text to the same values.
 * DocumentWriter turns a seed into a valid JSON text, both readers parse it, and expectSame walks
 * the two results side by side. The walk follows Qt's tree and looks at our value both through the
 * containers from asArray and asObject and through the subscripts. Seeds are fixed, so a failing
 * document can be made again from the seed in the trace.
 */
#include "api/JSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace nuvra::api;

namespace {

// Random documents of every kind, written with escapes, non-ASCII text, surrogate pairs and numbers
// of every writing, read by both our JSON and Qt's reader: the two must agree value by value.
class DocumentWriter {
public:
    explicit DocumentWriter(quint32 seed) : random_(seed) {}

    // The root is an object or an array, since our parser refuses a bare value such as 1 or null
    // at the top.
    QByteArray document() {
        QByteArray out;
        random_.bounded(2) ? object(out, 0) : array(out, 0);
        return out;
    }

private:
    void value(QByteArray& out, int depth) {
        // Beyond depth 6 the draw leaves out the two container cases, which ends the recursion. A
        // container opened at depth 6 gets depth 7 and holds plain values, so with the root at
        // depth 0 at most eight containers nest.
        switch (random_.bounded(depth > 6 ? 5 : 7)) {
        case 0: string(out); break;
        case 1: number(out); break;
        case 2: out += random_.bounded(2) ? "true" : "false"; break;
        case 3: out += "null"; break;
        case 4: string(out); break;
        case 5: object(out, depth + 1); break;
        default: array(out, depth + 1); break;
        }
    }
    void object(QByteArray& out, int depth) {
        out += random_.bounded(2) ? "{" : "{ ";
        const int count = random_.bounded(8);
        for (int i = 0; i < count; ++i) {
            if (i)
                out += random_.bounded(2) ? "," : " ,\n";
            // Distinct keys: Qt keeps the last of duplicates, as we do, but the test stays simple.
            out += "\"k" + QByteArray::number(i);
            if (random_.bounded(3) == 0)
                out += "\\u00e9\xe2\x82\xac";
            out += "\":";
            value(out, depth);
        }
        out += "}";
    }
    void array(QByteArray& out, int depth) {
        out += "[";
        const int count = random_.bounded(8);
        for (int i = 0; i < count; ++i) {
            if (i)
                out += ",";
            value(out, depth);
        }
        out += "]";
    }
    void string(QByteArray& out) {
        static const char* pieces[] = {"a",
                                       "plain text ",
                                       "\\\"",
                                       "\\\\",
                                       "\\/",
                                       "\\n",
                                       "\\r\\n",
                                       "\\t",
                                       "\\b\\f",
                                       "\\u0041",
                                       "\\u00e9",
                                       "\\ud83d\\ude00",
                                       "\xf0\x9f\x98\x80",
                                       "\xc3\xa9",
                                       "\xe6\x9d\xb1\xe4\xba\xac",
                                       "&amp;",
                                       "\\u0000",
                                       "\\u2028",
                                       "   "};
        out += '"';
        const int count = random_.bounded(12);
        for (int i = 0; i < count; ++i)
            out += pieces[random_.bounded(int(std::size(pieces)))];
        out += '"';
    }
    void number(QByteArray& out) {
        // Some integers here have no exact double: 9007199254740993 is 2^53 + 1 and must round to
        // the same neighbour in both readers.
        static const char* numbers[] = {"0",
                                        "-0",
                                        "1",
                                        "-1",
                                        "42",
                                        "3.25",
                                        "-0.5",
                                        "1e3",
                                        "1E-3",
                                        "2.5e+10",
                                        "9007199254740993",
                                        "-9223372036854775808",
                                        "123456789012345678",
                                        "0.1",
                                        "1.7976931348623157e308",
                                        "5e-324",
                                        "18446744073709551615"};
        out += numbers[random_.bounded(int(std::size(numbers)))];
    }

    QRandomGenerator random_;
};

void expectSame(const JSON& ours, const QJsonValue& qt, const QString& path) {
    SCOPED_TRACE(path.toStdString());
    switch (qt.type()) {
    case QJsonValue::Null: EXPECT_EQ(ours.kind(), JSON::Kind::Null); break;
    // An empty optional never equals a plain value, so a wrong kind on our side fails here without
    // a check of its own.
    case QJsonValue::Bool: EXPECT_EQ(ours.asBool(), qt.toBool()); break;
    case QJsonValue::Double: EXPECT_EQ(ours.asDouble(), qt.toDouble()); break;
    case QJsonValue::String: EXPECT_EQ(ours.asString(), qt.toString()); break;
    case QJsonValue::Array: {
        const QJsonArray array = qt.toArray();
        const auto elements = ours.asArray();
        ASSERT_TRUE(elements.has_value());
        ASSERT_EQ(elements->size(), array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            expectSame(elements->at(i), array.at(i), path + QStringLiteral("[%1]").arg(i));
            // Each child is walked twice, here and above, so a value inside eight nested
            // containers is compared 2^8 = 256 times. Raising the writer's depth limit doubles
            // that with each level.
            expectSame(ours[i], array.at(i), path + QStringLiteral("[%1] by index").arg(i));
        }
        EXPECT_EQ(ours[array.size()].kind(), JSON::Kind::Invalid);
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = qt.toObject();
        const auto members = ours.asObject();
        ASSERT_TRUE(members.has_value());
        // With equal sizes, visiting Qt's keys is enough: an extra key on our side would mean that
        // one of Qt's is missing, and a missing key yields an Invalid value that fails the
        // comparison.
        ASSERT_EQ(members->size(), object.size());
        for (auto it = object.begin(); it != object.end(); ++it) {
            expectSame(members->value(it.key()), it.value(), path + QLatin1Char('.') + it.key());
            expectSame(ours[it.key()], it.value(), path + QLatin1Char('.') + it.key() + QStringLiteral(" by key"));
        }
        break;
    }
    default: ADD_FAILURE() << "unexpected Qt value";
    }
}

TEST(JSONDifferential, AgreesWithQtsReaderOnRandomDocuments) {
    for (quint32 seed = 1; seed <= 300; ++seed) {
        const QByteArray text = DocumentWriter(seed).document();
        QJsonParseError error;
        const QJsonDocument qt = QJsonDocument::fromJson(text, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
        const JSON ours = JSON::fromData(text);
        ASSERT_NE(ours.kind(), JSON::Kind::Invalid) << text.toStdString();
        expectSame(ours, qt.isArray() ? QJsonValue(qt.array()) : QJsonValue(qt.object()),
                   QStringLiteral("seed %1").arg(seed));
        // Invalid and NaN never equal themselves, so this also fails if either is buried in the
        // document.
        EXPECT_EQ(ours, JSON::fromData(text)) << "equal to a second parse of the same text";
    }
}

} // namespace
