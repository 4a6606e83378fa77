#pragma once

// Internal to the JSON value: reading the tape a parsed document is kept as.
//
// Each tape word holds a type character in its top byte and a payload in the low 56 bits:
// '{' / '[' carry the index just past their matching '}' / ']' in the low 32 bits; '"' carries the
// offset of the string in the string buffer (a 32-bit little-endian length, then the UTF-8 bytes);
// 'l', 'u' and 'd' (int64, uint64, double) keep their value in the next word; 't', 'f', 'n' are
// true, false and null. Word 0 is the root marker, the value itself starts at word 1.

#include "api/JSON.h"

#include <QByteArrayView>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace nuvra::api {

struct JSONDocument {
    std::unique_ptr<uint64_t[]> tape;
    std::unique_ptr<uint8_t[]> strings;
};

struct JSONTapeAccess {
    static constexpr quint32 kRootIndex = 1;

    static char type(const JSONDocument& document, quint32 index) { return char(document.tape[index] >> 56); }

    // The index of the next value after the one at `index`.
    static quint32 after(const JSONDocument& document, quint32 index) {
        switch (type(document, index)) {
        case '{':
        case '[': return quint32(document.tape[index]);
        case 'l':
        case 'u':
        case 'd': return index + 2;
        default: return index + 1;
        }
    }

    // The index of the closing '}' or ']' of the container at `index`.
    static quint32 closing(const JSONDocument& document, quint32 index) { return quint32(document.tape[index]) - 1; }

    static QByteArrayView stringBytes(const JSONDocument& document, quint32 index) {
        const uint64_t offset = document.tape[index] & 0x00FFFFFFFFFFFFFFull;
        uint32_t length;
        std::memcpy(&length, document.strings.get() + offset, sizeof length);
        return QByteArrayView(document.strings.get() + offset + sizeof length, qsizetype(length));
    }

    static double number(const JSONDocument& document, quint32 index) {
        const uint64_t bits = document.tape[index + 1];
        switch (type(document, index)) {
        case 'l': return double(std::bit_cast<int64_t>(bits));
        case 'u': return double(bits);
        default: return std::bit_cast<double>(bits);
        }
    }

    static JSON element(const std::shared_ptr<const JSONDocument>& document, quint32 index) {
        JSON value;
        switch (type(*document, index)) {
        case '"': value.kind_ = JSON::Kind::String; break;
        case '{': value.kind_ = JSON::Kind::Object; break;
        case '[': value.kind_ = JSON::Kind::Array; break;
        case 'l':
        case 'u':
        case 'd':
            value.kind_ = JSON::Kind::Number;
            value.number_ = number(*document, index);
            return value;
        case 't':
        case 'f':
            value.kind_ = JSON::Kind::Bool;
            value.bool_ = type(*document, index) == 't';
            return value;
        case 'n': value.kind_ = JSON::Kind::Null; return value;
        default: return value;
        }
        value.onTape_ = true;
        value.tapeIndex_ = index;
        value.storage_ = document;
        return value;
    }

    static const JSONDocument& document(const JSON& value) {
        return *static_cast<const JSONDocument*>(value.storage_.get());
    }
    static std::shared_ptr<const JSONDocument> documentPointer(const JSON& value) {
        return std::static_pointer_cast<const JSONDocument>(value.storage_);
    }
    static bool onTape(const JSON& value) { return value.onTape_; }
    static quint32 index(const JSON& value) { return value.tapeIndex_; }
    template <typename T>
    static const T& built(const JSON& value) {
        return *static_cast<const T*>(value.storage_.get());
    }
};

} // namespace nuvra::api
