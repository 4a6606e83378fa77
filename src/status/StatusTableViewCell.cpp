#include "status/StatusTableViewCell.h"

#include "app/ColourLayoutHelpers.h"
#include "platform/Settings.h"
#include "kit/Icons.h"
#include "kit/KitAccessibility.h"
#include "kit/Motion.h"
#include "status/MediaProportions.h"
#include "status/RowContentKey.h"
#include "status/StatusFonts.h"
#include "status/StatusRowContent.h"
#include "status/StatusRowGeometry.h"
#include "status/TapRecognizer.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QPalette>
#include <QPointer>
#include <QPropertyAnimation>

namespace nuvra::status {

using namespace StatusCellMetrics;

namespace {

bool fullsizeMediaSetting() {
    return platform::settings::fullsizeMedia();
}

// Holds a widget's palette as it is: with every role its own, a change of its parent's palette
// leaves it and its children as they are.
void holdPalette(QWidget* widget) {
    QPalette held = widget->palette();
    held.setResolveMask(~QPalette::ResolveMask(0));
    widget->setPalette(held);
}

kit::ImageView* makeMark(QWidget* parent) {
    auto* view = new kit::ImageView(parent);
    view->setContentMode(kit::ImageView::ContentMode::AspectFit);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->hide();
    return view;
}

} // namespace

StatusTableViewCell::StatusTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : SwipableTableViewCell(reuseIdentifier, parent),
      avatar_(new AvatarView(contentView())),
      name_(new ElidedLabel(contentView())),
      screenName_(new ElidedLabel(contentView())),
      timestamp_(new TimestampLabel(contentView())),
      text_(new kit::RichTextView(contentView())),
      inReplyTo_(new InReplyToView(contentView())),
      retweetedBy_(new RetweetedByView(contentView())),
      verifiedBadge_(makeVerifiedBadge(contentView(), kVerifiedSide, devicePixelRatioF())),
      retweetedByMe_(makeMark(contentView())),
      likedByMe_(makeMark(contentView())) {
    textAttributes_.lineSpacing = 1.2;
    verifiedBadge_->hide();
    hideRowPlacedPart(inReplyTo_);
    hideRowPlacedPart(retweetedBy_);
    retweetedByMe_->setAccessibleName(tr("Retweeted by you"));
    likedByMe_->setAccessibleName(tr("Liked by you"));
    applyLayout();

    timestamp_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(timestamp_, &TimestampLabel::formatChanged, this, [this] { invalidateLayout(); });
    routeStatusTextLinks(
        text_, this,
        [this](const StatusLink& link) {
            if (auto* delegate = statusDelegate())
                delegate->didSelectLink(this, link);
        },
        [this](const StatusLink& link, const QPoint& point) { didLongPressLink(link, point); });

    avatar_->setCursor(Qt::PointingHandCursor);
    new TapRecognizer(avatar_, [this] { didTapUserAvatar(); });
    new TapRecognizer(
        inReplyTo_->label(), [this] { didTapInReplyTo(); }, false);
    new TapRecognizer(retweetedBy_, [this] { didTapRetweetedBy(); });

    // A held press outside links and buttons opens the row's context menu, like its secondary click.
    new LongPressRecognizer(
        SwipableTableViewCell::contentView(),
        [this](const QPoint& point) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                    SwipableTableViewCell::contentView()->mapToGlobal(point));
            QCoreApplication::sendEvent(SwipableTableViewCell::contentView(), &event);
        },
        false);

    // Every part of the row is drawn in the colours its theme delivery hands it, none in a colour
    // of the palette it would inherit. So the row holds its palette: the window's and the list's
    // new palettes at a theme change stop at the row instead of walking all of its widgets, in
    // every row the table holds, shown or pooled.
    holdPalette(this);

    registerForThemeChanges();
    registerForTextSizeChanges();
}

StatusTableViewCell::~StatusTableViewCell() = default;

QuotedStatusView* StatusTableViewCell::quoted() {
    if (!quoted_) {
        quoted_ = new QuotedStatusView(contentView());
        quoted_->setImageDelegate(this);
        new TapRecognizer(quoted_, [this] { didTapQuotedTweet(); });
        addRowPart(quoted_, mediaView_);
    }
    return quoted_;
}

StatusMediaView* StatusTableViewCell::mediaView() {
    if (!mediaView_) {
        mediaView_ = new StatusMediaView(contentView());
        mediaView_->singleImageDisplayMode = singleImageDisplayMode_;
        mediaView_->setDelegate(this);
        addRowPart(mediaView_, nullptr);
    }
    return mediaView_;
}

QWidget* StatusTableViewCell::actionBar() {
    makeActionBar();
    return actionBar_;
}

ToggleButton* StatusTableViewCell::replyButton() {
    makeActionBar();
    return replyButton_;
}

ToggleButton* StatusTableViewCell::quoteButton() {
    makeActionBar();
    return quoteButton_;
}

ToggleButton* StatusTableViewCell::retweetButton() {
    makeActionBar();
    return retweetButton_;
}

ToggleButton* StatusTableViewCell::likeButton() {
    makeActionBar();
    return likeButton_;
}

// A part made after the row keeps its place among the row's parts, ahead of `next` (or the action
// bar): the order a screen reader walks them in. It waits hidden for its frame, with its style,
// theme and text size already there to measure it by, as the row's own parts have them.
void StatusTableViewCell::addRowPart(QWidget* part, QWidget* next) {
    if (QWidget* above = next ? next : actionBar_)
        part->stackUnder(above);
    hideRowPlacedPart(part);
    part->ensurePolished();
}

// The action bar comes last among the row's parts, in the state the row's marks show.
void StatusTableViewCell::makeActionBar() {
    if (actionBar_)
        return;
    actionBar_ = new QWidget(contentView());
    replyButton_ = new ToggleButton(QStringLiteral("arrowshape.turn.up.left"));
    quoteButton_ = new ToggleButton(QStringLiteral("quote.bubble"));
    retweetButton_ = new ToggleButton(QStringLiteral("arrow.2.squarepath"));
    likeButton_ = new ToggleButton(QStringLiteral("heart"), QStringLiteral("heart.fill"));
    for (ToggleButton* button : {replyButton_, quoteButton_, retweetButton_, likeButton_}) {
        button->setParent(actionBar_);
        button->resize(kToggleSide, kToggleSide);
        button->button()->setImageInset(kToggleImageInset);
    }
    replyButton_->button()->setAccessibleName(tr("Reply"));
    quoteButton_->button()->setAccessibleName(tr("Quote"));
    retweetButton_->button()->setAccessibleName(tr("Retweet"));
    likeButton_->button()->setAccessibleName(tr("Like"));
    // A screen reader hears whether the status is liked or retweeted: the two read as toggles.
    for (ToggleButton* toggle : {retweetButton_, likeButton_})
        kit::setAccessiblePress(
            toggle->button(), QAccessible::Button, [button = toggle->button()] { button->click(); },
            [toggle] { return std::optional<bool>(toggle->isActive()); });
    connect(likeButton_->button(), &QAbstractButton::clicked, this, [this] { didPressLike(); });
    connect(retweetButton_->button(), &QAbstractButton::clicked, this, [this] { didPressRetweet(); });
    connect(quoteButton_->button(), &QAbstractButton::clicked, this, [this] { didQuote(); });
    connect(replyButton_->button(), &QAbstractButton::clicked, this, [this] { didReply(); });
    likeButton_->setActive(!likedByMe_->isHidden());
    likeButton_->updateAppearance();
    retweetButton_->setActive(!retweetedByMe_->isHidden());
    retweetButton_->updateAppearance();
    // Shown, it is made with the row; asked for later, it stays hidden.
    actionBar_->setVisible(showsActionBar_);
    actionBar_->ensurePolished();
}

void StatusTableViewCell::placeActionBar(const StatusCellFrames& f) {
    actionBar_->setGeometry(f.actionBar);
    ToggleButton* buttons[] = {replyButton_, quoteButton_, retweetButton_, likeButton_};
    for (size_t i = 0; i < 4; ++i)
        buttons[i]->setGeometry(f.buttons[i].translated(-f.actionBar.topLeft()));
}

void StatusTableViewCell::applyLayout() {
    layout_ = currentStatusCellLayout();
    showsActionBar_ = platform::settings::showTweetActions();
    // A row without actions has no need of the bar's buttons; the bar is made when asked for.
    if (showsActionBar_)
        makeActionBar();
    if (actionBar_)
        actionBar_->setVisible(showsActionBar_);
    switch (layout_) {
    case StatusCellLayout::regular:
        singleImageDisplayMode_ = StatusMediaView::DisplayMode::fit;
        separatorInset_ = kRegularSeparatorInset;
        mediaViewHeight_ = kDefaultMediaHeightPerWidth;
        break;
    case StatusCellLayout::wide:
        singleImageDisplayMode_ = StatusMediaView::DisplayMode::fit;
        separatorInset_ = 0;
        mediaViewHeight_ = kDefaultMediaHeightPerWidth;
        break;
    case StatusCellLayout::compact:
        singleImageDisplayMode_ = StatusMediaView::DisplayMode::fill;
        separatorInset_ = 0;
        mediaViewHeight_.reset();
        break;
    }
    if (!fullsizeMediaSetting())
        singleImageDisplayMode_ = StatusMediaView::DisplayMode::fill;
    if (mediaView_)
        mediaView_->singleImageDisplayMode = singleImageDisplayMode_;
    SwipableTableViewCell::contentView()->setSeparatorInset(separatorInset_);
}

// ---- configuration -----------------------------------------------------------------------------

void StatusTableViewCell::configure(const model::Status& rowStatus) {
    const model::Status status = showRetweetedBy(rowStatus, retweetedBy_);

    showStatusText(text_, status, textAttributes_);
    const model::User author = status.user();
    showStatusAuthor(author, avatar_, name_, screenName_);
    inReplyTo_->setVisible(inReplyTo_->label()->configure(status));
    timestamp_->setDate(status.timestamp());
    if (const model::Status quotedStatus = status.quotedStatus(); !quotedStatus.isNull()) {
        quoted()->configure(quotedStatus);
        quoted_->show();
    } else if (quoted_) {
        quoted_->hide();
    }

    const auto media = status.mediaEntities();
    if (media.isEmpty()) {
        if (mediaView_)
            mediaView_->hide();
    } else {
        StatusMediaView* strip = mediaView();
        strip->show();
        if (strip->singleImageDisplayMode == StatusMediaView::DisplayMode::fit && mediaViewHeight_)
            mediaViewHeight_ = mediaHeightPerWidth(media);
        strip->configure(media, author.isNull() ? QString() : author.screenName());
    }

    showMark(retweetedByMe_, status.retweetedByMe());
    showMark(likedByMe_, status.likedByMe());
    verifiedBadge_->setVisible(!author.isNull() && author.verified());
    if (actionBar_) {
        likeButton_->setActive(status.likedByMe());
        likeButton_->updateAppearance();
        retweetButton_->setActive(status.retweetedByMe());
        retweetButton_->updateAppearance();
    }

    id_ = rowStatus.id();
    contentKey_ = rowContentKey(rowStatus);
    invalidateLayout();
}

bool StatusTableViewCell::showsAllButTheMarksOf(const model::Status& status) const {
    return id_ && *id_ == status.id() && contentKey_ == rowContentKey(status);
}

void StatusTableViewCell::setLiked(bool liked, bool animated) {
    setMarked(likedByMe_, likeButton_, liked, animated);
}

void StatusTableViewCell::setRetweeted(bool retweeted, bool animated) {
    setMarked(retweetedByMe_, retweetButton_, retweeted, animated);
}

void StatusTableViewCell::applyLikedState(bool liked) {
    applyMarkedState(likedByMe_, likeButton_, liked);
}

void StatusTableViewCell::applyRetweetedState(bool retweeted) {
    applyMarkedState(retweetedByMe_, retweetButton_, retweeted);
}

void StatusTableViewCell::animateLikedState(bool liked, std::chrono::milliseconds duration) {
    animateMarkedState(likedByMe_, likeButton_, liked, duration);
}

void StatusTableViewCell::animateRetweetedState(bool retweeted, std::chrono::milliseconds duration) {
    animateMarkedState(retweetedByMe_, retweetButton_, retweeted, duration);
}

void StatusTableViewCell::animateMarkedState(kit::ImageView* mark, ToggleButton* button, bool marked,
                                             std::chrono::milliseconds duration) {
    const int milliseconds = kit::animationDuration(int(duration.count()));
    if (mark->isHidden() != marked || milliseconds == 0) {
        applyMarkedState(mark, button, marked);
        return;
    }
    // A mark that comes shows at once from transparent; one that goes stays in its place until it
    // has faded, and the row closes up after it.
    if (marked) {
        applyMarkedState(mark, button, true);
    } else if (button) {
        button->setActive(false);
        button->updateAppearance();
    }
    auto* effect = new QGraphicsOpacityEffect(mark);
    mark->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(milliseconds);
    fade->setStartValue(marked ? 0.0 : 1.0);
    fade->setEndValue(marked ? 1.0 : 0.0);
    const QPointer<QGraphicsOpacityEffect> faded(effect);
    connect(fade, &QPropertyAnimation::finished, this, [this, mark, button, marked, faded] {
        if (!faded || mark->graphicsEffect() != faded)
            return; // the row was filled again meanwhile
        mark->setGraphicsEffect(nullptr);
        if (!marked)
            applyMarkedState(mark, button, false);
    });
    kit::startAnimation(fade);
}

void StatusTableViewCell::setMarked(kit::ImageView* mark, ToggleButton* button, bool marked, bool animated) {
    if (animated)
        FeedbackGenerator(marked ? FeedbackGenerator::Style::Success : FeedbackGenerator::Style::RigidImpact).play();
    applyMarkedState(mark, button, marked);
}

void StatusTableViewCell::applyMarkedState(kit::ImageView* mark, ToggleButton* button, bool marked) {
    const bool changed = mark->isHidden() == marked;
    showMark(mark, marked);
    if (button) {
        button->setActive(marked);
        button->updateAppearance();
    }
    if (changed)
        invalidateLayout();
}

// ---- taps --------------------------------------------------------------------------------------

void StatusTableViewCell::didTapUserAvatar() {
    if (auto* delegate = statusDelegate())
        delegate->didTapAvatar(this);
}

void StatusTableViewCell::didTapInReplyTo() {
    if (auto* delegate = statusDelegate())
        delegate->didTapInReplyTo(this);
}

void StatusTableViewCell::didTapQuotedTweet() {
    if (auto* delegate = statusDelegate())
        delegate->didTapQuotedStatus(this);
}

void StatusTableViewCell::didTapRetweetedBy() {
    if (auto* delegate = statusDelegate())
        delegate->didTapRetweetedBy(this);
}

void StatusTableViewCell::didReply() {
    if (auto* delegate = statusDelegate())
        delegate->didSelectAction(this, settings::StatusAction::reply);
}

void StatusTableViewCell::didQuote() {
    if (auto* delegate = statusDelegate())
        delegate->didSelectAction(this, settings::StatusAction::quote);
}

void StatusTableViewCell::didPressRetweet() {
    toggleAction(retweetButton_, settings::StatusAction::retweet);
}

void StatusTableViewCell::didPressLike() {
    toggleAction(likeButton_, settings::StatusAction::like);
}

void StatusTableViewCell::toggleAction(ToggleButton* button, settings::StatusAction action) {
    button->setActive(!button->isActive());
    button->updateAppearance();
    if (button->isActive())
        app::pulse(button, 1.0, 1.3, 0.1);
    if (auto* delegate = statusDelegate())
        delegate->didSelectAction(this, action);
}

void StatusTableViewCell::didLongPressLink(const StatusLink& link, const QPoint& point) {
    if (auto* delegate = statusDelegate())
        delegate->didLongPressLink(this, link, text_, point);
}

void StatusTableViewCell::didSelectMedia(EntityImageView*, const model::MediaEntity& entity) {
    if (auto* delegate = statusDelegate())
        delegate->didSelectMedia(this, entity);
}

void StatusTableViewCell::didSelectImage(EntityImageView*, int index, const QList<model::MediaEntity>& entities) {
    if (auto* delegate = statusDelegate())
        delegate->didSelectImage(this, index, entities);
}

// ---- reuse, theme, text size ---------------------------------------------------------------------

void StatusTableViewCell::prepareForReuse() {
    SwipableTableViewCell::prepareForReuse();
    if (mediaView_)
        mediaView_->clearImages();
}

void StatusTableViewCell::markIcons(const QColor& tint) {
    markTint_ = tint;
    // Most rows are neither liked nor retweeted: a hidden mark takes the tint when it shows.
    for (kit::ImageView* mark : {retweetedByMe_, likedByMe_})
        if (!mark->isHidden())
            tintMark(mark);
}

void StatusTableViewCell::showMark(kit::ImageView* mark, bool shown) {
    if (mark->graphicsEffect())
        mark->setGraphicsEffect(nullptr); // a fade under way ends where the row now stands
    if (shown)
        tintMark(mark);
    mark->setVisible(shown);
}

void StatusTableViewCell::tintMark(kit::ImageView* mark) {
    const bool liked = mark == likedByMe_;
    MarkPicture& held = liked ? likedMarkPicture_ : retweetedMarkPicture_;
    const qreal ratio = devicePixelRatioF();
    if (!markTint_.isValid() || (held.tint == markTint_ && held.ratio == ratio))
        return;
    held = {markTint_, ratio};
    const int side = liked ? kLikedSide : kRetweetedSide;
    mark->setPixmap(kit::Icons::pixmap(liked ? QStringLiteral("heart.fill") : QStringLiteral("arrow.2.squarepath"),
                                       QSize(side, side), markTint_, ratio));
}

void StatusTableViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    SwipableTableViewCell::onThemeChange(theme, tint, mutedTint);
    applyStatusTextTheme(text_, textAttributes_, theme, tint, mutedTint);
    setTextColor(timestamp_, theme.secondaryTextColor());
    setStatusNameColors(name_, screenName_, theme);
    markIcons(tint);
    SwipableTableViewCell::contentView()->setSeparatorColor(theme.toolbarSeparator());
}

void StatusTableViewCell::shownBackgroundChanged(const QColor& shown) {
    SwipableTableViewCell::shownBackgroundChanged(shown);
    const QColor background = contentView()->backgroundColor();
    name_->setBackgroundColor(background);
    screenName_->setBackgroundColor(background);
    text_->setOpaqueBackground(background);
}

void StatusTableViewCell::onTextSizeChange(double size) {
    textAttributes_.font = systemFont(17 + size);
    restyleStatusText(text_, textAttributes_);
    timestamp_->setFont(systemFont(15 + size, QFont::Light));
    setStatusNameFonts(name_, screenName_, size);
    invalidateLayout();
}

// ---- layout ------------------------------------------------------------------------------------

const StatusCellFrames& StatusTableViewCell::framesForWidth(int width) const {
    if (width == framesWidth_)
        return frames_;
    StatusCellLayoutInput in;
    in.layout = layout_;
    in.nameWidth = name_->naturalWidth();
    in.timestampWidth = timestamp_->sizeHint().width();
    in.screenNameHeight = screenName_->lineHeight();
    in.nameHeight = std::max(name_->lineHeight(), timestamp_->sizeHint().height());
    in.verified = !verifiedBadge_->isHidden();
    in.likedByMe = !likedByMe_->isHidden();
    in.retweetedByMe = !retweetedByMe_->isHidden();
    in.showInReplyTo = !inReplyTo_->isHidden();
    in.showQuoted = quoted_ && !quoted_->isHidden();
    in.showMedia = mediaView_ && !mediaView_->isHidden();
    in.showRetweetedBy = !retweetedBy_->isHidden();
    in.showActionBar = showsActionBar_;
    in.mediaHeightMultiplier = mediaViewHeight_.value_or(kDefaultMediaHeightPerWidth);
    in.inReplyToHeight = [this](int w) { return inReplyTo_->heightForWidth(w); };
    in.textHeight = [this](int w) { return text_->heightForWidth(w); };
    in.quotedHeight = [this](int w) { return quotedStatusHeight(quoted_, w); };
    in.retweetedByHeight = [this](int w) { return retweetedBy_->heightForWidth(w); };
    frames_ = layoutStatusCell(in, width);
    framesWidth_ = width;
    return frames_;
}

int StatusTableViewCell::preferredHeight(int width) const {
    return framesForWidth(width).height;
}

// Whether the row lies wholly outside its parent (a table's row prepared beyond the viewport).
bool StatusTableViewCell::liesOutOfSight() const {
    const QWidget* parent = parentWidget();
    return parent && !parent->rect().intersects(geometry());
}

void StatusTableViewCell::invalidateLayout() {
    framesWidth_ = -1;
    // A hidden cell of a table (new, or recycled and filled again) is measured and placed at the
    // table's width before it shows: laying its texts out at the width it has now is wasted. So is
    // laying out a row beyond the viewport (a text-size change reaches those too): it is laid out
    // when it moves into sight or is prepared for display.
    if ((measuresOnly_ && !isVisible()) || (parentWidget() && (!isVisible() || liesOutOfSight()))) {
        framesPending_ = true;
        return;
    }
    if (width() > 0)
        applyFrames();
}

void StatusTableViewCell::resizeEvent(QResizeEvent* event) {
    SwipableTableViewCell::resizeEvent(event);
    if (liesOutOfSight()) {
        framesPending_ = true;
        return;
    }
    applyFrames();
}

void StatusTableViewCell::moveEvent(QMoveEvent* event) {
    SwipableTableViewCell::moveEvent(event);
    if (framesPending_ && isVisible() && width() > 0 && !liesOutOfSight())
        applyFrames();
}

void StatusTableViewCell::showEvent(QShowEvent* event) {
    SwipableTableViewCell::showEvent(event);
    if (framesPending_ && width() > 0 && !liesOutOfSight())
        applyFrames();
}

// Qt shows a widget's children before it hears its own show: a row placed but not yet arranged
// would show its parts at their first geometry (a quoted status 100 px wide lays its text out at
// that width) and arrange them only afterwards. A row placed beyond the viewport keeps its parts
// pending, unless it was measured at this width: then arranging them lays nothing out again.
void StatusTableViewCell::setVisible(bool visible) {
    if (visible && isHidden() && framesPending_ && width() > 0 && (framesWidth_ == width() || !liesOutOfSight()))
        applyFrames();
    SwipableTableViewCell::setVisible(visible);
}

bool StatusTableViewCell::prepareNextPartForDisplay() {
    if (framesPending_ && width() > 0) {
        applyFrames();
        return true;
    }
    return SwipableTableViewCell::prepareNextPartForDisplay();
}

void StatusTableViewCell::applyFrames() {
    framesPending_ = false;
    const StatusCellFrames& f = framesForWidth(width());
    avatar_->setGeometry(f.avatar);
    name_->setGeometry(f.name);
    verifiedBadge_->setGeometry(f.verifiedBadge);
    likedByMe_->setGeometry(f.likedByMe);
    retweetedByMe_->setGeometry(f.retweetedByMe);
    timestamp_->setGeometry(f.timestamp);
    screenName_->setGeometry(f.screenName);
    setGeometryIfShown(inReplyTo_, f.inReplyTo);
    text_->setGeometry(f.text);
    if (quoted_)
        setGeometryIfShown(quoted_, f.quoted);
    if (mediaView_)
        setGeometryIfShown(mediaView_, f.media);
    setGeometryIfShown(retweetedBy_, f.retweetedBy);
    if (actionBar_)
        placeActionBar(f);
}

} // namespace nuvra::status
