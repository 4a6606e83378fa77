#include "platform/ui/TextLayoutCache.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <cmath>

namespace platform {

namespace {

QList<QTextLayout::FormatRange> formatsFor(const AttributedText& text, const TextLayoutStyle& style, int visibleLength) {
    QList<QTextLayout::FormatRange> formats;
    auto clip = [visibleLength](int start, int end, auto&& add) {
        end = std::min(end, visibleLength);
        if (end > start)
            add(start, end - start);
    };
    for (const auto& run : text.fonts().runs())
        clip(run.start, run.end, [&](int start, int length) {
            QTextCharFormat format;
            format.setFont(run.value);
            formats.append({start, length, format});
        });
    for (const auto& run : text.foregrounds().runs())
        clip(run.start, run.end, [&](int start, int length) {
            QTextCharFormat format;
            format.setForeground(run.value);
            formats.append({start, length, format});
        });
    if (style.linkColor.isValid())
        for (const auto& run : text.links().runs())
            clip(run.start, run.end, [&](int start, int length) {
                QTextCharFormat format;
                format.setForeground(style.linkColor);
                formats.append({start, length, format});
            });
    return formats;
}

QString displayString(const QString& text) {
    QString shown = text;
    // QTextLayout breaks lines only at the Unicode line separator; it has the same UTF-16 length.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return shown;
}

} // namespace

LaidOutText layOutText(const AttributedText& text, const TextLayoutStyle& style, int width) {
    LaidOutText result;
    result.width = width;
    result.revision = text.revision();
    const QFont& font = text.attributes().font;
    QString shown = displayString(text.text());
    int visibleLength = int(shown.size());
    if (style.maximumLineCount == 1) {
        shown.replace(QChar::LineSeparator, QLatin1Char(' '));
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(shown) > width) {
            const QString elided = metrics.elidedText(shown, Qt::ElideRight, width);
            visibleLength = std::max(0, int(elided.size()) - 1);
            shown = elided;
        }
    }
    result.layout = std::make_unique<QTextLayout>(shown, font);
    QTextOption option;
    option.setWrapMode(style.maximumLineCount == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    result.layout->setTextOption(option);
    result.layout->setCacheEnabled(true);
    const auto formats = formatsFor(text, style, visibleLength);
    if (!formats.isEmpty())
        result.layout->setFormats(formats);

    const qreal spacing = text.attributes().lineSpacing;
    qreal y = 0;
    result.layout->beginLayout();
    for (;;) {
        QTextLine line = result.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++result.lineCount;
        if (style.maximumLineCount > 0 && result.lineCount >= style.maximumLineCount)
            break;
        y += spacing;
    }
    result.layout->endLayout();
    if (result.lineCount > 0 && (style.maximumLineCount == 0 || result.lineCount < style.maximumLineCount))
        y -= spacing; // no space after the last line
    result.height = int(std::ceil(std::max<qreal>(0, y)));
    return result;
}

int characterAt(const QTextLayout& layout, const QPointF& point) {
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QRectF rect = line.naturalTextRect();
        if (point.y() < rect.top() || point.y() >= rect.bottom())
            continue;
        if (point.x() < rect.left() || point.x() >= rect.right())
            return -1;
        const int position = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        if (position < line.textStart() || position >= line.textStart() + line.textLength())
            return -1;
        return position;
    }
    return -1;
}

} // namespace platform
