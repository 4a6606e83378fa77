#include "kit/TextLayoutCache.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace nuvra::kit {

namespace {

// Cuts runs at the visible length, since the text after it is gone or is the ellipsis. With 8
// visible, a run 5 to 12 becomes start 5, length 3, and a run starting at 8 is dropped.
template <class T, class Make>
void appendClipped(QList<QTextLayout::FormatRange>& formats, const std::vector<TextRun<T>>& runs, int visibleLength,
                   Make make) {
    for (const auto& run : runs) {
        const int end = std::min(run.end, visibleLength);
        if (end > run.start)
            formats.append({run.start, end - run.start, make(run.value)});
    }
}

QList<QTextLayout::FormatRange> fontFormats(const AttributedText& text, int visibleLength) {
    QList<QTextLayout::FormatRange> formats;
    appendClipped(formats, text.fonts().runs(), visibleLength, [](const QFont& font) {
        QTextCharFormat format;
        format.setFont(font);
        return format;
    });
    return formats;
}

QString displayString(const QString& text) {
    QString shown = text;
    // QTextLayout breaks lines only at the Unicode line separator; it has the same UTF-16 length.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return shown;
}

// The longest start of a single line that fits the width with an ellipsis after it, cut between
// graphemes; the whole text when it fits.
int elidedLength(const QTextLayout& layout, const QFont& font, int width) {
    const QTextLine line = layout.lineAt(0);
    if (line.naturalTextWidth() <= width)
        return int(layout.text().size());
    // Room is what the ellipsis leaves: with a width of 100 and an ellipsis of 12, it is 88. It is
    // negative when the ellipsis alone is too wide, and the result is then 0.
    const qreal room = width - QFontMetricsF(font).horizontalAdvance(QChar(0x2026));
    int position = line.xToCursor(std::max<qreal>(0, room), QTextLine::CursorBetweenCharacters);
    // xToCursor() picks the nearest boundary, which can lie past the room: for 88 it may return
    // the one at 91, and this steps back to the one before it.
    while (position > 0 && line.cursorToX(position) > room)
        position = layout.previousCursorPosition(position);
    return position;
}

void layOutLine(QTextLayout& layout, const QFont& font, const QString& shown, const std::vector<EmojiCluster>& emoji,
                const QList<QTextLayout::FormatRange>& formats, QTextOption::WrapMode wrap) {
    layout.setFont(font);
    layout.setText(emoji.empty() ? shown : emojiStandIn(shown, emoji));
    QTextOption option;
    option.setWrapMode(wrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    // Without this, QTextLayout drops its shaped glyphs at endLayout() and has to shape the text
    // again when they are asked for.
    layout.setCacheEnabled(true);
    QList<QTextLayout::FormatRange> all = formats;
    all.append(emojiFormats(emoji));
    if (!all.isEmpty())
        layout.setFormats(all);
}

} // namespace

TextRuns<QColor> textColours(const AttributedText& text, const TextLayoutStyle& style, int visibleLength) {
    TextRuns<QColor> colours;
    for (const auto& run : text.foregrounds().runs())
        colours.set(run.start, std::min(run.end, visibleLength), run.value);
    // Set after the foreground runs so that the link colour wins where both cover the same
    // characters.
    if (style.linkColor.isValid())
        for (const auto& run : text.links().runs())
            colours.set(run.start, std::min(run.end, visibleLength), style.linkColor);
    return colours;
}

LaidOutText layOutText(const AttributedText& text, const TextLayoutStyle& style, int width) {
    LaidOutText result;
    result.width = width;
    result.revision = text.revision();
    const QFont& font = text.attributes().font;
    QString shown = displayString(text.text());
    int visibleLength = int(shown.size());
    auto fontAt = [&](int position) {
        const TextRun<QFont>* run = text.fonts().at(position);
        return run ? run->value : font;
    };
    std::vector<EmojiCluster> emoji = findEmojiClusters(shown, fontAt);
    result.layout = std::make_shared<QTextLayout>();
    if (style.maximumLineCount == 1) {
        // A line separator would still break the line under NoWrap. The space is also one UTF-16
        // unit, so positions hold.
        shown.replace(QChar::LineSeparator, QLatin1Char(' '));
        if (emoji.empty()) {
            const QFontMetricsF metrics(font);
            if (metrics.horizontalAdvance(shown) > width) {
                const QString elided = metrics.elidedText(shown, Qt::ElideRight, width);
                // The ellipsis is one unit at the end: "Hello w…" has 8 units, 7 of them visible.
                // The lower bound covers an empty elided string.
                visibleLength = std::max(0, int(elided.size()) - 1);
                shown = elided;
            }
        } else {
            // Measured with the stand-ins, so the emoji need not be shaped to be cut.
            QTextLayout whole;
            layOutLine(whole, font, shown, emoji, fontFormats(text, visibleLength), QTextOption::NoWrap);
            whole.beginLayout();
            whole.createLine();
            whole.endLayout();
            const int fits = elidedLength(whole, font, width);
            if (fits < visibleLength) {
                visibleLength = fits;
                shown = shown.left(fits) + QChar(0x2026);
                // Position `fits` now holds the ellipsis, so clusters from there on would put
                // formats and pictures on text that is no longer shown.
                std::erase_if(emoji, [&](const EmojiCluster& cluster) { return cluster.start >= fits; });
            }
        }
    }
    // Font runs are clipped to the visible length, which leaves the ellipsis in the base font.
    layOutLine(*result.layout, font, shown, emoji, fontFormats(text, visibleLength),
               style.maximumLineCount == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    result.colours = textColours(text, style, visibleLength);
    result.visibleLength = visibleLength;
    result.emoji = std::move(emoji);
    result.shownText = shown;
    result.sourceText = text.text();
    result.font = font;
    result.lineSpacing = text.attributes().lineSpacing;
    result.maximumLineCount = style.maximumLineCount;
    result.fontRuns = text.fonts().runs();

    const qreal spacing = text.attributes().lineSpacing;
    qreal y = 0;
    result.layout->beginLayout();
    for (;;) {
        QTextLine line = result.layout->createLine();
        if (!line.isValid())
            break;
        // A zero or negative width still gives a usable line width.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++result.lineCount;
        // Leaves before the spacing is added, so the last permitted line has none below it. When
        // the text runs out first, the spacing is already in `y` and comes off after the loop:
        // three lines of 20 with spacing 4 reach 72 and end at 68.
        if (style.maximumLineCount > 0 && result.lineCount >= style.maximumLineCount)
            break;
        y += spacing;
    }
    result.layout->endLayout();
    if (result.lineCount > 0 && (style.maximumLineCount == 0 || result.lineCount < style.maximumLineCount))
        y -= spacing; // no space after the last line
    // Rounded up so that a fractional last line is not clipped: 40.2 becomes 41.
    result.height = int(std::ceil(std::max<qreal>(0, y)));
    return result;
}

// The width is not compared, so a true answer holds only for the width the layout was made at; the
// caller has to check that itself.
bool hasSameLines(const LaidOutText& laid, const AttributedText& text, const TextLayoutStyle& style) {
    const auto& runs = text.fonts().runs();
    return laid.layout && laid.maximumLineCount == style.maximumLineCount &&
           laid.lineSpacing == text.attributes().lineSpacing && laid.sourceText == text.text() &&
           laid.font == text.attributes().font &&
           std::equal(runs.begin(), runs.end(), laid.fontRuns.begin(), laid.fontRuns.end(),
                      [](const TextRun<QFont>& a, const TextRun<QFont>& b) {
                          return a.start == b.start && a.end == b.end && a.value == b.value;
                      });
}

// Call it only after hasSameLines() returned true: the layout, the cut and the collected glyph
// ranges all stay as they are.
void recolour(LaidOutText& laid, const AttributedText& text, const TextLayoutStyle& style) {
    laid.colours = textColours(text, style, laid.visibleLength);
    laid.revision = text.revision();
}

// Ranges match only on exactly the same start and end. The returned reference points into
// `glyphRanges`, which the next call may shift or reallocate, so finish with one result before
// asking for another.
const QList<QGlyphRun>& LaidOutText::glyphRuns(int start, int end) const {
    for (const GlyphRange& range : glyphRanges)
        if (range.start == start && range.end == end)
            return range.runs;
    // A text has few ranges (its links, mentions and emoji split it); past that many, the ones
    // asked last are kept.
    constexpr size_t kMaxRanges = 32;
    if (glyphRanges.size() >= kMaxRanges)
        glyphRanges.erase(glyphRanges.begin());
    glyphRanges.push_back({start, end, layout->glyphRuns(start, end - start)});
    return glyphRanges.back().runs;
}

void drawLaidOutText(QPainter& painter, const LaidOutText& laid, const QColor& base, const TextOverlay& overlay) {
    if (!laid.layout)
        return;
    // A copy, so the overlay's colour lasts for this drawing only.
    TextRuns<QColor> colours = laid.colours;
    const int length = std::min(laid.visibleLength, int(laid.layout->text().size()));
    const bool overlaid = overlay.start >= 0 && overlay.end > overlay.start;
    if (overlaid && overlay.color.isValid())
        colours.set(overlay.start, std::min(overlay.end, length), overlay.color);
    const QPen basePen(base);
    // Draws the range in pieces around the emoji, which must be in ascending order for the early
    // break to be right. Range 0 to 10 with an emoji at 4 to 6 draws 0 to 4, then 6 to 10.
    auto drawRange = [&](int start, int end, const QColor& color) {
        if (end <= start)
            return;
        painter.setPen(color.isValid() ? QPen(color) : basePen);
        // The emoji's placeholders draw nothing: their pictures go over them afterwards.
        for (const EmojiCluster& emoji : laid.emoji) {
            if (emoji.start + emoji.length <= start)
                continue;
            if (emoji.start >= end)
                break;
            if (emoji.start > start)
                for (const QGlyphRun& run : laid.glyphRuns(start, emoji.start))
                    painter.drawGlyphRun(QPointF(0, 0), run);
            start = emoji.start + emoji.length;
        }
        if (end > start)
            for (const QGlyphRun& run : laid.glyphRuns(start, end))
                painter.drawGlyphRun(QPointF(0, 0), run);
    };
    // `at` is the end of what is drawn so far, so gaps between colour runs get the base colour.
    // With one run 3 to 6 in 10 characters, the pieces are 0 to 3 base, 3 to 6 coloured, 6 to 10
    // base.
    int at = 0;
    for (const auto& run : colours.runs()) {
        drawRange(at, std::min(run.start, length), base);
        drawRange(run.start, std::min(run.end, length), run.value);
        at = std::max(at, run.end);
    }
    drawRange(at, length, base);
    // The ellipsis of a cut line, past the visible part.
    drawRange(length, int(laid.layout->text().size()), base);
    drawEmoji(painter, *laid.layout, laid.shownText, laid.emoji, length);
    if (!overlaid || !overlay.underline)
        return;
    const QColor lineColor = colours.at(overlay.start) ? colours.at(overlay.start)->value : base;
    painter.setPen(QPen(lineColor, 1));
    for (int i = 0; i < laid.layout->lineCount(); ++i) {
        const QTextLine line = laid.layout->lineAt(i);
        const int from = std::max(overlay.start, line.textStart());
        const int to = std::min(overlay.end, line.textStart() + line.textLength());
        if (to <= from)
            continue;
        const qreal y = line.y() + line.ascent() + 1.5;
        painter.drawLine(QPointF(line.cursorToX(from), y), QPointF(line.cursorToX(to), y));
    }
}

int characterAt(const QTextLayout& layout, const QPointF& point) {
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QRectF rect = line.naturalTextRect();
        // Top and left edges count as inside, bottom and right as outside, so touching lines never
        // both claim a point. A point in the spacing between lines matches none and falls through
        // to -1.
        if (point.y() < rect.top() || point.y() >= rect.bottom())
            continue;
        if (point.x() < rect.left() || point.x() >= rect.right())
            return -1;
        // CursorOnCharacter gives the character that contains the point, not the nearest gap
        // between two, so the right half of a link's last letter still belongs to the link.
        const int position = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        if (position < line.textStart() || position >= line.textStart() + line.textLength())
            return -1;
        return position;
    }
    return -1;
}

} // namespace nuvra::kit
