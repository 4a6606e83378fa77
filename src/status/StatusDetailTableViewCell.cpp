#include "status/StatusDetailTableViewCell.h"

#include "kit/FocusRing.h"
#include "kit/KitAccessibility.h"
#include "status/DateTexts.h"
#include "status/StatusFonts.h"
#include "status/StatusRowContent.h"
#include "status/StatusRowGeometry.h"
#include "status/SwipableTableViewCell.h"
#include "status/TapRecognizer.h"

#include <algorithm>
#include <cmath>

namespace nuvra::status {

using namespace StatusRowMetrics;

StatusDetailTableViewCell::StatusDetailTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : StatusThreadRowCell(reuseIdentifier, parent) {
    makeHeaderParts();
    timestamp_ = new ElidedLabel(contentView_);
    makeBodyParts();
    replyButton_ = new CounterButton(QStringLiteral("arrowshape.turn.up.left"), QString(), 0, contentView_);
    quoteButton_ = new CounterButton(QStringLiteral("quote.bubble"), QString(), 0, contentView_);
    retweetButton_ =
        new CounterButton(QStringLiteral("arrow.2.squarepath"), QStringLiteral("arrow.2.squarepath"), 0, contentView_);
    likeButton_ = new CounterButton(QStringLiteral("heart"), QStringLiteral("heart.fill"), 0, contentView_);
    moreButton_ = new CounterButton(QStringLiteral("ellipsis"), QString(), 0, contentView_);
    sourceView_ = new ElidedLabel(contentView_);
    makeMediaPart();
    textAttributes_.font = systemFont(18);
    textAttributes_.lineSpacing = 2;
    hideRowPlacedPart(sourceView_);
    // The one status of its screen: its actions are for the Tab key, in the order they are shown.
    const std::pair<CounterButton*, QString> actions[] = {{replyButton_, tr("Reply")},
                                                          {quoteButton_, tr("Quote")},
                                                          {retweetButton_, tr("Retweet")},
                                                          {likeButton_, tr("Like")},
                                                          {moreButton_, tr("More")}};
    for (const auto& [button, name] : actions) {
        button->button()->setAccessibleName(name);
        button->button()->setFocusPolicy(Qt::TabFocus);
    }
    // Its links too, before its buttons as the text is above them.
    text_->setLinksTakeFocus(true);
    // A screen reader hears whether the status is liked or retweeted: the two read as toggles.
    for (CounterButton* toggle : {retweetButton_, likeButton_})
        kit::setAccessiblePress(
            toggle->button(), QAccessible::Button, [button = toggle->button()] { button->click(); },
            [toggle] { return std::optional<bool>(toggle->isHighlighted()); });
    for (size_t i = 1; i < std::size(actions); ++i)
        QWidget::setTabOrder(actions[i - 1].first->button(), actions[i].first->button());
    // What a click opens from the counts and the client's name, the keys open too: the retweeters,
    // the client's menu.
    for (QWidget* pressable : {static_cast<QWidget*>(retweetButton_->label()), static_cast<QWidget*>(sourceView_)}) {
        pressable->setFocusPolicy(Qt::TabFocus);
        kit::FocusRing::attach(pressable)->setRadius(4);
    }
    // The likes' count, a button as the retweets' is, is a Tab stop as that one is.
    likeButton_->label()->setFocusPolicy(Qt::TabFocus);
    kit::FocusRing::attach(likeButton_->label())->setRadius(4);
    QWidget::setTabOrder(moreButton_->button(), retweetButton_->label());
    QWidget::setTabOrder(retweetButton_->label(), likeButton_->label());
    QWidget::setTabOrder(likeButton_->label(), sourceView_);
    setupLayout();
    registerForThemeChanges();
    registerForTextSizeChanges();
}

void StatusDetailTableViewCell::setupLayout() {
    avatar_->setCursor(Qt::PointingHandCursor);
    new TapRecognizer(avatar_, [this] {
        if (auto* d = delegate())
            d->didTapAvatar();
    });
    timestamp_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sourceView_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sourceView_->setCursor(Qt::PointingHandCursor);
    const auto openClientMenu = [this] {
        if (auto* d = delegate())
            d->didTapSourceLabel(sourceView_);
    };
    new TapRecognizer(sourceView_, openClientMenu);
    kit::setAccessiblePress(sourceView_, QAccessible::Button, openClientMenu);
    mediaView_->singleImageDisplayMode = StatusMediaView::DisplayMode::center;
    routeLinksAndMedia();
    new TapRecognizer(quoted_, [this] {
        if (auto* d = delegate())
            d->didTapQuotedStatus();
    });

    connect(replyButton_->button(), &QAbstractButton::clicked, this, [this] {
        if (auto* d = delegate())
            d->didTapReply();
    });
    connect(quoteButton_->button(), &QAbstractButton::clicked, this, [this] {
        if (auto* d = delegate())
            d->didTapQuote();
    });
    connect(retweetButton_->button(), &QAbstractButton::clicked, this, [this] {
        if (auto* d = delegate())
            d->didTapRetweet(this);
    });
    connect(likeButton_->button(), &QAbstractButton::clicked, this, [this] {
        if (auto* d = delegate())
            d->didTapLike(this);
    });
    connect(moreButton_->button(), &QAbstractButton::clicked, this, [this] {
        if (auto* d = delegate())
            d->didTapMore(moreButton_->button());
    });
    connect(retweetButton_->label(), &QAbstractButton::clicked, this, [this] {
        if (auto* d = delegate())
            d->didTapRetweeters();
    });
    new LongPressRecognizer(likeButton_->button(), [this](const QPoint&) {
        if (auto* d = delegate())
            d->didLongPressLikeButton(likeButton_);
    });
    new LongPressRecognizer(retweetButton_->button(), [this](const QPoint&) {
        if (auto* d = delegate())
            d->didLongPressRetweetButton(retweetButton_);
    });
}

void StatusDetailTableViewCell::setLocale(const QLocale& locale) {
    locale_ = locale;
    for (CounterButton* button : {replyButton_, quoteButton_, retweetButton_, likeButton_, moreButton_})
        button->setNumberLocale(locale);
    invalidateFrames();
}

void StatusDetailTableViewCell::configure(const model::Status& rowStatus) {
    const model::Status status = showStatus(rowStatus);
    retweetButton_->setHighlighted(status.retweetedByMe());
    likeButton_->setHighlighted(status.likedByMe());
    inReplyToIndicator_->setVisible(status.inReplyToStatusId().has_value());
    retweetButton_->setCount(status.retweetCount());
    likeButton_->setCount(status.likeCount());
    // The counts read as what they count, not as a bare number.
    retweetButton_->label()->setAccessibleName(
        status.retweetCount() == 1 ? tr("1 retweet") : tr("%1 retweets").arg(retweetButton_->label()->text()));
    likeButton_->label()->setAccessibleName(status.likeCount() == 1 ? tr("1 like")
                                                                    : tr("%1 likes").arg(likeButton_->label()->text()));
    const model::User author = status.user();
    const auto date = status.timestamp();
    timestamp_->setText(date ? absoluteDateText(*date, locale_) : QStringLiteral("--"));
    const QString source = status.displaySource();
    sourceView_->setText(QStringLiteral("via ") + source);
    sourceView_->setAccessibleName(sourceView_->text());
    sourceView_->setVisible(!source.isEmpty());

    const auto media = status.mediaEntities();
    if (media.isEmpty()) {
        mediaView_->hide();
    } else {
        mediaView_->show();
        singleImageHeight_ = mediaHeightPerWidth(media);
        mediaView_->configure(media, author.isNull() ? QString() : author.screenName());
    }
    id_ = rowStatus.id();
    relayout();
}

void StatusDetailTableViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    applyRowTheme(theme, tint, mutedTint);
    timestamp_->setTextColor(theme.secondaryTextColor());
    sourceView_->setTextColor(theme.secondaryTextColor());
}

void StatusDetailTableViewCell::onTextSizeChange(double size) {
    textAttributes_.font = systemFont(18 + size);
    restyleStatusText(text_, textAttributes_);
    timestamp_->setTextFont(systemFont(15 + size, QFont::Light));
    setStatusNameFonts(name_, screenName_, size);
    sourceView_->setTextFont(systemFont(14 + size, QFont::Light));
    relayout();
}

std::unique_ptr<StatusThreadRowCell::Frames> StatusDetailTableViewCell::framesFor(int width) const {
    auto frames = std::make_unique<DetailFrames>();
    DetailFrames& f = *frames;
    StatusRowHeaderInput in = statusRowHeaderInput(name_, verifiedBadge_, screenName_);
    in.timestampWidth = timestamp_->naturalWidth();
    in.timestampHeight = timestamp_->lineHeight();
    // The author's name keeps its width; the date takes what is left of the line.
    in.timestampMinimumWidth = 0;
    f.header = layoutStatusRowHeader(in, width);
    if (f.header.timestampSlot.width() >= in.timestampWidth) {
        // The one-line date sits beside the name, in the middle of the header's height.
        const QRect& slot = f.header.timestampSlot;
        f.timestamp =
            QRect(slot.x(), slot.y() + (slot.height() - in.timestampHeight) / 2, slot.width(), in.timestampHeight);
    } else {
        // A date that does not fit whole beside the name (large text, a narrow column) takes a line
        // of its own under the screen name, where it is cut only when even that line is too short.
        const QRect& below = f.header.screenName;
        f.timestamp =
            QRect(below.x(), below.bottom() + 1 + 2, std::max(0, width - kMargin - below.x()), in.timestampHeight);
    }

    // The body spans the full width under the avatar and the header, whichever reaches lower.
    const int contentWidth = std::max(0, width - 2 * kMargin);
    const int headerBottom = std::max({f.header.avatar.bottom(), f.header.screenName.bottom(), f.timestamp.bottom()});
    StatusRowStack stack(kMargin, headerBottom + 1 + kSpacing, contentWidth);
    f.text = stack.place(true, [this](int w) { return text_->heightForWidth(w); });
    f.quoted = stack.place(!quoted_->isHidden(), [this](int w) { return quotedStatusHeight(quoted_, w); });
    f.media = stack.place(!mediaView_->isHidden(), [this](int w) {
        return std::min(kMaximumMediaHeight, int(std::lround(w * singleImageHeight_)));
    });
    f.retweetedBy = stack.place(!retweetedBy_->isHidden(), [this](int w) { return retweetedBy_->heightForWidth(w); });
    int rowHeight = CounterButton::kButtonHeight;
    for (CounterButton* button : {replyButton_, quoteButton_, retweetButton_, likeButton_, moreButton_})
        rowHeight = std::max(rowHeight, button->sizeHint().height());
    f.actionRow = stack.place(true, [rowHeight](int) { return rowHeight; });
    f.source = stack.place(!sourceView_->isHidden(), [this](int) { return sourceView_->lineHeight(); });
    const int buttonWidth = std::max(0, (contentWidth - 4 * kSpacing) / 5);
    CounterButton* buttons[] = {replyButton_, quoteButton_, retweetButton_, likeButton_, moreButton_};
    for (int i = 0; i < 5; ++i)
        f.buttons[size_t(i)] = QRect(kMargin + i * (buttonWidth + kSpacing), f.actionRow.y(), buttonWidth,
                                     buttons[i]->sizeHint().height());
    f.height = stack.rowHeight(f.header.avatar);
    return frames;
}

void StatusDetailTableViewCell::placeOwnParts(const Frames& frames) {
    const auto& f = static_cast<const DetailFrames&>(frames);
    timestamp_->setGeometry(f.timestamp);
    setGeometryIfShown(sourceView_, f.source);
    CounterButton* buttons[] = {replyButton_, quoteButton_, retweetButton_, likeButton_, moreButton_};
    for (size_t i = 0; i < 5; ++i)
        buttons[i]->setGeometry(f.buttons[i]);
}

} // namespace nuvra::status
