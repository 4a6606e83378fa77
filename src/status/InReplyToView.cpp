#include "status/InReplyToView.h"

#include "kit/PaletteColors.h"
#include "status/StatusFonts.h"

#include <QMouseEvent>
#include <QTextBoundaryFinder>
#include <QTimer>

namespace nuvra::status {

namespace {

const QString kReplyingTo = QStringLiteral("Replying to ");

// The first `count` grapheme clusters of text (all of it when shorter).
QString leadingGraphemes(const QString& text, qint64 count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 seen = 0;
    while (seen < count) {
        if (finder.toNextBoundary() < 0)
            return text;
        ++seen;
    }
    return text.left(finder.position());
}

// A status id as the service writes it: decimal digits only, within a signed 64-bit integer. A
// sign or surrounding space (which toLongLong would accept) means it is no id.
bool isReplyId(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    text.toLongLong(&ok, 10);
    return ok;
}

} // namespace

InReplyToLabel::InReplyToLabel(QWidget* parent) : kit::RichTextView(parent) {
    attrs_.font = systemFont(15);
    registerForThemeChanges();
    registerForTextSizeChanges();
}

std::optional<InReplyToLabel::Line> InReplyToLabel::lineFor(const model::Status& status) {
    const std::optional<QString> replyId = status.inReplyToStatusId();
    if (!replyId)
        return std::nullopt;
    if (!isReplyId(*replyId))
        return std::nullopt;
    const std::optional<QString> screenName = status.inReplyToScreenName();
    if (!screenName)
        return std::nullopt;
    const QString replyName = QLatin1Char('@') + *screenName;

    Line line;
    if (status.displayTextStart() < 1) {
        line.text = kReplyingTo + replyName;
        line.highlightStart = int(line.text.indexOf(replyName));
        line.highlightLength = int(replyName.size());
        return line;
    }
    const QString prefix = leadingGraphemes(status.text(), status.displayTextStart());
    QStringList others;
    for (const QString& piece : prefix.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (piece == replyName)
            continue;
        QString name = piece;
        name.remove(QLatin1Char('.'));
        others.append(name);
    }
    if (others.isEmpty())
        line.text = kReplyingTo + replyName;
    else if (others.size() == 1)
        line.text = kReplyingTo + replyName + QStringLiteral(" and ") + others.first();
    else
        line.text = kReplyingTo + replyName + QStringLiteral(", ") + others.first() + QStringLiteral(" and ") +
                    QString::number(others.size() - 1) + QStringLiteral(" others");
    line.highlightStart = int(kReplyingTo.size());
    line.highlightLength = int(line.text.size()) - line.highlightStart;
    return line;
}

kit::AttributedText InReplyToLabel::withHighlight(const kit::AttributedText& text, const QColor& color) const {
    kit::AttributedText result = text;
    if (highlightRange_)
        result.addForeground(highlightRange_->first, highlightRange_->first + highlightRange_->second, color);
    return result;
}

bool InReplyToLabel::configure(const model::Status& status) {
    const auto line = lineFor(status);
    if (!line)
        return false;
    cancelPress();
    highlightRange_ = std::pair<int, int>(line->highlightStart, line->highlightLength);
    setAttributedText(withHighlight(kit::AttributedText(line->text, attrs_), highlightColor_));
    return true;
}

void InReplyToLabel::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    attrs_.foreground = theme.secondaryTextColor();
    highlightColor_ = tint;
    selectedHighlightColor_ = mutedTint;
    restyle();
}

void InReplyToLabel::onTextSizeChange(double size) {
    attrs_.font = systemFont(15 + size);
    restyle();
}

void InReplyToLabel::restyle() {
    if (attributedText().text().isEmpty())
        return;
    cancelPress();
    setAttributedText(withHighlight(kit::AttributedText(attributedText().text(), attrs_), highlightColor_));
    updateGeometry();
}

void InReplyToLabel::mousePressEvent(QMouseEvent* event) {
    // The owner's tap handling watches this label; the press is ours so the release comes here.
    event->accept();
    if (!highlightRange_)
        return;
    if (fade_)
        fade_->stop();
    if (!inactiveText_)
        inactiveText_ = attributedText();
    setAttributedText(withHighlight(*inactiveText_, selectedHighlightColor_));
}

void InReplyToLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!inactiveText_)
        return;
    QTimer::singleShot(kFadeDelay, this, &InReplyToLabel::fadeBack);
}

void InReplyToLabel::fadeBack() {
    if (!inactiveText_)
        return;
    auto* fade = new QVariantAnimation(this);
    fade_ = fade;
    fade->setDuration(kFadeDuration);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    const QColor from = selectedHighlightColor_;
    const auto range = highlightRange_;
    connect(fade, &QVariantAnimation::valueChanged, this, [this, from, range](const QVariant& value) {
        if (!inactiveText_ || !range)
            return;
        const auto normal = inactiveText_->foregrounds().at(range->first);
        const QColor to = normal ? normal->value : highlightColor_;
        setAttributedText(withHighlight(*inactiveText_, kit::blend(from, to, value.toReal())));
    });
    connect(fade, &QVariantAnimation::finished, this, [this] {
        if (inactiveText_)
            setAttributedText(*inactiveText_);
        inactiveText_.reset();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void InReplyToLabel::cancelPress() {
    if (fade_)
        fade_->stop();
    if (inactiveText_)
        setAttributedText(*inactiveText_);
    inactiveText_.reset();
}

void InReplyToLabel::hideEvent(QHideEvent* event) {
    cancelPress();
    kit::RichTextView::hideEvent(event);
}

InReplyToView::InReplyToView(QWidget* parent) : QWidget(parent), label_(new InReplyToLabel(this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize InReplyToView::sizeHint() const {
    // Not yet placed by its owner or a layout, the view's width is none it will have (a new view
    // is 100 px wide): the hint is then the label's own, one line (see RichTextView::sizeHint).
    if (!testAttribute(Qt::WA_Resized))
        return label_->sizeHint();
    const int width = this->width() > 0 ? this->width() : 300;
    return QSize(width, heightForWidth(width));
}

void InReplyToView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The owner gives the view the line's height at its width (heightForWidth): the label fills
    // it. Measuring the label here would lay its text out at whatever width the view has first
    // (a new row's part is 100 px wide until the row places it).
    label_->setGeometry(rect());
}

} // namespace nuvra::status
