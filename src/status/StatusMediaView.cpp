#include "status/StatusMediaView.h"

#include "kit/Icons.h"
#include "status/MediaImageRequest.h"
#include "status/UrlText.h"
#include "platform/Guarded.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <cmath>

namespace nuvra::status {

namespace {
constexpr int kBadgeImageSide = 28;
// Around the word on a GIF's badge, and between the badge and the tile's corner.
constexpr int kGifPadding = 6;

QFont gifFont() {
    QFont font;
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

StatusMediaView::Badge badgeOf(const model::MediaEntity& entity) {
    if (entity.type() == model::MediaEntity::Type::animatedGif)
        return StatusMediaView::Badge::gif;
    return entity.isVideo() ? StatusMediaView::Badge::play : StatusMediaView::Badge::none;
}
} // namespace

// ---- tiles -------------------------------------------------------------------------------------

EntityImageView::EntityImageView(QWidget* parent) : kit::ImageView(parent) {
    setContentMode(ContentMode::AspectFill);
}

void EntityImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void EntityImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (currentEntity.isNull() || !onTap)
        return;
    onTap(this, currentEntity);
}

// ---- badge -------------------------------------------------------------------------------------

StatusMediaView::VideoOverlay::VideoOverlay(QWidget* parent) : QWidget(parent), image(new kit::ImageView(this)) {
    image->setContentMode(kit::ImageView::ContentMode::AspectFit);
    // Taps pass through the badge to the tile below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
    registerForThemeChanges();
}

void StatusMediaView::VideoOverlay::setBadge(Badge badge) {
    if (badge_ == badge)
        return;
    badge_ = badge;
    image->setVisible(badge_ != Badge::gif);
    resize(sizeHint());
    update();
}

QSize StatusMediaView::VideoOverlay::sizeHint() const {
    if (badge_ == Badge::gif)
        return QSize(QFontMetrics(gifFont()).horizontalAdvance(QStringLiteral("GIF")) + 2 * kGifPadding,
                     QFontMetrics(gifFont()).height() + kGifPadding);
    return QSize(kBadgeImageSide + 4, kBadgeImageSide + 4);
}

void StatusMediaView::VideoOverlay::onThemeChange(const app::Theme&, const QColor& tint, const QColor&) {
    image->setPixmap(kit::Icons::pixmap(QStringLiteral("Video Overlay"), QSize(kBadgeImageSide, kBadgeImageSide), tint,
                                        devicePixelRatioF()));
}

void StatusMediaView::VideoOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    image->setGeometry(rect().adjusted(2, 2, -2, -2));
}

void StatusMediaView::VideoOverlay::paintEvent(QPaintEvent*) {
    if (badge_ == Badge::gif) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 166));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        painter.setPen(Qt::white);
        painter.setFont(gifFont());
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("GIF"));
        return;
    }
    // The disc and its shadow are drawn once for a size and shared by every badge of it: a list
    // scrolled paints a badge on each of its video tiles at every step.
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("nuvra.videobadge:%1x%2@%3").arg(width()).arg(height()).arg(ratio);
    QPixmap disc;
    if (!QPixmapCache::find(key, &disc)) {
        disc = QPixmap((QSizeF(size()) * ratio).toSize());
        disc.setDevicePixelRatio(ratio);
        disc.fill(Qt::transparent);
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -2.5, -2.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 51)); // shadow at 0.2, offset (2, 2)
        painter.drawEllipse(circle.translated(2, 2));
        painter.setBrush(Qt::white);
        painter.drawEllipse(circle);
        painter.end();
        QPixmapCache::insert(key, disc);
    }
    QPainter(this).drawPixmap(QPointF(0, 0), disc);
}

// ---- strip -------------------------------------------------------------------------------------

StatusMediaView::StatusMediaView(QWidget* parent) : QWidget(parent) {
    for (auto& view : views_) {
        view = new EntityImageView(this);
        view->hide();
        view->onTap = platform::guarded(
            this, [this](EntityImageView* tile, const model::MediaEntity& entity) { tileTapped(tile, entity); });
    }
    videoOverlay_ = new VideoOverlay(this);
    videoOverlay_->hide();
    registerForThemeChanges();
}

void StatusMediaView::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    for (EntityImageView* view : views_)
        view->setBackgroundColor(theme.mediaPreviewBackground());
}

void StatusMediaView::removeTiles() {
    for (EntityImageView* view : views_)
        view->hide();
    placed_ = 0;
    views_[0]->setContentMode(kit::ImageView::ContentMode::AspectFill);
    views_[0]->setCornerRadius(0);
}

void StatusMediaView::clearImages() {
    for (EntityImageView* view : views_)
        view->clear();
}

void StatusMediaView::placeSingle(Badge badge) {
    EntityImageView* tile = views_[0];
    tile->show();
    placed_ = 1;
    tile->setContentMode(singleImageDisplayMode == DisplayMode::fill ? kit::ImageView::ContentMode::AspectFill
                                                                     : kit::ImageView::ContentMode::AspectFit);
    tile->setCornerRadius(4);
    videoOverlay_->setBadge(badge == Badge::none ? Badge::play : badge);
    videoOverlay_->setVisible(badge != Badge::none);
}

QString StatusMediaView::spokenName(const model::MediaEntity& entity, int index, int count, const QString& author) {
    QString kind;
    switch (entity.type().value_or(model::MediaEntity::Type::photo)) {
    case model::MediaEntity::Type::video: kind = tr("Video"); break;
    case model::MediaEntity::Type::animatedGif: kind = tr("GIF"); break;
    default: kind = tr("Photo"); break;
    }
    if (count > 1)
        kind = tr("%1 %2 of %3").arg(kind).arg(index + 1).arg(count);
    return author.isEmpty() ? kind : tr("%1 by @%2").arg(kind, author);
}

void StatusMediaView::configure(const model::ModelList<model::MediaEntity>& media, const QString& author) {
    removeTiles();
    const int count = int(std::min<qsizetype>(media.count(), 4));
    for (int i = 0; i < 4; ++i) {
        EntityImageView* tile = views_[size_t(i)];
        if (i >= count) {
            tile->currentEntity = model::MediaEntity();
            tile->setAccessibleName(QString());
            tile->clear();
            continue;
        }
        const model::MediaEntity entity = media.at(i);
        tile->currentEntity = entity;
        tile->setAccessibleName(spokenName(entity, i, count, author));
        const auto url = urlFromText(entity.mediaUrl());
        if (!url) {
            tile->clear();
            continue;
        }
        const std::optional<kit::ImageRequest> request = imageRequestFor(entity);
        if (!request) {
            tile->clear();
            continue;
        }
        tile->setImageUrl(*url, *request);
    }
    if (count == 1)
        showTiles(1, badgeOf(media.at(0)), media.at(0).aspectRatio());
    else
        showTiles(count, Badge::none, 0);
}

void StatusMediaView::configure(const model::ModelList<model::DraftAttachment>& attachments) {
    removeTiles();
    const int count = int(std::min<qsizetype>(attachments.count(), 4));
    for (int i = 0; i < 4; ++i) {
        EntityImageView* tile = views_[size_t(i)];
        tile->currentEntity = model::MediaEntity();
        tile->setAccessibleName(i < count ? tr("Attachment %1 of %2").arg(i + 1).arg(count) : QString());
        const auto url = i < count ? urlFromText(attachments.at(i).url()) : std::nullopt;
        if (url)
            tile->setImageUrl(*url);
        else
            tile->clear();
    }
    showTiles(count, count == 1 && attachments.at(0).isVideo() ? Badge::play : Badge::none, 0);
}

void StatusMediaView::showTiles(int count, Badge singleBadge, double singleAspectRatio) {
    aspectRatio_ = count == 1 ? mediaAspectRatio(singleAspectRatio) : kDefaultMediaAspectRatio;
    videoOverlay_->hide();
    if (count == 1) {
        placeSingle(singleBadge);
    } else {
        for (int i = 0; i < count; ++i)
            views_[size_t(i)]->show();
        placed_ = count;
    }
    videoOverlay_->raise();
    layoutTiles();
}

QRectF StatusMediaView::tileFrame(int index) const {
    const double W = width();
    const double H = height();
    auto frame = [](double x, double y, double w, double h) {
        return QRectF(x, y, std::max(0.0, w), std::max(0.0, h));
    };
    if (index < 0 || index >= placed_)
        return {};
    switch (placed_) {
    case 1: {
        const double ratio = aspectRatio_;
        switch (singleImageDisplayMode) {
        case DisplayMode::fit: return frame(0, 0, ratio * H, H);
        case DisplayMode::fill: return frame(0, 0, W, H);
        case DisplayMode::center: return frame((W - ratio * H) * 0.5, 0, ratio * H, H);
        }
        return {};
    }
    case 2: {
        const QRectF frames[] = {frame(0, 0, W / 2 - 1, H), frame(W / 2 + 1, 0, W / 2 - 1, H)};
        return frames[index];
    }
    case 3: {
        const QRectF frames[] = {frame(0, 0, W / 2 - 1, H), frame(W / 2 + 1, 0, W / 2 - 1, H / 2 - 1),
                                 frame(W / 2 + 1, H / 2 + 1, W / 2 - 1, H / 2 - 1)};
        return frames[index];
    }
    case 4: {
        const QRectF frames[] = {frame(0, 0, W / 2 - 1, H / 2 - 1), frame(W / 2 + 1, 0, W / 2 - 1, H / 2 - 1),
                                 frame(0, H / 2 + 1, W / 2 - 1, H / 2 - 1),
                                 frame(W / 2 + 1, H / 2 + 1, W / 2 - 1, H / 2 - 1)};
        return frames[index];
    }
    default: return {};
    }
}

QRectF StatusMediaView::badgeFrame() const {
    if (placed_ != 1 || !videoOverlay_->isVisibleTo(this))
        return {};
    const QSizeF s = videoOverlay_->sizeHint();
    const QRectF f = tileFrame(0);
    // A GIF's label sits in the tile's lower leading corner; the play disc in its middle.
    if (videoOverlay_->badge() == Badge::gif)
        return QRectF(f.x() + kGifPadding, f.bottom() - kGifPadding - s.height(), s.width(), s.height());
    return QRectF(f.x() + (f.width() - s.width()) * 0.5, (f.height() - s.height()) * 0.5, s.width(), s.height());
}

void StatusMediaView::layoutTiles() {
    for (int i = 0; i < placed_; ++i)
        views_[size_t(i)]->setGeometry(tileFrame(i).toRect());
    if (const QRectF badge = badgeFrame(); !badge.isNull())
        videoOverlay_->setGeometry(badge.toRect());
}

void StatusMediaView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 4, 4);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    layoutTiles();
}

void StatusMediaView::setHeightForWidthRatio(double ratio) {
    heightRatio_ = ratio > 0 && std::isfinite(ratio) ? ratio : 0;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(heightRatio_ > 0);
    setSizePolicy(policy);
    updateGeometry();
}

int StatusMediaView::heightForWidth(int width) const {
    return heightRatio_ > 0 ? int(std::lround(width / heightRatio_)) : -1;
}

QSize StatusMediaView::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 300;
    return QSize(width, heightRatio_ > 0 ? heightForWidth(width) : int(width * kDefaultMediaHeightPerWidth));
}

std::optional<std::pair<EntityImageView*, int>> StatusMediaView::tile(const QPoint& point) const {
    if (isHidden())
        return std::nullopt;
    for (int i = 0; i < placed_; ++i)
        if (tileFrame(i).contains(point))
            return std::pair<EntityImageView*, int>(views_[size_t(i)], i);
    return std::nullopt;
}

void StatusMediaView::tileTapped(EntityImageView* view, const model::MediaEntity& entity) {
    if (!delegate_)
        return;
    QList<model::MediaEntity> entities;
    for (int i = 0; i < placed_; ++i)
        if (!views_[size_t(i)]->currentEntity.isNull())
            entities.append(views_[size_t(i)]->currentEntity);
    if (entities.size() >= 2) {
        for (int i = 0; i < entities.size(); ++i)
            if (entities[i].id() == entity.id()) {
                delegate_->didSelectImage(view, i, entities);
                return;
            }
    }
    delegate_->didSelectMedia(view, entity);
}

} // namespace nuvra::status
