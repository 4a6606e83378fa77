#pragma once

#include "api/TwitterError.h"

#include <QAnyStringView>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace nuvra::api {

// A decoded reply of the service: string, number, object, array, bool, null or invalid.
//
// Immutable, cheap to copy and safe to hand to another thread by value. A parsed value views the
// parsed document it came from (sharing its ownership) and converts a string to QString only when
// it is read; values built in code hold their own nodes.
//
// Every accessor is total: a lookup on a missing key, an index outside an array or a value of the
// wrong kind gives `invalid` (or absent for the as... readers), so lookups chain without checks:
// json["user"]["entities"]["url"]["urls"][0]["expanded_url"].asString().
class JSON {
public:
    enum class Kind : quint8 { String, Number, Object, Array, Bool, Null, Invalid };

    using Array = QList<JSON>;
    using Object = QMap<QString, JSON>;

    // invalid
    JSON() = default;
    JSON(std::nullptr_t) : kind_(Kind::Null) {}
    JSON(bool value) : kind_(Kind::Bool), bool_(value) {}
    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) JSON(T value)
        : kind_(Kind::Number), number_(double(value)) {}
    JSON(const char* utf8);
    JSON(const QString& text);
    JSON(const Array& elements);
    JSON(const Object& members);

    // Literal forms: JSON::array({1, true, "a"}), JSON::object({{"a", 1}, {"b", nullptr}}).
    // A later pair with the same key replaces an earlier one.
    static JSON array(std::initializer_list<JSON> elements);
    static JSON object(std::initializer_list<std::pair<QString, JSON>> members);

    // Any Qt value: JSON as is; lists and string-keyed maps/hashes element by element; QByteArray
    // parsed as JSON text (invalid when it does not parse); QString as string; Booleans as bool;
    // every other number as number; anything else (a null or empty QVariant among it) as null.
    static JSON fromVariant(const QVariant& value);

    // Parses JSON text (UTF-8; the top level must be an object or an array). Fails with a
    // TwitterError of kind jsonParseError whose message describes what is wrong.
    static std::variant<JSON, TwitterError> parse(QByteArrayView data);
    // The same parse, giving invalid instead of an error.
    static JSON fromData(QByteArrayView data);

    Kind kind() const { return kind_; }

    std::optional<QString> asString() const;
    std::optional<double> asDouble() const;
    // The number truncated toward zero; absent when not finite or outside [-2^63, 2^63).
    std::optional<qint64> asInteger() const;
    // Only a bool: a number 0 or 1 is not a Boolean.
    std::optional<bool> asBool() const;
    // Bind the result to a variable before iterating it: a range-for over *json.asArray() would
    // iterate a destroyed temporary.
    std::optional<Array> asArray() const;
    std::optional<Object> asObject() const;

    JSON operator[](QAnyStringView key) const;
    // Walks to the element: to visit every element, iterate asArray() instead.
    JSON operator[](qsizetype index) const;
    // Like operator[](key), but absent instead of invalid.
    std::optional<JSON> memberIfPresent(QAnyStringView key) const;

    // Indented text for logs and diagnostics (not JSON to be read back): strings in double quotes
    // with '"' escaped, carriage returns dropped and line feeds written as \n; numbers as their
    // shortest text with ".0" for integral values; invalid as the empty text.
    QString prettyDescription(const QString& indent = QStringLiteral("  "), int level = 0) const;
    QString description() const { return prettyDescription(); }

    // Same kind and equal payloads. invalid equals nothing, not even itself; NaN equals nothing.
    friend bool operator==(const JSON& left, const JSON& right);

private:
    friend struct JSONTapeAccess;

    Kind kind_ = Kind::Invalid;
    bool bool_ = false;
    bool onTape_ = false;
    quint32 tapeIndex_ = 0;
    double number_ = 0;
    // The parsed document (onTape_), or the built QString, Array or Object.
    std::shared_ptr<const void> storage_;
};

} // namespace nuvra::api

Q_DECLARE_METATYPE(nuvra::api::JSON)
