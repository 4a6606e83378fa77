/*
 * Classifies code points and measures emoji sequences in UTF-16 text. Scanners step through a text
 * with codePointAt() and codePointBefore(), then pass the result to the class tests, which look at
 * one code point and keep no state. emojiSequenceLength() builds on both: it tries keycaps, then
 * flags, then pictographs with their modifiers and joined parts. Its answer is a count of UTF-16
 * units, so a caller can add it straight to its position.
 */
#include "platform/TweetTextCharacters.h"

#include <QChar>

namespace nuvra::platform::tweettext {

// Needs i inside the text. The units D83D DE00 give 0x1F600 with a length of 2; a high surrogate
// at the very end gives itself with a length of 1.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype* units) {
    const char16_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        if (units)
            *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
    }
    if (units)
        *units = 1;
    return c;
}

char32_t codePointBefore(QStringView text, qsizetype i) {
    if (i <= 0)
        return 0;
    const char16_t c = text.at(i - 1).unicode();
    if (QChar::isLowSurrogate(c) && i >= 2 && text.at(i - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(i - 2).unicode(), c);
    return c;
}

bool isAsciiPunctuation(char32_t c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

bool isWhitespace(char32_t c) {
    // Of the control characters, just tab to carriage return (0x09 to 0x0D) count; 0x1F, for
    // example, does not.
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    return (c >= 0x2000 && c <= 0x200A) || isOneOf(c, U"\u0085\u00A0\u1680\u180E\u2028\u2029\u202F\u205F\u3000");
}

bool isLatinAccent(char32_t c) {
    if (c < 0xC0)
        return false;
    // The multiplication and division signs sit among the accented letters of this block.
    if (c <= 0xFF)
        return c != 0xD7 && c != 0xF7;
    return (c >= 0x100 && c <= 0x24F) || c == 0x253 || c == 0x254 || c == 0x256 || c == 0x257 || c == 0x259 ||
           c == 0x25B || c == 0x263 || c == 0x268 || c == 0x26F || c == 0x272 || c == 0x289 || c == 0x28B ||
           c == 0x2BB || (c >= 0x300 && c <= 0x36F) || (c >= 0x1E00 && c <= 0x1EFF);
}

bool isDirectionalMark(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isHashtagAlpha(char32_t c) {
    if (c < 0x80)
        return isAsciiLetter(c);
    const QChar::Category category = QChar::category(c);
    // Both tests compare enum values, so they rely on Qt declaring the three mark categories next
    // to each other, and likewise the five letter categories.
    return (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing) ||
           (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other);
}

bool isHashtagAlphanumeric(char32_t c) {
    if (c < 0x80)
        return isAsciiAlnum(c) || c == '_';
    // Joiners and script punctuation that occur inside words.
    constexpr std::u32string_view kInsideWords =
        U"\u00B7\u05BE\u05F3\u05F4\u0F0B\u0F0C\u200C\u200D\u3003\u301C\u309B\u309C\u30A0\u30FB\uA67E\uFF5E";
    return isOneOf(c, kInsideWords) || isHashtagAlpha(c) || QChar::category(c) == QChar::Number_DecimalDigit;
}

namespace {

constexpr int kMaxJoinedParts = 4;

bool isRegionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}
bool isSkinToneModifier(char32_t c) {
    return c >= 0x1F3FB && c <= 0x1F3FF;
}
bool isTag(char32_t c) {
    return c >= 0xE0020 && c <= 0xE007E;
}

// Pictographs that can be shown as emoji. Those of the supplementary planes always are; those of
// the basic plane only when a variation selector, skin tone or joiner makes them one.
bool isPictographic(char32_t c) {
    if (c >= 0x1F000 && c <= 0x1FAFF)
        return true;
    if (c >= 0x2600 && c <= 0x27BF)
        return true;
    constexpr std::u32string_view kSingles =
        U"\u00A9\u00AE\u203C\u2049\u2122\u2139\u2328\u2388\u23CF\u24C2\u25B6\u25C0\u2934\u2935\u2B50\u2B55"
        U"\u3030\u303D\u3297\u3299";
    return isOneOf(c, kSingles) || (c >= 0x2194 && c <= 0x2199) || (c >= 0x21A9 && c <= 0x21AA) ||
           (c >= 0x231A && c <= 0x231B) || (c >= 0x23E9 && c <= 0x23F3) || (c >= 0x23F8 && c <= 0x23FA) ||
           (c >= 0x25AA && c <= 0x25AB) || (c >= 0x25FB && c <= 0x25FE) || (c >= 0x2B05 && c <= 0x2B07) ||
           (c >= 0x2B1B && c <= 0x2B1C);
}

// Consumes the presentation selector, skin tone and tag sequence after one pictograph.
// Returns the new position; sets qualified when something marks the pictograph as an emoji.
qsizetype consumeEmojiModifiers(QStringView text, qsizetype j, char32_t base, bool* qualified) {
    const qsizetype n = text.size();
    if (j < n && text.at(j).unicode() == 0xFE0F) {
        ++j;
        *qualified = true;
    }
    qsizetype units = 0;
    if (j < n && isSkinToneModifier(codePointAt(text, j, &units))) {
        j += units;
        *qualified = true;
        if (j < n && text.at(j).unicode() == 0xFE0F)
            ++j;
    }
    // A tag sequence follows the black flag and must close with U+E007F, which isTag() leaves out
    // so that the loop stops there. Without that end mark j stays put and the tags are not counted
    // as part of the emoji.
    if (base == 0x1F3F4 && j < n && isTag(codePointAt(text, j, &units))) {
        qsizetype k = j;
        while (k < n && isTag(codePointAt(text, k, &units)))
            k += units;
        if (k < n && codePointAt(text, k, &units) == 0xE007F)
            j = k + units;
    }
    return j;
}

} // namespace

qsizetype emojiSequenceLength(QStringView text, qsizetype i) {
    const qsizetype n = text.size();
    qsizetype units = 0;
    const char32_t c = codePointAt(text, i, &units);
    // Keycaps: "1" FE0F 20E3 gives 3 and "1" 20E3 gives 2, while a plain "1" gives 0 and stays
    // ordinary text.
    if (c == '#' || c == '*' || isAsciiDigit(c)) {
        qsizetype j = i + 1;
        if (j < n && text.at(j).unicode() == 0xFE0F)
            ++j;
        return (j < n && text.at(j).unicode() == 0x20E3) ? j + 1 - i : 0;
    }
    // Tested before isPictographic(), whose first range contains these indicators too. A pair
    // makes one flag of 2 + 2 = 4 units; a single one counts as 2.
    if (isRegionalIndicator(c)) {
        qsizetype next = 0;
        if (i + units < n && isRegionalIndicator(codePointAt(text, i + units, &next)))
            return units + next;
        return units;
    }
    if (!isPictographic(c))
        return 0;
    if (i + units < n && text.at(i + units).unicode() == 0xFE0E)
        return 0; // text presentation
    // U+2764 alone therefore gives 0, but 2 when FE0F follows it.
    bool qualified = c > 0xFFFF;
    qsizetype j = consumeEmojiModifiers(text, i + units, c, &qualified);
    // The longest emoji sequences join four pictographs (families, couples); a longer chain is
    // several emoji, so joiners cannot make a long run of pictographs weigh as one.
    int parts = 1;
    // Man, joiner, woman, joiner, girl measures 2 + 1 + 2 + 1 + 2 = 8. A joiner with no pictograph
    // after it is left out of the length.
    while (parts < kMaxJoinedParts && j + 1 < n && text.at(j).unicode() == 0x200D) {
        qsizetype partUnits = 0;
        const char32_t part = codePointAt(text, j + 1, &partUnits);
        if (!isPictographic(part))
            break;
        qualified = true;
        ++parts;
        j = consumeEmojiModifiers(text, j + 1 + partUnits, part, &qualified);
    }
    return qualified ? j - i : 0;
}

} // namespace nuvra::platform::tweettext
