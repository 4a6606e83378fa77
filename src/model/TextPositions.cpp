#include "model/TextPositions.h"

#include "model/GraphemeBreak.h"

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
        // Only these never join a neighbour (CR aside, which joins a following LF).
        switch (graphemeBreakOf(scalar)) {
        case GraphemeBreak::Other:
        case GraphemeBreak::ExtendedPictographic:
        case GraphemeBreak::Control:
        case GraphemeBreak::LF: break;
        default: return false;
        }
    }
    return true;
}

qsizetype characterCount(const QString& text) {
    if (isOneUnitPerCharacter(text))
        return text.size();
    if (isOneScalarPerCharacter(text))
        return scalarCount(text);
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); i = nextGraphemeBoundary(text, i))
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
    qsizetype position = 0;
    for (qsizetype i = 0; i < n && position < text.size(); ++i)
        position = nextGraphemeBoundary(text, position);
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

} // namespace nuvra::model::text
