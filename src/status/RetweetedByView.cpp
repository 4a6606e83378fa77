/*
 * Shows a one-line row with an icon, the retweeter's small avatar and a text whose "@" name is
 * coloured. Configuring, highlighting, theme and text-size changes each store their values first,
 * and applyTitles then rebuilds the whole text from them and announces a possible new size. No
 * layout is installed: heightForWidth gives the row's height and placeParts sets the children's
 * places by hand.
 */
#include "status/RetweetedByView.h"

#include "kit/Icons.h"
#include "status/StatusFonts.h"

namespace nuvra::status {

namespace {
constexpr int kIndicatorSide = 18;
constexpr int kRetweeterAvatarSide = 20;
constexpr int kGap = 6;
// 18 + 6 + 20 + 6 = 50: the text starts here, and a row 300 wide leaves it 250.
constexpr int kLabelX = kIndicatorSide + kGap + kRetweeterAvatarSide + kGap;
} // namespace

RetweetedByView::RetweetedByView(QWidget* parent)
    : QWidget(parent),
      indicator_(new kit::ImageView(this)),
      avatar_(new AvatarView(this)),
      label_(new kit::RichTextView(this)) {
    // Set before any text exists, since heightForWidth measures this font while the label is
    // empty.
    titleAttrs_.font = systemFont(16, QFont::Light);
    indicator_->setContentMode(kit::ImageView::ContentMode::AspectFit);
    indicator_->setAccessibleName(tr("Retweet"));
    label_->setMaximumLineCount(1);
    // Presses on the text go to the row beneath it.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    registerForThemeChanges();
    registerForTextSizeChanges();
}

// The stored range is a start and a length, while addForeground takes a start and an end: for
// "@anna retweeted" the range (0, 5) colours 0 up to 5.
kit::AttributedText RetweetedByView::title(const QString& text, const QColor& highlight) const {
    kit::AttributedText result(text, titleAttrs_);
    if (highlightRange_)
        result.addForeground(highlightRange_->first, highlightRange_->first + highlightRange_->second, highlight);
    return result;
}

void RetweetedByView::applyTitles() {
    label_->setAttributedText(title(titleText_, highlighted_ ? selectedHighlightColor_ : highlightColor_));
    updateGeometry();
}

// A status that is no retweet leaves the row as it was. For a retweet, status.user() is the one
// who retweeted; without a user the name shrinks to a bare "@".
void RetweetedByView::configure(const model::Status& status) {
    if (status.retweetedStatus().isNull())
        return;
    const model::User author = status.user();
    const QString name = QLatin1Char('@') + (author.isNull() ? QString() : author.screenName());
    titleText_ = name + QStringLiteral(" retweeted");
    const qsizetype at = titleText_.indexOf(name);
    highlightRange_ = at >= 0 ? std::optional(std::pair<int, int>(int(at), int(name.size()))) : std::nullopt;
    applyTitles();
    avatar_->setImage(author);
}

// The state is kept even while there is no text, so the next configure already uses the right
// colour.
void RetweetedByView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    if (!titleText_.isEmpty())
        applyTitles();
}

void RetweetedByView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    // The tint is part of the pixmap, so each theme change makes a new one.
    indicator_->setPixmap(kit::Icons::pixmap(QStringLiteral("arrow.2.squarepath"),
                                             QSize(kIndicatorSide, kIndicatorSide), tint, devicePixelRatioF()));
    titleAttrs_.foreground = theme.secondaryTextColor();
    highlightColor_ = tint;
    selectedHighlightColor_ = mutedTint;
    if (!titleText_.isEmpty())
        applyTitles();
}

void RetweetedByView::onTextSizeChange(double size) {
    titleAttrs_.font = systemFont(16 + size, QFont::Light);
    if (titleText_.isEmpty())
        return;
    applyTitles();
    // A line of the new size that still fits the avatar's height leaves the row as tall as it was:
    // no resize comes to give the label its new height, so it gets it here.
    if (width() > 0)
        placeParts();
}

// The result never drops below the avatar's 20, and the label is measured at a width of at least 1
// even in a row narrower than 50.
int RetweetedByView::heightForWidth(int width) const {
    const int labelHeight = label_->attributedText().text().isEmpty()
                                ? QFontMetrics(titleAttrs_.font).height()
                                : label_->heightForWidth(std::max(1, width - kLabelX));
    return std::max(labelHeight, kRetweeterAvatarSide);
}

QSize RetweetedByView::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 300;
    return QSize(width, heightForWidth(width));
}

void RetweetedByView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeParts();
}

// Each part is centred vertically: in a row 20 high the icon sits at y = 1 and the avatar at y =
// 0.
void RetweetedByView::placeParts() {
    const int h = height();
    indicator_->setGeometry(0, (h - kIndicatorSide) / 2, kIndicatorSide, kIndicatorSide);
    avatar_->setGeometry(kIndicatorSide + kGap, (h - kRetweeterAvatarSide) / 2, kRetweeterAvatarSide,
                         kRetweeterAvatarSide);
    const int labelWidth = std::max(1, width() - kLabelX);
    const int labelHeight = label_->heightForWidth(labelWidth);
    label_->setGeometry(kLabelX, (h - labelHeight) / 2, labelWidth, labelHeight);
}

} // namespace nuvra::status
