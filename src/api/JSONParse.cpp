#include "api/JSON.h"

#include "api/JSONTape.h"

#include <simdjson.h>

namespace {

// Documents above this size are parsed by a parser of their own, so a thread does not keep the
// buffers of one unusually large reply for the rest of its life.
constexpr qsizetype reusedParserLimit = 16 * 1024 * 1024;

TwitterError parseError(const QString& reason) {
    return TwitterError(reason, TwitterError::ErrorKind::jsonParseError());
}

std::variant<JSON, TwitterError> parseWith(simdjson::dom::parser& parser, QByteArrayView data) {
    simdjson::dom::document document;
    const auto result = parser.parse_into_document(document, data.data(), size_t(data.size()));
    if (result.error() != simdjson::SUCCESS)
        return parseError(QString::fromUtf8(simdjson::error_message(result.error())));
    const auto type = result.value_unsafe().type();
    if (type != simdjson::dom::element_type::OBJECT && type != simdjson::dom::element_type::ARRAY)
        return parseError(QStringLiteral("JSON text did not start with array or object"));

    auto parsed = std::make_shared<JSONDocument>();
    parsed->tape = std::move(document.tape);
    parsed->strings = std::move(document.string_buf);
    return JSONTapeAccess::element(parsed, JSONTapeAccess::rootIndex);
}

} // namespace

std::variant<JSON, TwitterError> JSON::parse(QByteArrayView data) {
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    if (data.trimmed().isEmpty())
        return parseError(QStringLiteral("No JSON text: the data is empty"));
    if (size_t(data.size()) > simdjson::SIMDJSON_MAXSIZE_BYTES)
        return parseError(QString::fromUtf8(simdjson::error_message(simdjson::CAPACITY)));
    if (data.size() > reusedParserLimit) {
        simdjson::dom::parser parser;
        return parseWith(parser, data);
    }
    thread_local simdjson::dom::parser parser;
    return parseWith(parser, data);
}

JSON JSON::fromData(QByteArrayView data) {
    auto parsed = parse(data);
    if (auto* value = std::get_if<JSON>(&parsed))
        return std::move(*value);
    return JSON();
}
