#pragma once

#include "kit/AttributedText.h"
#include "kit/EmojiText.h"

#include <QColor>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace nuvra::kit {

// One laid-out text: the QTextLayout of an attributed text at one width, with the key it was made
// for, so a view can tell when it is stale. Copies share the layout, which nothing changes once
// it is laid out (see TextMetricsCache::findLayout).
struct LaidOutText {
    int width = -1;
    quint64 revision = 0;
    quint64 styleGeneration = 0;
    std::shared_ptr<QTextLayout> layout;
    int height = 0;
    int lineCount = 0;
    // Colours of ranges (foreground runs, with links in the link colour over them), applied when
    // drawing, so the layout itself only splits the text where fonts change.
    TextRuns<QColor> colours;
    // How much of the text is shown: all of it, or the start that fits before an ellipsis (which
    // the layout holds after it, drawn in the base colour).
    int visibleLength = 0;
    // The colour emoji of the text, laid out as stand-ins (see EmojiText.h) and drawn from
    // pictures, with the text as shown (the layout holds the stand-in).
    std::vector<EmojiCluster> emoji;
    QString shownText;
    // What the lines were made of besides the width, so that new colours alone keep them.
    QString sourceText;
    QFont font;
    qreal lineSpacing = 0;
    int maximumLineCount = 0;
    std::vector<TextRun<QFont>> fontRuns;
    // The glyphs of each range drawn so far, asked of the layout once: a text drawn again in new
    // colours (a theme change) draws the same ranges from here.
    struct GlyphRange {
        int start = 0;
        int end = 0;
        QList<QGlyphRun> runs;
    };
    mutable std::vector<GlyphRange> glyphRanges;
    const QList<QGlyphRun>& glyphRuns(int start, int end) const;
};

// Draws a laid-out text in one pass: the glyphs of each range in its colour (base elsewhere),
// `overlay` over the given range (a hovered or pressed link) and an underline under it if asked.
struct TextOverlay {
    int start = -1;
    int end = -1;
    QColor color;
    bool underline = false;
};
void drawLaidOutText(QPainter& painter, const LaidOutText& laid, const QColor& base, const TextOverlay& overlay = {});

struct TextLayoutStyle {
    QColor linkColor;         // invalid: links keep the text's colours
    int maximumLineCount = 0; // 0: unlimited; 1: one line, elided at the tail
};

// Lays the text out at the width. Newlines break lines; the layout keeps the text's UTF-16
// positions, so link ranges apply to it unchanged (colour emoji stand-ins included).
LaidOutText layOutText(const AttributedText& text, const TextLayoutStyle& style, int width);

// The colours of a text's ranges as a layout of its first `visibleLength` characters draws them:
// its foreground runs, with links in the link colour over them.
TextRuns<QColor> textColours(const AttributedText& text, const TextLayoutStyle& style, int visibleLength);

// Whether a layout holds the lines of the text in the style, which may differ from what it was
// made for in their colours only (a theme change): then recolour() brings it up to date.
bool hasSameLines(const LaidOutText& laid, const AttributedText& text, const TextLayoutStyle& style);
void recolour(LaidOutText& laid, const AttributedText& text, const TextLayoutStyle& style);

// The text position of the character under a point of a layout, or -1 when the point lies
// beside the text (left of a line's start, right of its end, between or beyond the lines).
int characterAt(const QTextLayout& layout, const QPointF& point);

} // namespace nuvra::kit
