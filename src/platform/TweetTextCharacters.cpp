#include "platform/TweetTextCharacters.h"

#include <QChar>

namespace platform::tweettext {

char32_t codePointAt(QStringView text, qsizetype i, qsizetype *units) {
  const char16_t c = text.at(i).unicode();
  if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
    if (units) *units = 2;
    return QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
  }
  if (units) *units = 1;
  return c;
}

char32_t codePointBefore(QStringView text, qsizetype i) {
  if (i <= 0) return 0;
  const char16_t c = text.at(i - 1).unicode();
  if (QChar::isLowSurrogate(c) && i >= 2 && text.at(i - 2).isHighSurrogate())
    return QChar::surrogateToUcs4(text.at(i - 2).unicode(), c);
  return c;
}

bool isAsciiPunctuation(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

bool isWhitespace(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x180E: case 0x2028: case 0x2029: case 0x202F:
    case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool isLatinAccent(char32_t c) {
  if (c < 0xC0) return false;
  if (c <= 0xFF) return c != 0xD7 && c != 0xF7;
  return (c >= 0x100 && c <= 0x24F) || c == 0x253 || c == 0x254 || c == 0x256 || c == 0x257 ||
         c == 0x259 || c == 0x25B || c == 0x263 || c == 0x268 || c == 0x26F || c == 0x272 ||
         c == 0x289 || c == 0x28B || c == 0x2BB || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x1E00 && c <= 0x1EFF);
}

bool isDirectionalMark(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

bool isHashtagAlpha(char32_t c) {
  if (c < 0x80) return isAsciiLetter(c);
  switch (QChar::category(c)) {
    case QChar::Letter_Uppercase: case QChar::Letter_Lowercase: case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier: case QChar::Letter_Other: case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
      return true;
    default:
      return false;
  }
}

bool isHashtagAlphanumeric(char32_t c) {
  if (c < 0x80) return isAsciiAlnum(c) || c == '_';
  switch (c) {
    case 0x00B7: case 0x05BE: case 0x05F3: case 0x05F4: case 0x0F0B: case 0x0F0C: case 0x200C:
    case 0x200D: case 0x3003: case 0x301C: case 0x309B: case 0x309C: case 0x30A0: case 0x30FB:
    case 0xA67E: case 0xFF5E:
      return true;
    default:
      return isHashtagAlpha(c) || QChar::category(c) == QChar::Number_DecimalDigit;
  }
}

namespace {

constexpr int kMaxJoinedParts = 4;

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool isSkinToneModifier(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool isTag(char32_t c) { return c >= 0xE0020 && c <= 0xE007E; }

// Pictographs that can be shown as emoji. Those of the supplementary planes always are; those of
// the basic plane only when a variation selector, skin tone or joiner makes them one.
bool isPictographic(char32_t c) {
  if (c >= 0x1F000 && c <= 0x1FAFF) return true;
  if (c >= 0x2600 && c <= 0x27BF) return true;
  switch (c) {
    case 0xA9: case 0xAE: case 0x203C: case 0x2049: case 0x2122: case 0x2139: case 0x2328:
    case 0x2388: case 0x23CF: case 0x24C2: case 0x25B6: case 0x25C0: case 0x2934: case 0x2935:
    case 0x2B50: case 0x2B55: case 0x3030: case 0x303D: case 0x3297: case 0x3299:
      return true;
    default:
      return (c >= 0x2194 && c <= 0x2199) || (c >= 0x21A9 && c <= 0x21AA) ||
             (c >= 0x231A && c <= 0x231B) || (c >= 0x23E9 && c <= 0x23F3) ||
             (c >= 0x23F8 && c <= 0x23FA) || (c >= 0x25AA && c <= 0x25AB) ||
             (c >= 0x25FB && c <= 0x25FE) || (c >= 0x2B05 && c <= 0x2B07) ||
             (c >= 0x2B1B && c <= 0x2B1C);
  }
}

// Consumes the presentation selector, skin tone and tag sequence after one pictograph.
// Returns the new position; sets qualified when something marks the pictograph as an emoji.
qsizetype consumeEmojiModifiers(QStringView text, qsizetype j, char32_t base, bool *qualified) {
  const qsizetype n = text.size();
  if (j < n && text.at(j).unicode() == 0xFE0F) {
    ++j;
    *qualified = true;
  }
  qsizetype units = 0;
  if (j < n && isSkinToneModifier(codePointAt(text, j, &units))) {
    j += units;
    *qualified = true;
    if (j < n && text.at(j).unicode() == 0xFE0F) ++j;
  }
  if (base == 0x1F3F4 && j < n && isTag(codePointAt(text, j, &units))) {
    qsizetype k = j;
    while (k < n && isTag(codePointAt(text, k, &units))) k += units;
    if (k < n && codePointAt(text, k, &units) == 0xE007F) j = k + units;
  }
  return j;
}

}  // namespace

qsizetype emojiSequenceLength(QStringView text, qsizetype i) {
  const qsizetype n = text.size();
  qsizetype units = 0;
  const char32_t c = codePointAt(text, i, &units);
  if (c == '#' || c == '*' || isAsciiDigit(c)) {
    qsizetype j = i + 1;
    if (j < n && text.at(j).unicode() == 0xFE0F) ++j;
    return (j < n && text.at(j).unicode() == 0x20E3) ? j + 1 - i : 0;
  }
  if (isRegionalIndicator(c)) {
    qsizetype next = 0;
    if (i + units < n && isRegionalIndicator(codePointAt(text, i + units, &next)))
      return units + next;
    return units;
  }
  if (!isPictographic(c)) return 0;
  if (i + units < n && text.at(i + units).unicode() == 0xFE0E) return 0;  // text presentation
  bool qualified = c > 0xFFFF;
  qsizetype j = consumeEmojiModifiers(text, i + units, c, &qualified);
  // The longest emoji sequences join four pictographs (families, couples); a longer chain is
  // several emoji, so joiners cannot make a long run of pictographs weigh as one.
  int parts = 1;
  while (parts < kMaxJoinedParts && j + 1 < n && text.at(j).unicode() == 0x200D) {
    qsizetype partUnits = 0;
    const char32_t part = codePointAt(text, j + 1, &partUnits);
    if (!isPictographic(part)) break;
    qualified = true;
    ++parts;
    j = consumeEmojiModifiers(text, j + 1 + partUnits, part, &qualified);
  }
  return qualified ? j - i : 0;
}

}  // namespace platform::tweettext
