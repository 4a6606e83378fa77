#include "status/StatusDetailTableViewCell.h"

#include "platform/ui/Icons.h"
#include "status/StatusFonts.h"
#include "status/StatusRowContent.h"
#include "status/SwipableTableViewCell.h"
#include "status/TapRecognizer.h"

#include <algorithm>
#include <cmath>

namespace nuvra::status {

namespace {
constexpr int kMargin = 12;
constexpr int kAvatar = 48;
constexpr int kTextX = kMargin + kAvatar + 8;
constexpr int kSpacing = 8;
constexpr int kBadge = 18;
} // namespace

struct StatusDetailTableViewCell::Frames {
    QRect avatar, inReplyToIndicator, name, verifiedBadge, timestamp, screenName;
    QRect text, quoted, media, retweetedBy, actionRow, source;
    std::array<QRect, 5> buttons;
    int height = 0;
};

StatusDetailTableViewCell::StatusDetailTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : platform::TableViewCell(reuseIdentifier, parent), contentView_(new CellContentView(this)),
      avatar_(new AvatarView(contentView_)), verifiedBadge_(new platform::ImageView(contentView_)),
      name_(new ElidedLabel(contentView_)), screenName_(new ElidedLabel(contentView_)),
      timestamp_(new ElidedLabel(contentView_)), text_(new platform::RichTextView(contentView_)),
      retweetedBy_(new RetweetedByView(contentView_)), quoted_(new QuotedStatusView(contentView_)),
      inReplyToIndicator_(new ColorFillView(contentView_)),
      replyButton_(new CounterButton(QStringLiteral("arrowshape.turn.up.left"), QString(), 0, contentView_)),
      quoteButton_(new CounterButton(QStringLiteral("quote.bubble"), QString(), 0, contentView_)),
      retweetButton_(new CounterButton(QStringLiteral("arrow.2.squarepath"), QStringLiteral("arrow.2.squarepath"), 0, contentView_)),
      likeButton_(new CounterButton(QStringLiteral("heart"), QStringLiteral("heart.fill"), 0, contentView_)),
      moreButton_(new CounterButton(QStringLiteral("ellipsis"), QString(), 0, contentView_)),
      sourceView_(new ElidedLabel(contentView_)), mediaView_(new StatusMediaView(contentView_)) {
    textAttributes_.font = systemFont(18);
    textAttributes_.lineSpacing = 2;
    verifiedBadge_->setContentMode(platform::ImageView::ContentMode::AspectFit);
    verifiedBadge_->setPixmap(platform::Icons::pixmap(QStringLiteral("Verified Badge"), QSize(kBadge, kBadge), QColor(),
                                                      devicePixelRatioF()));
    verifiedBadge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    retweetedBy_->hide();
    quoted_->hide();
    mediaView_->hide();
    sourceView_->hide();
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
    new TapRecognizer(sourceView_, [this] {
        if (auto* d = delegate())
            d->didTapSourceLabel(sourceView_);
    });
    mediaView_->setDelegate(this);
    mediaView_->singleImageDisplayMode = StatusMediaView::DisplayMode::center;
    routeStatusTextLinks(
        text_, this,
        [this](const StatusLink& link) {
            if (auto* d = delegate())
                d->didSelectLink(link);
        },
        [this](const StatusLink& link, const QPoint& point) {
            if (auto* d = delegate())
                d->didLongPressLink(link, text_, point);
        });
    new TapRecognizer(quoted_, [this] {
        if (auto* d = delegate())
            d->didTapQuotedStatus();
    });
    quoted_->setImageDelegate(this);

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
}

void StatusDetailTableViewCell::configure(const model::Status& status) {
    const model::Status retweeted = status.retweetedStatus();
    if (!retweeted.isNull()) {
        configure(retweeted);
        retweetedBy_->configure(status);
        retweetedBy_->show();
        id_ = status.id();
        applyFrames();
        return;
    }
    retweetButton_->setHighlighted(status.retweetedByMe());
    likeButton_->setHighlighted(status.likedByMe());
    inReplyToIndicator_->setVisible(status.inReplyToStatusId().has_value());
    retweetedBy_->hide();
    retweetButton_->setCount(status.retweetCount());
    likeButton_->setCount(status.likeCount());
    showStatusText(text_, status, textAttributes_);
    const model::User author = status.user();
    showStatusAuthor(author, avatar_, name_, screenName_);
    verifiedBadge_->setVisible(!author.isNull() && author.verified());
    const auto date = status.timestamp();
    timestamp_->setText(date ? locale_.toString(date->toLocalTime(), QLocale::ShortFormat) : QStringLiteral("--"));
    showQuotedStatus(quoted_, status);
    const QString source = status.displaySource();
    sourceView_->setText(QStringLiteral("via ") + source);
    sourceView_->setVisible(!source.isEmpty());

    const auto media = status.mediaEntities();
    if (media.isEmpty()) {
        mediaView_->hide();
    } else {
        mediaView_->show();
        singleImageHeight_ = mediaHeightPerWidth(media);
        mediaView_->configure(media);
    }
    id_ = status.id();
    applyFrames();
}

void StatusDetailTableViewCell::didSelectMedia(EntityImageView*, const model::MediaEntity& entity) {
    if (auto* d = delegate())
        d->didSelectMedia(entity);
}

void StatusDetailTableViewCell::didSelectImage(EntityImageView*, int index, const QList<model::MediaEntity>& entities) {
    if (auto* d = delegate())
        d->didSelectImage(index, entities);
}

void StatusDetailTableViewCell::onThemeChange(const Theme& theme, const QColor& tint, const QColor& mutedTint) {
    applyStatusTextTheme(text_, textAttributes_, theme.primaryTextColor(), tint, mutedTint);
    timestamp_->setTextColor(theme.secondaryTextColor());
    screenName_->setTextColor(theme.secondaryTextColor());
    sourceView_->setTextColor(theme.secondaryTextColor());
    name_->setTextColor(theme.primaryTextColor());
    static_cast<ColorFillView*>(inReplyToIndicator_)->setColor(mutedTint);
    setBackgroundColor(theme.mainBackground());
    contentView_->setBackgroundColor(theme.mainBackground());
    contentView_->setSeparatorColor(theme.toolbarSeparator());
}

void StatusDetailTableViewCell::onTextSizeChange(double size) {
    textAttributes_.font = systemFont(18 + size);
    restyleStatusText(text_, textAttributes_);
    timestamp_->setTextFont(systemFont(15 + size, QFont::Light));
    name_->setTextFont(systemFont(16 + size, QFont::Bold));
    screenName_->setTextFont(systemFont(15 + size));
    sourceView_->setTextFont(systemFont(14 + size, QFont::Light));
    applyFrames();
}

StatusDetailTableViewCell::Frames StatusDetailTableViewCell::framesFor(int width) const {
    Frames f;
    f.avatar = QRect(kMargin, kMargin, kAvatar, kAvatar);
    f.inReplyToIndicator = QRect(f.avatar.center().x(), 0, 2, f.avatar.top() - 2);
    // Header: name (gives way first), badge, then the timestamp taking the rest.
    const int headerWidth = std::max(0, width - kMargin - kTextX);
    const int headerHeight = std::max({name_->lineHeight(), timestamp_->lineHeight(), verifiedBadge_->isHidden() ? 0 : kBadge});
    const int badgeRoom = verifiedBadge_->isHidden() ? 0 : kBadge + 4;
    const int nameWidth = std::clamp(name_->naturalWidth(), 0, std::max(0, headerWidth - badgeRoom - 4 - timestamp_->naturalWidth()));
    f.name = QRect(kTextX, kMargin + (headerHeight - name_->lineHeight()) / 2, nameWidth, name_->lineHeight());
    int x = kTextX + nameWidth + 4;
    if (!verifiedBadge_->isHidden()) {
        f.verifiedBadge = QRect(x, kMargin + (headerHeight - kBadge) / 2, kBadge, kBadge);
        x += kBadge + 4;
    }
    f.timestamp = QRect(x, kMargin + (headerHeight - timestamp_->lineHeight()) / 2, std::max(0, kTextX + headerWidth - x),
                        timestamp_->lineHeight());
    f.screenName = QRect(kTextX, f.name.bottom() + 1 + 2, std::max(0, width - 8 - kTextX), screenName_->lineHeight());

    const int contentWidth = std::max(0, width - 2 * kMargin);
    int y = f.avatar.bottom() + 1 + kSpacing;
    bool first = true;
    auto place = [&](QRect& frame, bool shown, int height) {
        if (!shown) {
            frame = QRect();
            return;
        }
        if (!first)
            y += kSpacing;
        first = false;
        frame = QRect(kMargin, y, contentWidth, height);
        y += height;
    };
    place(f.text, true, text_->heightForWidth(contentWidth));
    place(f.quoted, !quoted_->isHidden(), quotedStatusHeight(quoted_, contentWidth));
    place(f.media, !mediaView_->isHidden(),
          std::min(maximumMediaHeight, int(std::lround(contentWidth * singleImageHeight_))));
    place(f.retweetedBy, !retweetedBy_->isHidden(), retweetedBy_->heightForWidth(contentWidth));
    int rowHeight = CounterButton::buttonHeight;
    for (CounterButton* button : {replyButton_, quoteButton_, retweetButton_, likeButton_, moreButton_})
        rowHeight = std::max(rowHeight, button->sizeHint().height());
    place(f.actionRow, true, rowHeight);
    place(f.source, !sourceView_->isHidden(), sourceView_->lineHeight());
    const int buttonWidth = std::max(0, (contentWidth - 4 * kSpacing) / 5);
    CounterButton* buttons[] = {replyButton_, quoteButton_, retweetButton_, likeButton_, moreButton_};
    for (int i = 0; i < 5; ++i)
        f.buttons[size_t(i)] = QRect(kMargin + i * (buttonWidth + kSpacing), f.actionRow.y(), buttonWidth,
                                     buttons[i]->sizeHint().height());
    f.height = std::max(y + kMargin, f.avatar.bottom() + 1 + kMargin);
    return f;
}

int StatusDetailTableViewCell::preferredHeight(int width) const {
    return framesFor(width).height;
}

void StatusDetailTableViewCell::resizeEvent(QResizeEvent* event) {
    platform::TableViewCell::resizeEvent(event);
    applyFrames();
}

void StatusDetailTableViewCell::applyFrames() {
    if (width() <= 0)
        return;
    contentView_->setGeometry(rect());
    const Frames f = framesFor(width());
    avatar_->setGeometry(f.avatar);
    inReplyToIndicator_->setGeometry(f.inReplyToIndicator);
    name_->setGeometry(f.name);
    verifiedBadge_->setGeometry(f.verifiedBadge);
    timestamp_->setGeometry(f.timestamp);
    screenName_->setGeometry(f.screenName);
    text_->setGeometry(f.text);
    if (!quoted_->isHidden())
        quoted_->setGeometry(f.quoted);
    if (!mediaView_->isHidden())
        mediaView_->setGeometry(f.media);
    if (!retweetedBy_->isHidden())
        retweetedBy_->setGeometry(f.retweetedBy);
    if (!sourceView_->isHidden())
        sourceView_->setGeometry(f.source);
    CounterButton* buttons[] = {replyButton_, quoteButton_, retweetButton_, likeButton_, moreButton_};
    for (size_t i = 0; i < 5; ++i)
        buttons[i]->setGeometry(f.buttons[i]);
}

} // namespace nuvra::status
