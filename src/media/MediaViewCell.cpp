/*
 * Shows one medium as a tile whose picture can be dragged to the right to uncover the author's
 * names and the status text beneath it. configure() fills the cell, and prepareForReuse() puts the
 * picture back and hides the marks before the cell serves another tile. The pan recognizer feeds
 * handlePan(), which moves the picture and fades in the layer below by the same distance.
 * resizeEvent() places the picture, badge, avatar and heart, and layoutTexts() places the layer
 * below; it runs again whenever the texts or their fonts change.
 */
#include "media/MediaViewCell.h"

#include "kit/Icons.h"
#include "kit/ImageView.h"
#include "kit/Motion.h"
#include "kit/RichTextView.h"
#include "media/InstagramImageLoader.h"
#include "status/AvatarView.h"
#include "status/ElidedLabel.h"
#include "status/StatusFonts.h"
#include "status/StatusMediaView.h"
#include "status/StatusRowContent.h"
#include "status/SwipableTableViewCellRecognizer.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QVariantAnimation>
#include <cmath>

namespace nuvra::media {

namespace {

constexpr int kMargin = 12;
constexpr int kAvatarSide = 36;
constexpr int kLikeSide = 24;
// Below this height a tile has no room for the status text above the avatar.
constexpr int kTextMinimumTileHeight = 96;
constexpr int kSlideBackMs = 200;

} // namespace

// For the other types the file ending moves into the query: "abc.jpg" becomes
// "abc?format=jpg&name=large". An address without a dot, or one that isn't absolute, gives an
// invalid URL, on which configure() clears the picture.
QUrl tileImageUrl(const model::MediaEntity& entity) {
    const QString address = entity.mediaUrl();
    const auto type = entity.type();
    if (type == model::MediaEntity::Type::youtube || type == model::MediaEntity::Type::instagram) {
        const QUrl url(address, QUrl::StrictMode);
        return url.isValid() && !url.isRelative() ? url : QUrl();
    }
    const qsizetype dot = address.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QUrl url(address.left(dot) + QStringLiteral("?format=") + address.mid(dot + 1) +
                       QStringLiteral("&name=large"),
                   QUrl::StrictMode);
    return url.isValid() && !url.isRelative() ? url : QUrl();
}

MediaViewCell::MediaViewCell()
    : kit::CollectionViewCell(QStringLiteral("cell")),
      // Created back to front: what lies under the picture first.
      under_(new QWidget(this)),
      name_(new status::ElidedLabel(under_)),
      screenName_(new status::ElidedLabel(under_)),
      text_(new kit::RichTextView(under_)),
      underOpacity_(new QGraphicsOpacityEffect(under_)),
      image_(new kit::ImageView(this)),
      videoOverlay_(new status::StatusMediaView::VideoOverlay(image_)),
      likeView_(new QLabel(this)),
      avatar_(new status::AvatarView(this)),
      panRecognizer_(new status::SwipableTableViewCellRecognizer(this)) {
    under_->setObjectName(QStringLiteral("underPicture"));
    name_->setObjectName(QStringLiteral("name"));
    screenName_->setObjectName(QStringLiteral("screenName"));
    text_->setObjectName(QStringLiteral("text"));
    // The names and text start out invisible. The effect sits on their common parent, so one value
    // fades them together.
    underOpacity_->setOpacity(0);
    under_->setGraphicsEffect(underOpacity_);
    text_->setMaximumLineCount(0);
    textAttributes_.lineSpacing = 1.2;
    textAttributes_.font = status::systemFont(15);
    name_->setTextFont(status::systemFont(15, QFont::Bold));
    screenName_->setTextFont(status::systemFont(14));
    connect(text_, &kit::RichTextView::linkTapped, this, &MediaViewCell::linkTapped);

    image_->setContentMode(kit::ImageView::ContentMode::AspectFill);
    videoOverlay_->hide();
    likeView_->hide();
    likeView_->setFixedSize(kLikeSide, kLikeSide);
    likeView_->setAccessibleName(tr("Liked"));
    avatar_->setFixedSize(kAvatarSide, kAvatarSide);

    panRecognizer_->shouldBegin = [](const status::SwipableTableViewCellRecognizer& recognizer) {
        const QPointF moved = recognizer.translation();
        // Only a mostly sideways drag counts, which leaves vertical ones to the scrolling list: a
        // move of (12, 5) begins, (5, 12) does not. Drags that start within the margin at the left
        // edge are left alone too.
        return std::abs(moved.x()) > std::abs(moved.y()) && recognizer.startLocation().x() >= kPanEdgeMargin;
    };
    panRecognizer_->action = [this](const status::SwipableTableViewCellRecognizer& recognizer) {
        handlePan(recognizer);
    };
    registerForThemeChanges();
    registerForTextSizeChanges();
}

MediaViewCell::~MediaViewCell() = default;

void MediaViewCell::configure(const model::MediaEntity& entity, const model::Status& status) {
    const QUrl url = tileImageUrl(entity);
    if (url.isValid()) {
        kit::ImageRequest request;
        request.maxPixelSize = QSize(1024, 1024);
        // These addresses need their own loader, found by name. If none is registered, the picture
        // is cleared instead of being requested without it.
        if (isPhotoServiceUrl(url))
            request.loader = kit::ImageLoader::shared().loaderNamed(photoServiceLoaderName);
        if (!isPhotoServiceUrl(url) || request.loader)
            image_->setImageUrl(url, request);
        else
            image_->clear();
    } else {
        // A reused cell would otherwise go on showing the picture of its former tile.
        image_->clear();
    }
    videoOverlay_->setVisible(entity.isVideo());
    // Author and text come from the status a retweet carries, while the heart below follows the
    // listed status, the one the context menu's like acts on.
    const model::Status shown = status.retweetedStatus() ? status.retweetedStatus() : status;
    const model::User author = shown.user();
    if (author)
        avatar_->setImage(author);
    else
        avatar_->clear();
    name_->setText(author ? author.name() : QString());
    screenName_->setText(author ? QStringLiteral("@") + author.screenName() : QString());
    status::showStatusText(text_, shown, textAttributes_);
    likeView_->setVisible(status.likedByMe());
    setAccessibleName((author ? author.name() : QString()) + QLatin1Char(' ') + shown.displayText());
    image_->setAccessibleName(
        status::StatusMediaView::spokenName(entity, 0, 1, author ? author.screenName() : QString()));
    // The texts' heights may have changed although the tile's size has not, so no resize can be
    // relied on to place them.
    layoutTexts();
}

void MediaViewCell::prepareForReuse() {
    panRecognizer_->cancel();
    videoOverlay_->hide();
    likeView_->hide();
    image_->move(0, 0);
    setRevealOpacity(0);
}

qreal MediaViewCell::revealOpacity() const {
    return underOpacity_->opacity();
}

void MediaViewCell::setRevealOpacity(qreal opacity) {
    // handlePan() passes more than 1 once the picture is dragged past half the tile's width.
    underOpacity_->setOpacity(std::clamp<qreal>(opacity, 0, 1));
}

void MediaViewCell::handlePan(const status::SwipableTableViewCellRecognizer& recognizer) {
    using State = status::SwipableTableViewCellRecognizer::State;
    switch (recognizer.state()) {
    case State::Began:
        // The finger or pointer has already moved when the pan begins. Subtracting that distance
        // later keeps the picture from jumping at the start.
        panStartPoint_ = recognizer.translation().x();
        setRevealOpacity(0);
        break;
    case State::Changed: {
        // On a tile 400 wide, a pan that began at 10 and has reached 110 moves the picture by 100
        // and gives an opacity of 100 / 200 = 0.5; at 200 the text is fully shown. Drags to the
        // left leave the picture in place.
        const qreal x = std::max<qreal>(0, recognizer.translation().x() - panStartPoint_);
        image_->move(int(x), 0);
        setRevealOpacity(width() > 0 ? x / (width() / 2.0) : 0);
        break;
    }
    case State::Ended:
    case State::Cancelled:
    case State::Failed: {
        // However the pan ends, the picture slides back. The animation runs from 1 to 0 and scales
        // the position and opacity found at release, so both reach zero together: from x = 100, a
        // value of 0.25 gives 25.
        auto* back = new QVariantAnimation(this);
        back->setStartValue(1.0);
        back->setEndValue(0.0);
        back->setDuration(kSlideBackMs);
        const int fromX = image_->x();
        const qreal fromOpacity = revealOpacity();
        connect(back, &QVariantAnimation::valueChanged, this, [this, fromX, fromOpacity](const QVariant& value) {
            const qreal left = value.toReal();
            image_->move(int(std::round(fromX * left)), 0);
            setRevealOpacity(fromOpacity * left);
        });
        kit::startAnimation(back);
        break;
    }
    case State::Possible: break;
    }
}

void MediaViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    tint_ = tint;
    image_->setBackgroundColor(theme.mediaPreviewBackground());
    // The heart is drawn here in the tint colour, so configure() only has to show or hide it.
    likeView_->setPixmap(
        kit::Icons::pixmap(QStringLiteral("heart.fill"), QSize(kLikeSide, kLikeSide), tint, devicePixelRatioF()));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.mainBackground());
    setPalette(palette);
    status::setStatusNameColors(name_, screenName_, theme);
    status::applyStatusTextTheme(text_, textAttributes_, theme, tint, mutedTint);
}

void MediaViewCell::onTextSizeChange(double size) {
    // The size is an offset from the base sizes: 2 gives 17, 16 and 17. The labels' size hints
    // change with the fonts, hence the new layout at the end.
    name_->setTextFont(status::systemFont(15 + size, QFont::Bold));
    screenName_->setTextFont(status::systemFont(14 + size));
    textAttributes_.font = status::systemFont(15 + size);
    status::restyleStatusText(text_, textAttributes_);
    layoutTexts();
}

void MediaViewCell::layoutTexts() {
    const QRect guide = rect().marginsRemoved(QMargins(kMargin, kMargin, kMargin, kMargin));
    under_->setGeometry(rect());
    // QRect's right() and bottom() are the last points inside, so 1 is added to get the edge. On a
    // tile 400 by 200 the avatar's top is 152, the names start at 56 and are 300 wide, which
    // leaves room for the heart on the right.
    const QRect avatar(guide.left(), guide.bottom() + 1 - kAvatarSide, kAvatarSide, kAvatarSide);
    const int namesLeft = avatar.right() + 1 + 8;
    const int namesWidth = std::max(0, guide.right() + 1 - kLikeSide - 8 - namesLeft);
    const int nameHeight = name_->sizeHint().height();
    const int screenNameHeight = screenName_->sizeHint().height();
    const int namesTop = avatar.center().y() - (nameHeight + screenNameHeight) / 2;
    name_->setGeometry(namesLeft, namesTop, namesWidth, nameHeight);
    screenName_->setGeometry(namesLeft, namesTop + nameHeight, namesWidth, screenNameHeight);
    // The text sits on the avatar's top, 8 points above it, as many lines as fit up to the top.
    const int textWidth = int(guide.width() * 0.66);
    const int textBottom = avatar.top() - 8;
    // On that tile the text ends at 144 and has 132 points of room. On a very low tile the
    // difference is negative and becomes 0.
    const int available = std::max(0, textBottom - guide.top());
    const int textHeight = std::min(available, text_->heightForWidth(textWidth));
    text_->setGeometry(guide.left(), textBottom - textHeight, textWidth, textHeight);
    text_->setVisible(height() >= kTextMinimumTileHeight);
}

void MediaViewCell::resizeEvent(QResizeEvent* event) {
    kit::CollectionViewCell::resizeEvent(event);
    // Keeps the x position, so a resize during a drag or the slide back doesn't snap the picture
    // shut.
    image_->setGeometry(QRect(QPoint(image_->x(), 0), size()));
    const QSize badge = videoOverlay_->sizeHint();
    videoOverlay_->setGeometry(QRect(QPoint((width() - badge.width()) / 2, (height() - badge.height()) / 2), badge));
    // Must agree with the avatar's place in layoutTexts(), from which the names and text are
    // measured. The avatar and heart belong to the cell and stay put while the picture moves; the
    // video badge is the picture's child and travels with it.
    avatar_->move(kMargin, height() - kMargin - avatar_->height());
    likeView_->move(width() - kMargin - likeView_->width(), height() - kMargin - likeView_->height());
    layoutTexts();
}

} // namespace nuvra::media
