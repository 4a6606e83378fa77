#pragma once

#include "kit/ImageView.h"
#include "media/ZoomingScrollView.h"

#include <QUrl>
#include <QWidget>

class QLabel;

namespace nuvra::kit {
class ActivityIndicator;
}

namespace nuvra::media {

// One page of a picture pager: the picture in a zooming view on black, fitted when it loads and
// whenever the page changes size. While it loads a spinner turns; a picture that does not arrive
// or does not decode (too large for the loader's cap included) shows an error text instead. An
// address of the scheme "instagram" is fetched through the outside photo service's loader. A click
// on the page fits the picture again (animated) and then reports didEndZooming, so the pager can
// show or hide its controls. Main thread only.
class ImageViewController : public QWidget {
    Q_OBJECT
public:
    // The picture is decoded no larger than the window at the maximum zoom, and never over this.
    static constexpr int kMaxPixelSide = 4096;

    explicit ImageViewController(const QUrl& url, QWidget* parent = nullptr);

    QUrl url() const { return url_; }
    ZoomingScrollView* scrollView() const { return scrollView_; }
    kit::ImageView* imageView() const { return imageView_; }
    kit::ActivityIndicator* indicator() const { return indicator_; }
    QLabel* errorLabel() const { return error_; }
    bool isLoading() const;
    bool hasError() const;
    // The picture shown; null while loading or after a failure.
    QPixmap image() const { return imageView_->pixmap(); }

    // Fits the picture again, animated, then reports didEndZooming.
    void onTap();

signals:
    void willBeginZooming(nuvra::media::ImageViewController* page);
    void didEndZooming(nuvra::media::ImageViewController* page);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void loaded(bool ok);

    QUrl url_;
    ZoomingScrollView* scrollView_;
    kit::ImageView* imageView_;
    kit::ActivityIndicator* indicator_;
    QLabel* error_;
    bool started_ = false;
};

} // namespace nuvra::media
