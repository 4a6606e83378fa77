#include "model/SourceAnchor.h"

namespace nuvra::model {

namespace {

bool isLineBreak(QChar c) {
    // What "." of the platform's regular expressions does not match.
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

QString anchorText(const QString& source) {
    const QStringView text(source);
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u"<a", from, Qt::CaseInsensitive);
        if (open < 0)
            return {};
        from = open + 1;
        qsizetype i = open + 2;
        if (i >= text.size() || !text[i].isSpace())
            continue;
        const qsizetype close = text.indexOf(u'>', i);
        if (close < 0)
            return {};
        // (.+) is greedy and stops at the first line break: take the last "</a>" before it.
        const qsizetype contentStart = close + 1;
        qsizetype lineEnd = contentStart;
        while (lineEnd < text.size() && !isLineBreak(text[lineEnd]))
            ++lineEnd;
        const QStringView line = text.sliced(contentStart, lineEnd - contentStart);
        const qsizetype end = line.lastIndexOf(u"</a>", -1, Qt::CaseInsensitive);
        if (end >= 1)
            return line.first(end).toString();
    }
}

} // namespace nuvra::model
