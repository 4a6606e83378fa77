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

qsizetype characterCount(const QString& text) {
    if (isOneUnitPerCharacter(text))
        return text.size();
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
