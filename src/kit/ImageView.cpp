#include "kit/ImageView.h"

#include "kit/KitAccessibility.h"

#include <QBuffer>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace nuvra::kit {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    installKitAccessibility();
}

ImageView::~ImageView() {
    token_.cancel();
    stopMovie();
}

void ImageView::stopMovie() {
    if (movie_) {
        movie_->stop();
        movie_.reset();
    }
    movieBuffer_.reset();
}

void ImageView::setPixmap(const QPixmap& pixmap) {
    token_.cancel();
    stopMovie();
    url_.clear();
    pixmap_ = pixmap;
    update();
}

void ImageView::clear() {
    setPixmap(QPixmap());
}

void ImageView::setImageUrl(const QUrl& url, const ImageRequest& options, ImageLoader* loader) {
    if (url.isValid() && !url.isEmpty() && url == url_ && (!pixmap_.isNull() || token_.isActive()))
        return;
    clear();
    if (!url.isValid() || url.isEmpty())
        return;
    url_ = url;
    ImageRequest request = options;
    request.url = url;
    ImageLoader& source = loader ? *loader : ImageLoader::shared();
    // The token dies with this view or its next request, so the completion never outlives it.
    token_ = source.load(request, [this](const ImageResult& result) { showResult(result); });
}

void ImageView::showResult(const ImageResult& result) {
    if (result.ok()) {
        pixmap_ = result.pixmap;
        if (result.isAnimated()) {
            movieBuffer_ = std::make_unique<QBuffer>();
            movieBuffer_->setData(result.animationData);
            movieBuffer_->open(QIODevice::ReadOnly);
            movie_ = std::make_unique<QMovie>(movieBuffer_.get());
            movie_->setCacheMode(QMovie::CacheAll);
            connect(movie_.get(), &QMovie::frameChanged, this, [this] {
                pixmap_ = movie_->currentPixmap();
                update();
            });
            movie_->start();
        }
        update();
    }
    emit imageLoaded(result.ok());
}

void ImageView::setContentMode(ContentMode mode) {
    mode_ = mode;
    update();
}

void ImageView::setCornerRadius(qreal radius) {
    cornerRadius_ = radius;
    update();
}

void ImageView::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

QRectF ImageView::imageRect() const {
    const QRectF bounds = rect();
    if (pixmap_.isNull())
        return bounds;
    const QSizeF image = pixmap_.deviceIndependentSize();
    if (image.isEmpty())
        return bounds;
    QSizeF size;
    switch (mode_) {
    case ContentMode::ScaleToFill: return bounds;
    case ContentMode::AspectFit: size = image.scaled(bounds.size(), Qt::KeepAspectRatio); break;
    case ContentMode::AspectFill: size = image.scaled(bounds.size(), Qt::KeepAspectRatioByExpanding); break;
    case ContentMode::Center: size = image; break;
    }
    return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void ImageView::paintEvent(QPaintEvent*) {
    if (!background_.isValid() && pixmap_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(QPointF(0, 0), shownPicture());
}

const QPixmap& ImageView::shownPicture() {
    const qreal ratio = devicePixelRatioF();
    const ShownKey key{pixmap_.cacheKey(),   size(), ratio, mode_, cornerRadius_, background_.rgba(),
                       background_.isValid()};
    if (!shown_.isNull() && key == shownKey_)
        return shown_;
    shownKey_ = key;
    // Small pictures shown the same way by many views (a user's avatar in every row of theirs)
    // share one copy, made once; a large one (a photo) is rarely shown twice.
    constexpr int kSharedSide = 128;
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const bool small = pixels.width() <= kSharedSide && pixels.height() <= kSharedSide;
    const QString shared = pixmap_.isNull() || !small
                               ? QString()
                               : QStringLiteral("nuvra.imageview:%1:%2x%3@%4:%5:%6:%7")
                                     .arg(key.picture)
                                     .arg(key.size.width())
                                     .arg(key.size.height())
                                     .arg(ratio)
                                     .arg(int(mode_))
                                     .arg(cornerRadius_)
                                     .arg(background_.isValid() ? qint64(background_.rgba()) : -1);
    if (!shared.isEmpty() && QPixmapCache::find(shared, &shown_))
        return shown_;
    shown_ = QPixmap(pixels);
    shown_.setDevicePixelRatio(ratio);
    shown_.fill(Qt::transparent);
    QPainter painter(&shown_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (cornerRadius_ > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        painter.setClipPath(clip);
    } else {
        painter.setClipRect(rect());
    }
    if (background_.isValid())
        painter.fillRect(rect(), background_);
    if (!pixmap_.isNull())
        painter.drawPixmap(imageRect(), pixmap_, QRectF(QPointF(0, 0), QSizeF(pixmap_.size())));
    painter.end();
    if (!shared.isEmpty())
        QPixmapCache::insert(shared, shown_);
    return shown_;
}

void ImageView::hideEvent(QHideEvent* event) {
    // A hidden view (a recycled cell's) keeps no second copy of its picture.
    shown_ = QPixmap();
    QWidget::hideEvent(event);
}

} // namespace nuvra::kit
