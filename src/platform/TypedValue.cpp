/*
 * Turns QVariant values into one-key JSON objects and back without losing their kind. A value
 * first goes through normalize(), which folds the many Qt number, list and date types into the few
 * that kindOf() and encode() know; encode() then writes the tagged form and decode() reads it back
 * to the same canonical types. Containers are handled by recursion, and in normalize() and
 * decode() one bad element rejects the whole container. The functions share no state beyond the
 * constant tag names.
 */
#include "platform/TypedValue.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace nuvra::platform::typedvalue {

namespace {

// These tags go into saved files and decode() matches them exactly, so renaming one makes values
// saved under the old tag undecodable.
const QString kBool = QStringLiteral("bool");
const QString kInteger = QStringLiteral("integer");
const QString kDouble = QStringLiteral("double");
const QString kString = QStringLiteral("string");
const QString kData = QStringLiteral("data");
const QString kDate = QStringLiteral("date");
const QString kArray = QStringLiteral("array");
const QString kDictionary = QStringLiteral("dictionary");

// JSON has no literal for NaN or the infinities, so these three travel as strings; every other
// double stays a JSON number.
QJsonValue encodeDouble(double value) {
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return value;
}

std::optional<double> decodeDouble(const QJsonValue& json) {
    if (json.isDouble())
        return json.toDouble();
    // A body that is neither a number nor one of the three words that encodeDouble() writes ends
    // in nullopt, so {"double": "1.5"} is rejected.
    const QString text = json.toString();
    if (text == QLatin1String("nan"))
        return std::nan("");
    if (text == QLatin1String("inf"))
        return INFINITY;
    if (text == QLatin1String("-inf"))
        return -INFINITY;
    return std::nullopt;
}

} // namespace

// Knows only the canonical types. QVariant(5) holds an int and gives nullopt here, while its
// normalized form holds a qlonglong and gives Integer.
std::optional<Kind> kindOf(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool: return Kind::Bool;
    case QMetaType::LongLong: return Kind::Integer;
    case QMetaType::Double: return Kind::Double;
    case QMetaType::QString: return Kind::String;
    case QMetaType::QByteArray: return Kind::Data;
    case QMetaType::QDateTime: return Kind::Date;
    case QMetaType::QVariantList: return Kind::Array;
    case QMetaType::QVariantMap: return Kind::Dictionary;
    default: return std::nullopt;
    }
}

std::optional<QVariant> normalize(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray: return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
    // Every value of these narrower types fits in 64 signed bits, so no range check is needed
    // here, unlike for the unsigned types below.
    case QMetaType::UChar: return QVariant(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong v = value.toULongLong();
        // The upper half of the unsigned range has no signed counterpart: 9223372036854775807
        // passes, while 9223372036854775808 would turn negative in the cast and is refused
        // instead.
        if (v > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max()))
            return std::nullopt;
        return QVariant(static_cast<qlonglong>(v));
    }
    case QMetaType::Float: return QVariant(value.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        // An invalid date has no text form that decode() could read back, so it is refused before
        // it can reach a file.
        if (!date.isValid())
            return std::nullopt;
        // With one time zone for all dates, the same instant always encodes to the same text:
        // 12:00 at +02:00 and 10:00 UTC both become 10:00 UTC.
        return QVariant(date.toUTC());
    }
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& text : value.toStringList())
            list.append(text);
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& element : value.toList()) {
            auto normal = normalize(element);
            // Refusing the whole list, rather than dropping the element, keeps the positions of
            // the others from shifting unnoticed.
            if (!normal)
                return std::nullopt;
            list.append(*normal);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            auto normal = normalize(it.value());
            if (!normal)
                return std::nullopt;
            map.insert(it.key(), *normal);
        }
        return QVariant(map);
    }
    default: return std::nullopt;
    }
}

// Expects a normalized value, since the switch covers just the canonical types.
QJsonValue encode(const QVariant& value) {
    QJsonObject tagged;
    switch (value.metaType().id()) {
    case QMetaType::Bool: tagged.insert(kBool, value.toBool()); break;
    // Written as decimal text because many JSON readers hold numbers as doubles, which are exact
    // only up to 2^53: 9007199254740993 would come back as 9007199254740992.
    case QMetaType::LongLong: tagged.insert(kInteger, QString::number(value.toLongLong())); break;
    case QMetaType::Double: tagged.insert(kDouble, encodeDouble(value.toDouble())); break;
    case QMetaType::QString: tagged.insert(kString, value.toString()); break;
    case QMetaType::QByteArray: tagged.insert(kData, QString::fromLatin1(value.toByteArray().toBase64())); break;
    case QMetaType::QDateTime: tagged.insert(kDate, value.toDateTime().toUTC().toString(Qt::ISODateWithMs)); break;
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList())
            array.append(encode(element));
        tagged.insert(kArray, array);
        break;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), encode(it.value()));
        tagged.insert(kDictionary, object);
        break;
    }
    // Reached by a type that normalize() would have converted or refused. decode() rejects the
    // null, and with it any array or dictionary that contains it.
    default: return QJsonValue::Null;
    }
    return tagged;
}

std::optional<QVariant> decode(const QJsonValue& json) {
    const QJsonObject tagged = json.toObject();
    // toObject() gives an empty object for JSON of another type, so this one test turns away null,
    // bare numbers and arrays as well as objects with several keys. It also makes begin() below
    // valid.
    if (tagged.size() != 1)
        return std::nullopt;
    const QString tag = tagged.begin().key();
    const QJsonValue body = tagged.begin().value();
    if (tag == kBool && body.isBool())
        return QVariant(body.toBool());
    if (tag == kInteger && body.isString()) {
        bool ok = false;
        // Text that is not a whole number, or that lies outside the 64-bit range, clears ok and is
        // rejected rather than read as 0.
        const qlonglong v = body.toString().toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(v)) : std::nullopt;
    }
    if (tag == kDouble) {
        auto v = decodeDouble(body);
        return v ? std::optional<QVariant>(QVariant(*v)) : std::nullopt;
    }
    if (tag == kString && body.isString())
        return QVariant(body.toString());
    if (tag == kData && body.isString()) {
        // Without the abort option Qt skips characters outside the base64 alphabet and returns
        // altered bytes; with it, damaged text fails as a whole.
        auto result =
            QByteArray::fromBase64Encoding(body.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return result ? std::optional<QVariant>(QVariant(*result)) : std::nullopt;
    }
    if (tag == kDate && body.isString()) {
        const QDateTime date = QDateTime::fromString(body.toString(), Qt::ISODateWithMs);
        // Text without a zone suffix is read as local time and then converted; text from encode()
        // carries the UTC mark and so means the same instant on every machine.
        return date.isValid() ? std::optional<QVariant>(QVariant(date.toUTC())) : std::nullopt;
    }
    if (tag == kArray && body.isArray()) {
        QVariantList list;
        for (const QJsonValue& element : body.toArray()) {
            auto value = decode(element);
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
        return QVariant(list);
    }
    if (tag == kDictionary && body.isObject()) {
        QVariantMap map;
        const QJsonObject object = body.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            auto value = decode(it.value());
            if (!value)
                return std::nullopt;
            map.insert(it.key(), *value);
        }
        return QVariant(map);
    }
    // An unknown tag ends here, and so does a known tag whose body has the wrong JSON type, such
    // as {"bool": "true"}.
    return std::nullopt;
}

} // namespace nuvra::platform::typedvalue
