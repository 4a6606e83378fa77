#include "model/TextPositions.h"

#include <QTextBoundaryFinder>

namespace nuvra::model::text {

bool isOneUnitPerCharacter(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Nothing below U+0300 joins a neighbour into one character except CR LF.
        if (u >= 0x300 || u == u'\r')
            return false;
    }
    return true;
}

bool isOneScalarPerCharacter(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t scalar = text[i].unicode();
        if (scalar < 0x300) {
            if (scalar == u'\r')
                return false;
            continue;
        }
        if (QChar::isHighSurrogate(scalar) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(char16_t(scalar), text[i + 1].unicode());
            ++i;
        }
        switch (QChar::category(scalar)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
            return false;
        default:
            break;
        }
        const bool hangulJamo = (scalar >= 0x1100 && scalar <= 0x11FF) || (scalar >= 0xA960 && scalar <= 0xA97F) ||
                                (scalar >= 0xD7B0 && scalar <= 0xD7FF);
        const bool regionalIndicator = scalar >= 0x1F1E6 && scalar <= 0x1F1FF;
        const bool emojiModifier = scalar >= 0x1F3FB && scalar <= 0x1F3FF;
        const bool spacingVowel = scalar == 0x0E33 || scalar == 0x0EB3;  // Thai and Lao AM
        if (hangulJamo || regionalIndicator || emojiModifier || spacingVowel)
            return false;
    }
    return true;
}

qsizetype characterCount(const QString& text) {
    if (isOneUnitPerCharacter(text))
        return text.size();
    if (isOneScalarPerCharacter(text))
        return scalarCount(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

qsizetype scalarCount(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

qsizetype offsetAfterCharacters(const QString& text, qsizetype n) {
    if (n <= 0)
        return 0;
    if (isOneUnitPerCharacter(text))
        return qMin(n, text.size());
    if (isOneScalarPerCharacter(text))
        return offsetAfterScalars(text, n);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text.size();
        position = next;
    }
    return position;
}

qsizetype offsetAfterScalars(QStringView text, qsizetype n) {
    qsizetype i = 0;
    for (qsizetype count = 0; count < n && i < text.size(); ++count) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++i;
    }
    return i;
}

}  // namespace nuvra::model::text
