#include "api/JSON.h"

#include "api/JSONTape.h"

#include <cmath>

namespace nuvra::api {

namespace {

using Tape = JSONTapeAccess;

// The key as UTF-8 bytes, without copying when it already is UTF-8 or ASCII.
class Utf8Key {
public:
    explicit Utf8Key(QAnyStringView key) {
        key.visit([this](auto view) {
            using View = decltype(view);
            if constexpr (std::is_same_v<View, QStringView>) {
                bytes_ = storage_ = view.toUtf8();
            } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
                bool ascii = true;
                for (char c : view)
                    ascii = ascii && uchar(c) < 0x80;
                if (ascii)
                    bytes_ = QByteArrayView(view.data(), view.size());
                else
                    bytes_ = storage_ = QString(view).toUtf8();
            } else {
                // A UTF-8 view.
                bytes_ = QByteArrayView(reinterpret_cast<const char*>(view.data()), view.size());
            }
        });
    }
    QByteArrayView bytes() const { return bytes_; }

private:
    QByteArray storage_;
    QByteArrayView bytes_;
};

// Index of the value of the last member named `key` of the tape object at `index`, or 0.
quint32 tapeMember(const JSONDocument& document, quint32 index, QByteArrayView key) {
    quint32 found = 0;
    const quint32 end = Tape::closing(document, index);
    for (quint32 i = index + 1; i < end; i = Tape::after(document, i + 1)) {
        if (Tape::stringBytes(document, i) == key)
            found = i + 1;
    }
    return found;
}

} // namespace

JSON::JSON(const char* utf8) : JSON(QString::fromUtf8(utf8)) {}

JSON::JSON(const QString& text) : kind_(Kind::String), storage_(std::make_shared<const QString>(text)) {}

JSON::JSON(const Array& elements) : kind_(Kind::Array), storage_(std::make_shared<const Array>(elements)) {}

JSON::JSON(const Object& members) : kind_(Kind::Object), storage_(std::make_shared<const Object>(members)) {}

JSON JSON::array(std::initializer_list<JSON> elements) {
    return JSON(Array(elements));
}

JSON JSON::object(std::initializer_list<std::pair<QString, JSON>> members) {
    Object object;
    for (const auto& [key, value] : members)
        object.insert(key, value);
    return JSON(object);
}

std::optional<QString> JSON::asString() const {
    if (kind_ != Kind::String)
        return std::nullopt;
    if (onTape_) {
        const QByteArrayView bytes = Tape::stringBytes(Tape::document(*this), tapeIndex_);
        return QString::fromUtf8(bytes.data(), bytes.size());
    }
    return Tape::built<QString>(*this);
}

std::optional<double> JSON::asDouble() const {
    if (kind_ != Kind::Number)
        return std::nullopt;
    return number_;
}

std::optional<qint64> JSON::asInteger() const {
    if (kind_ != Kind::Number || !std::isfinite(number_))
        return std::nullopt;
    // -2^63 is exact as a double; 2^63 is the first value out of range.
    constexpr double lowest = -9223372036854775808.0;
    constexpr double beyond = 9223372036854775808.0;
    if (number_ < lowest || number_ >= beyond)
        return std::nullopt;
    return qint64(std::trunc(number_));
}

std::optional<bool> JSON::asBool() const {
    if (kind_ != Kind::Bool)
        return std::nullopt;
    return bool_;
}

std::optional<JSON::Array> JSON::asArray() const {
    if (kind_ != Kind::Array)
        return std::nullopt;
    if (!onTape_)
        return Tape::built<Array>(*this);
    const auto document = Tape::documentPointer(*this);
    Array elements;
    const quint32 end = Tape::closing(*document, tapeIndex_);
    for (quint32 i = tapeIndex_ + 1; i < end; i = Tape::after(*document, i))
        elements.append(Tape::element(document, i));
    return elements;
}

std::optional<JSON::Object> JSON::asObject() const {
    if (kind_ != Kind::Object)
        return std::nullopt;
    if (!onTape_)
        return Tape::built<Object>(*this);
    const auto document = Tape::documentPointer(*this);
    Object members;
    const quint32 end = Tape::closing(*document, tapeIndex_);
    for (quint32 i = tapeIndex_ + 1; i < end; i = Tape::after(*document, i + 1)) {
        const QByteArrayView key = Tape::stringBytes(*document, i);
        members.insert(QString::fromUtf8(key.data(), key.size()), Tape::element(document, i + 1));
    }
    return members;
}

JSON JSON::operator[](QAnyStringView key) const {
    return memberIfPresent(key).value_or(JSON());
}

std::optional<JSON> JSON::memberIfPresent(QAnyStringView key) const {
    if (kind_ != Kind::Object)
        return std::nullopt;
    if (onTape_) {
        const auto document = Tape::documentPointer(*this);
        const quint32 found = tapeMember(*document, tapeIndex_, Utf8Key(key).bytes());
        if (found == 0)
            return std::nullopt;
        return Tape::element(document, found);
    }
    const Object& members = Tape::built<Object>(*this);
    const auto it = members.constFind(key.toString());
    if (it == members.cend())
        return std::nullopt;
    return *it;
}

JSON JSON::operator[](qsizetype index) const {
    if (kind_ != Kind::Array || index < 0)
        return JSON();
    if (!onTape_) {
        const Array& elements = Tape::built<Array>(*this);
        return index < elements.size() ? elements.at(index) : JSON();
    }
    const auto document = Tape::documentPointer(*this);
    const quint32 end = Tape::closing(*document, tapeIndex_);
    quint32 i = tapeIndex_ + 1;
    for (qsizetype n = 0; i < end && n < index; ++n)
        i = Tape::after(*document, i);
    return i < end ? Tape::element(document, i) : JSON();
}

bool operator==(const JSON& left, const JSON& right) {
    using Kind = JSON::Kind;
    if (left.kind() != right.kind())
        return false;
    switch (left.kind()) {
    case Kind::Invalid: return false;
    case Kind::Null: return true;
    case Kind::Bool: return left.asBool() == right.asBool();
    case Kind::Number: return *left.asDouble() == *right.asDouble();
    case Kind::String:
        if (JSONTapeAccess::onTape(left) && JSONTapeAccess::onTape(right)) {
            return JSONTapeAccess::stringBytes(JSONTapeAccess::document(left), JSONTapeAccess::index(left)) ==
                   JSONTapeAccess::stringBytes(JSONTapeAccess::document(right), JSONTapeAccess::index(right));
        }
        return left.asString() == right.asString();
    case Kind::Array: {
        // Element by element, never by shared storage: an array holding invalid equals nothing.
        const JSON::Array a = *left.asArray();
        const JSON::Array b = *right.asArray();
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!(a.at(i) == b.at(i)))
                return false;
        }
        return true;
    }
    case Kind::Object: {
        const JSON::Object a = *left.asObject();
        const JSON::Object b = *right.asObject();
        if (a.size() != b.size())
            return false;
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            const auto other = b.constFind(it.key());
            if (other == b.cend() || !(it.value() == other.value()))
                return false;
        }
        return true;
    }
    }
    return false;
}

} // namespace nuvra::api
