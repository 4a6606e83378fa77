#include "kit/ImageView.h"

#include "kit/BandedPaint.h"
#include "kit/AccessibleFactories.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>

namespace nuvra::kit {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    installAccessibleFactories();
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
    frame_ = QPixmap();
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
        if (result.isAnimated())
            startMovie(result);
        update();
    }
    emit imageLoaded(result.ok());
}

void ImageView::startMovie(const ImageResult& result) {
    movieBuffer_ = std::make_unique<QBuffer>();
    movieBuffer_->setData(result.animationData);
    movieBuffer_->open(QIODevice::ReadOnly);
    movie_ = std::make_unique<QMovie>(movieBuffer_.get());
    // Kept frames would grow with the animation's length and size: each is decoded when due instead.
    movie_->setCacheMode(QMovie::CacheNone);
    movie_->setScaledSize(movieFrameSize());
    connect(movie_.get(), &QMovie::frameChanged, this, [this] {
        frame_ = movie_->currentPixmap();
        update();
    });
    movie_->start();
    if (!isVisible())
        movie_->setPaused(true);
}

QSize ImageView::movieFrameSize() const {
    const QSize first = pixmap_.size();
    QSize pixels = first;
    if (mode_ != ContentMode::Center)
        pixels = (imageRect().size() * devicePixelRatioF()).toSize();
    if (pixels.isEmpty())
        return first;
    if (pixels.width() > first.width() || pixels.height() > first.height())
        pixels = pixels.scaled(first, Qt::KeepAspectRatio);
    return pixels;
}

void ImageView::updateMovieFrameSize() {
    if (movie_)
        movie_->setScaledSize(movieFrameSize());
}

void ImageView::setContentMode(ContentMode mode) {
    mode_ = mode;
    updateMovieFrameSize();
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
    drawPictureBlended(painter, QPointF(0, 0), shownPicture());
}

QCache<ImageView::ShownKey, QPixmap>& ImageView::shownPictures() {
    // In kilobytes: about 25 grid tiles or 200 avatars at twice the pixels, those of the rows in
    // sight and the last screens' (a view keeps its own copy of what it shows): a long list read to
    // its end does not hold a copy for every picture it has left behind.
    constexpr qsizetype kBudgetKb = 8 * 1024;
    static QCache<ShownKey, QPixmap>* cache = [] {
        auto* made = new QCache<ShownKey, QPixmap>(kBudgetKb);
        // Emptied while the application is still there to free the pixmaps.
        qAddPostRoutine([] { shownPictures().clear(); });
        return made;
    }();
    return *cache;
}

void ImageView::dropUnshownPictures() {
    QCache<ShownKey, QPixmap>& cache = shownPictures();
    for (const ShownKey& key : cache.keys())
        if (const QPixmap* picture = cache.object(key); picture && picture->isDetached())
            cache.remove(key);
}

const QPixmap& ImageView::shownPicture() {
    const qreal ratio = devicePixelRatioF();
    const QPixmap& picture = frame_.isNull() ? pixmap_ : frame_;
    const ShownKey key{picture.cacheKey(),   size(), ratio, mode_, cornerRadius_, background_.rgba(),
                       background_.isValid()};
    if (!shown_.isNull() && key == shownKey_)
        return shown_;
    shownKey_ = key;
    // A picture shown again the same way (a tile or a row scrolled back into view, a recycled cell
    // given what it showed before, an avatar in every row of its user) is copied from the shared
    // cache, not scaled again. A large one (a zoomed photo) would crowd out the rest, and an
    // animation's frames are each shown once: those are made for this view alone.
    constexpr int kSharedPixels = 512 * 512;
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const bool shared = !movie_ && qint64(pixels.width()) * pixels.height() <= kSharedPixels;
    if (shared)
        if (const QPixmap* cached = shownPictures().object(key)) {
            shown_ = *cached;
            return shown_;
        }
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
    if (!picture.isNull())
        painter.drawPixmap(imageRect(), picture, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    painter.end();
    if (shared)
        shownPictures().insert(key, new QPixmap(shown_),
                               std::max<qsizetype>(1, qsizetype(pixels.width()) * pixels.height() * 4 / 1024));
    return shown_;
}

void ImageView::resizeEvent(QResizeEvent* event) {
    updateMovieFrameSize();
    QWidget::resizeEvent(event);
}

void ImageView::showEvent(QShowEvent* event) {
    if (movie_ && movie_->state() == QMovie::Paused)
        movie_->setPaused(false);
    QWidget::showEvent(event);
}

void ImageView::hideEvent(QHideEvent* event) {
    // A hidden view (a recycled cell's) holds no picture as shown of its own; the shared cache keeps
    // the ones worth keeping, within its budget. Its animation waits until it shows again.
    shown_ = QPixmap();
    if (movie_)
        movie_->setPaused(true);
    QWidget::hideEvent(event);
}

} // namespace nuvra::kit
