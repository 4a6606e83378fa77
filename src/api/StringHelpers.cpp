/*
 * Text helpers that keep no state: a regular-expression test, a query-string parser, an HTML
 * character-reference decoder and a cut by visible characters. The decoder walks from one "&" to
 * the next ";" and hands each candidate to decodeCharacterReference, which picks between a number
 * in base 16 or 10 and a table of names. Malformed input raises no error: it yields false, is
 * skipped, or is copied through.
 */
#include "api/StringHelpers.h"

#include "api/HtmlEntities.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <optional>

namespace nuvra::api {

namespace {

// Gives nothing for an empty number, a foreign digit, a value over 32 bits or a code point that is
// no character. The caller then leaves the reference as it was written.
std::optional<char32_t> decodeNumericReference(QStringView digits, int base) {
    // An unsigned 32-bit number: one leading "+" (or "-" for zero), then digits only.
    QStringView rest = digits;
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == QLatin1Char('+') || rest.front() == QLatin1Char('-'))) {
        negative = rest.front() == QLatin1Char('-');
        rest = rest.sliced(1);
    }
    if (rest.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar ch : rest) {
        const int digit = ch.isDigit() && ch.unicode() < 0x80 ? ch.unicode() - '0'
                          : base == 16 && ch.toLower() >= QLatin1Char('a') && ch.toLower() <= QLatin1Char('f')
                              ? ch.toLower().unicode() - 'a' + 10
                              : -1;
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * quint64(base) + quint64(digit);
        // Checked after each digit, so `value` is at most 32 bits wide before the next
        // multiplication and the 64-bit arithmetic can't overflow, however long the digits run.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // "-0" passes and gives U+0000, while "-5" is refused.
    if (negative && value != 0)
        return std::nullopt;
    // Surrogate halves and values above U+10FFFF are not characters on their own.
    if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return std::nullopt;
    return char32_t(value);
}

std::optional<char32_t> decodeCharacterReference(QStringView reference) {
    // The slice drops the three-character prefix and the final ";": "&#x41;" has 6 characters, so
    // 2 are taken from offset 3, and "41" in base 16 is "A". "&#x;" leaves an empty number, which
    // is refused.
    if (reference.startsWith(QLatin1String("&#x")) || reference.startsWith(QLatin1String("&#X")))
        return decodeNumericReference(reference.sliced(3, reference.size() - 4), 16);
    if (reference.startsWith(QLatin1String("&#")))
        return decodeNumericReference(reference.sliced(2, reference.size() - 3), 10);
    const auto& table = htmlNamedCharacterReferences();
    // The lookup uses the whole reference, "&" and ";" included, and its case counts.
    const auto it = table.constFind(reference.toString());
    if (it == table.cend())
        return std::nullopt;
    return it.value();
}

} // namespace

bool matches(const QString& text, const QString& pattern) {
    const QRegularExpression expression(pattern);
    if (!expression.isValid())
        return false;
    return expression.match(text).hasMatch();
}

QHash<QString, QString> queryParameters(const QString& text) {
    QHash<QString, QString> parameters;
    const qsizetype length = text.size();
    qsizetype position = 0;
    // Only computes an offset; `position` moves in scanUpTo, when it finds text, and in consume.
    auto skipped = [&](qsizetype from) {
        while (from < length && text.at(from).isSpace())
            ++from;
        return from;
    };
    // Up to the next `delimiter` or the end; nothing when no character is there.
    auto scanUpTo = [&](QChar delimiter) -> std::optional<QString> {
        const qsizetype start = skipped(position);
        qsizetype end = text.indexOf(delimiter, start);
        if (end < 0)
            end = length;
        if (end == start)
            return std::nullopt;
        position = end;
        return text.sliced(start, end - start);
    };
    auto consume = [&](QChar expected) {
        const qsizetype at = skipped(position);
        if (at < length && text.at(at) == expected)
            position = at + 1;
    };

    // Every round moves forward, since it takes either a key or the "=" standing in its place. In
    // "a=1&b=&c=3" the value of "b" is empty, so scanUpTo stays put, the "&" is consumed and the
    // result holds "a" and "c".
    while (skipped(position) < length) {
        const std::optional<QString> key = scanUpTo(QLatin1Char('='));
        consume(QLatin1Char('='));
        const std::optional<QString> value = scanUpTo(QLatin1Char('&'));
        consume(QLatin1Char('&'));
        if (key && value)
            parameters.insert(*key, *value);
    }
    return parameters;
}

HtmlDecodedText htmlEntitiesDecoded(const QString& text) {
    HtmlDecodedText result;
    result.text.reserve(text.size());
    qsizetype position = 0;
    while (true) {
        const qsizetype ampersand = text.indexOf(QLatin1Char('&'), position);
        if (ampersand < 0) {
            result.text += QStringView(text).sliced(position);
            break;
        }
        result.text += QStringView(text).sliced(position, ampersand - position);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), ampersand);
        // With no ";" left, no later "&" can start a reference either, so the rest is copied and
        // the loop ends.
        if (semicolon < 0) {
            result.text += QStringView(text).sliced(ampersand);
            break;
        }
        const QStringView candidate = QStringView(text).sliced(ampersand, semicolon - ampersand + 1);
        position = semicolon + 1;
        if (const std::optional<char32_t> character = decodeCharacterReference(candidate)) {
            result.text += QString::fromUcs4(&*character, 1);
            // For "a &lt; b" the "&" stands at 2 and the candidate has 4 characters, so the entry
            // is {2, 3}.
            result.replacements.append({ampersand, candidate.size() - 1});
        } else {
            result.text += candidate;
        }
    }
    return result;
}

QString substring(const QString& text, qsizetype lower, qsizetype upper) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Turns a count of grapheme clusters into a UTF-16 offset by walking from the start of the
    // text. For "e" with a combining accent followed by "x", 1 gives offset 2 and 2 gives offset
    // 3. A count beyond the end gives the text's length.
    auto offsetOf = [&](qsizetype characters) {
        finder.toStart();
        qsizetype offset = 0;
        for (qsizetype i = 0; i < characters && offset >= 0 && offset < text.size(); ++i)
            offset = finder.toNextBoundary();
        return offset < 0 ? text.size() : offset;
    };
    const qsizetype start = offsetOf(lower);
    const qsizetype end = offsetOf(upper);
    // An `upper` below `lower` gives an empty string rather than a negative length.
    return text.sliced(start, qMax<qsizetype>(0, end - start));
}

} // namespace nuvra::api
