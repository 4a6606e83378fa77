#include "api/JSON.h"

#include "api/JSONParseBuffers.h"
#include "api/JSONTape.h"

#include <cstring>

namespace nuvra::api {

namespace {

// Documents above this size (a page of statuses) borrow their buffers from the shared shelf, which
// gives them back to the heap once pages stop coming. The smaller replies reuse the thread's parser,
// which stays under 1 MB.
constexpr qsizetype kThreadParserLimit = 64 * 1024;

TwitterError parseError(const QString& reason) {
    return TwitterError(reason, TwitterError::ErrorKind::jsonParseError());
}

// A copy of the part of the parsed tape and string buffer that holds the value: the parser sizes its
// buffers for the worst case (about ten times the text), a kept value needs a fraction of that.
std::shared_ptr<JSONDocument> compactCopy(const simdjson::dom::document& document) {
    const uint64_t* tape = document.tape.get();
    // The first root word points just past the last one.
    const size_t tapeLength = size_t(tape[0] & 0x00FFFFFFFFFFFFFFull);
    size_t stringsLength = 0;
    for (size_t i = 1; i < tapeLength;) {
        switch (char(tape[i] >> 56)) {
        case '"': {
            // Strings are written in tape order, so the last one ends the used part.
            const size_t offset = size_t(tape[i] & 0x00FFFFFFFFFFFFFFull);
            uint32_t length;
            std::memcpy(&length, document.string_buf.get() + offset, sizeof length);
            stringsLength = offset + sizeof length + length + 1;
            ++i;
            break;
        }
        case 'l':
        case 'u':
        case 'd': i += 2; break;
        default: ++i;
        }
    }
    auto copy = std::make_shared<JSONDocument>();
    copy->tape.reset(new uint64_t[tapeLength]);
    std::memcpy(copy->tape.get(), tape, tapeLength * sizeof(uint64_t));
    copy->strings.reset(new uint8_t[qMax<size_t>(stringsLength, 1)]);
    std::memcpy(copy->strings.get(), document.string_buf.get(), stringsLength);
    return copy;
}

std::variant<JSON, TwitterError> parseWith(ParseBuffers& buffers, QByteArrayView data) {
    const auto result = buffers.parser.parse_into_document(buffers.document, data.data(), size_t(data.size()));
    if (result.error() != simdjson::SUCCESS)
        return parseError(QString::fromUtf8(simdjson::error_message(result.error())));
    const auto type = result.value_unsafe().type();
    if (type != simdjson::dom::element_type::OBJECT && type != simdjson::dom::element_type::ARRAY)
        return parseError(QStringLiteral("JSON text did not start with array or object"));
    return JSONTapeAccess::element(compactCopy(buffers.document), JSONTapeAccess::kRootIndex);
}

} // namespace

std::variant<JSON, TwitterError> JSON::parse(QByteArrayView data) {
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    if (data.trimmed().isEmpty())
        return parseError(QStringLiteral("No JSON text: the data is empty"));
    if (size_t(data.size()) > simdjson::SIMDJSON_MAXSIZE_BYTES)
        return parseError(QString::fromUtf8(simdjson::error_message(simdjson::CAPACITY)));
    if (data.size() > kThreadParserLimit) {
        auto& shelf = ParseBufferShelf::shared();
        auto buffers = shelf.take();
        auto result = parseWith(*buffers, data);
        shelf.giveBack(std::move(buffers));
        return result;
    }
    thread_local ParseBuffers buffers;
    return parseWith(buffers, data);
}

JSON JSON::fromData(QByteArrayView data) {
    auto parsed = parse(data);
    if (auto* value = std::get_if<JSON>(&parsed))
        return std::move(*value);
    return JSON();
}

} // namespace nuvra::api
