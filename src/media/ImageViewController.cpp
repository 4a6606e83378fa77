/*
 * Loads one picture into a zooming view and shows a spinner or an error text in its place when
 * there is none. Loading waits for the first show event, and its outcomes, whether refusal, memory
 * cache or later arrival, all go through loaded(), which sets the final state. Zoom signals of the
 * scroll view are passed on with the page as argument, so a pager can tell which page sent them.
 */
#include "media/ImageViewController.h"

#include "kit/ActivityIndicator.h"
#include "kit/ImageLoader.h"
#include "media/InstagramImageLoader.h"

#include <QLabel>
#include <QTimer>

namespace nuvra::media {

ImageViewController::ImageViewController(const QUrl& url, QWidget* parent)
    : QWidget(parent),
      url_(url),
      scrollView_(new ZoomingScrollView(this)),
      imageView_(new kit::ImageView),
      indicator_(new kit::ActivityIndicator(this)),
      error_(new QLabel(this)) {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: transparent;"));
    scrollView_->fitOnSizeChange = true;
    // load() reads this limit to size the decoded picture, so raising it also raises the memory a
    // picture takes.
    scrollView_->setMaximumZoomScale(2);
    imageView_->setContentMode(kit::ImageView::ContentMode::ScaleToFill);
    scrollView_->addViewForZooming(imageView_);
    indicator_->setHidesWhenStopped(true);
    indicator_->setColor(Qt::white);
    error_->setObjectName(QStringLiteral("pictureError"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    error_->hide();
    connect(scrollView_, &ZoomingScrollView::willBeginZooming, this, [this] { emit willBeginZooming(this); });
    connect(scrollView_, &ZoomingScrollView::didEndZooming, this, [this] { emit didEndZooming(this); });
    connect(scrollView_, &ZoomingScrollView::tapped, this, &ImageViewController::onTap);
    connect(imageView_, &kit::ImageView::imageLoaded, this, &ImageViewController::loaded);
}

// The spinner itself is the loading state, with no separate flag; each path that ends a load must
// stop it.
bool ImageViewController::isLoading() const {
    return indicator_->isAnimating();
}

// Uses isHidden and not isVisible, so the answer stays right while the page itself is off screen.
bool ImageViewController::hasError() const {
    return !error_->isHidden();
}

void ImageViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page can be shown many times but loads once; showing it again does not retry a failed
    // picture.
    if (!started_) {
        started_ = true;
        load();
    }
}

void ImageViewController::load() {
    if (!url_.isValid() || url_.isRelative()) {
        loaded(false);
        return;
    }
    kit::ImageRequest request;
    // Decoded no larger than the page can show at the maximum zoom: a camera's picture is scaled
    // down on the decoding worker, not on every paint of the main thread.
    const QSize shown = size().expandedTo(window()->size()).expandedTo(QSize(320, 320));
    const double zoom = std::max(1.0, scrollView_->maximumZoomScale());
    // For a 1200 by 800 window at pixel ratio 2 and zoom 2 this gives 4800 by 3200, cut to 4096 by
    // 3200, as each side is bounded separately. The 320 floor covers a page shown before it has a
    // real size.
    request.maxPixelSize =
        (QSizeF(shown) * devicePixelRatioF() * zoom).toSize().boundedTo(QSize(kMaxPixelSide, kMaxPixelSide));
    if (isPhotoServiceUrl(url_)) {
        request.loader = kit::ImageLoader::shared().loaderNamed(photoServiceLoaderName);
        if (!request.loader) {
            loaded(false);
            return;
        }
    }
    // Must come before setImageUrl: a load that ends inside that call stops the spinner, and
    // starting it afterwards would leave it turning.
    indicator_->startAnimating();
    imageView_->setImageUrl(url_, request);
    // A picture from the memory cache is there before setImageUrl returns.
    if (!imageView_->pixmap().isNull() && !imageView_->isLoading())
        loaded(true);
}

// May run more than once for a picture and then ends in the same state. A null pixmap counts as
// failure even when ok is true.
void ImageViewController::loaded(bool ok) {
    indicator_->stopAnimating();
    const QPixmap picture = imageView_->pixmap();
    if (!ok || picture.isNull()) {
        error_->setText(tr("This picture could not be shown."));
        error_->show();
        scrollView_->setZoomedSize({});
        return;
    }
    error_->hide();
    // The size comes first, because the fitting scale is worked out from it.
    scrollView_->setZoomedSize(picture.deviceIndependentSize());
    scrollView_->scaleToFit();
}

// With no picture, or one already fitted, there is no zoom to run, so the signal is sent directly.
// Otherwise the scroll view's own didEndZooming, forwarded in the constructor, reports once the
// animation is over.
void ImageViewController::onTap() {
    if (scrollView_->zoomedSize().isEmpty()) {
        emit didEndZooming(this);
        return;
    }
    if (scrollView_->isZoomedToFit()) {
        emit didEndZooming(this);
        return;
    }
    scrollView_->setZoomScale(scrollView_->minimumZoomScale(), true);
}

void ImageViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scrollView_->setGeometry(rect());
    const QSize spinner = indicator_->sizeHint();
    indicator_->setGeometry(QRect(QPoint((width() - spinner.width()) / 2, (height() - spinner.height()) / 2), spinner));
    error_->setGeometry(rect().adjusted(24, 0, -24, 0));
}

} // namespace nuvra::media
