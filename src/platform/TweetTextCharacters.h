#pragma once

#include <QStringView>

#include <string_view>

namespace nuvra::platform::tweettext {

// Small character classes shared by the text scanners. Positions are UTF-16 offsets.

// The code point at i (a lone surrogate stands for itself) and its length in UTF-16 units.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype* units = nullptr);
// The code point that ends just before i, or 0 at the start of the text.
char32_t codePointBefore(QStringView text, qsizetype i);

inline bool isOneOf(char32_t c, std::u32string_view set) {
    return set.find(c) != std::u32string_view::npos;
}
inline bool isAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isAsciiDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
inline bool isAsciiAlnum(char32_t c) {
    return isAsciiLetter(c) || isAsciiDigit(c);
}
bool isAsciiPunctuation(char32_t c);
// Space separators, line and paragraph breaks and the other whitespace controls.
bool isWhitespace(char32_t c);
// Letters with diacritics from the Latin blocks (and the combining diacritics).
bool isLatinAccent(char32_t c);
// Bidirectional embedding, override and isolate controls.
bool isDirectionalMark(char32_t c);
// Characters a post may not contain.
inline bool isInvalidCharacter(char32_t c) {
    return c == 0xFFFE || c == 0xFEFF || c == 0xFFFF;
}

// Hashtag characters: letters and marks ("alpha"), plus decimal digits, "_" and a few joiners
// and script punctuation that live inside words ("alphanumeric").
bool isHashtagAlpha(char32_t c);
bool isHashtagAlphanumeric(char32_t c);

// Length in UTF-16 units of the emoji sequence (one emoji with its modifiers, variation selector,
// keycap, tags, flag pair or zero-width-joined parts) starting at i, or 0 when none starts there.
qsizetype emojiSequenceLength(QStringView text, qsizetype i);

} // namespace nuvra::platform::tweettext
