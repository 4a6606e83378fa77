/*
 * Paints a button that says who is being replied to: an icon, and beside it a wrapped title with
 * the screen names in a highlight colour. configure() stores the title and the names to highlight,
 * and paintEvent() lays the text out anew from them at each paint. Measuring and painting share
 * kTitleInset and the widget's font, so that the height asked for fits the lines drawn.
 */
#include "compose_screens/ReplyingToView.h"

#include "compose_screens/ComposeRecipients.h"
#include "kit/Icons.h"

#include <QPainter>
#include <QTextLayout>

namespace nuvra::compose_screens {

namespace {
constexpr int kIconSize = 20;
constexpr int kTitleInset = kIconSize + 4;
} // namespace

ReplyingToView::ReplyingToView(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setTextSize(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The new title may wrap differently, so the layout is told to measure again as well as to
// repaint.
void ReplyingToView::configure(const model::Status& status, const QList<model::User>& recipients) {
    title_ = replyingToTitle(status, recipients);
    highlighted_ = {QLatin1Char('@') + status.user().screenName()};
    for (const model::User& user : recipients)
        highlighted_.append(QLatin1Char('@') + user.screenName());
    setAccessibleName(title_);
    updateGeometry();
    update();
}

void ReplyingToView::setColors(const QColor& text, const QColor& highlight, const QColor& selectedHighlight) {
    textColor_ = text;
    highlightColor_ = highlight;
    selectedHighlightColor_ = selectedHighlight;
    update();
}

void ReplyingToView::setTextSize(double size) {
    QFont f = font();
    // Size 0 gives 12 points and 4 gives 15; -8 would give 6 and is raised to 8.
    f.setPointSizeF(std::max(8.0, 12.0 + size * 0.75));
    f.setWeight(QFont::Light);
    setFont(f);
    updateGeometry();
}

int ReplyingToView::heightForWidth(int width) const {
    const QFontMetrics metrics(font());
    // The height of 10000 leaves room for any number of lines, and the width stays at least 1 even
    // when the button is narrower than the inset.
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, std::max(1, width - kTitleInset), 10000), Qt::TextWordWrap, title_);
    return std::max(kIconSize, bounds.height()) + 4;
}

QSize ReplyingToView::sizeHint() const {
    const QFontMetrics metrics(font());
    // Without a width yet, the height is worked out for 400 px.
    return {metrics.horizontalAdvance(title_) + kTitleInset, heightForWidth(width() > 0 ? width() : 400)};
}

void ReplyingToView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor highlight = isDown() ? selectedHighlightColor_ : highlightColor_;
    kit::Icons::icon(QStringLiteral("arrowshape.turn.up.left"), textColor_)
        .paint(&painter, QRect(0, 0, kIconSize, kIconSize));
    QList<QTextLayout::FormatRange> formats;
    for (const QString& name : highlighted_) {
        const qsizetype at = title_.indexOf(name);
        // A name that the title does not mention gets no highlight.
        if (at < 0)
            continue;
        QTextLayout::FormatRange range;
        range.start = int(at);
        range.length = int(name.size());
        range.format.setForeground(highlight);
        formats.append(range);
    }
    QTextLayout layout(title_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    qreal y = 1;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes first, since it decides which words the line takes and so its height,
        // which places the next line.
        line.setLineWidth(width() - kTitleInset);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // This pen colours the text outside the highlighted ranges.
    painter.setPen(textColor_);
    layout.draw(&painter, QPointF(kTitleInset, 0));
    if (hasFocus()) {
        painter.setPen(QPen(highlightColor_, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace nuvra::compose_screens
