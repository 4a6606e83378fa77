#pragma once

#include "kit/PagerView.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QPushButton;
class QVariantAnimation;

namespace nuvra::media {

class ImageViewController;

// The pictures of the separate media window, one at a time on black, each zooming on its own page.
// Pages change only by the chevron buttons (shown when there is more than one picture) and the arrow
// keys, never by a swipe, and never wrap. Zooming in hides the four buttons; a click on a fitted
// picture shows or hides them. Close (or Escape) closes the window; Ctrl+Plus and Ctrl+Minus zoom
// the picture around its centre, Ctrl+0 fits it again. Main thread only.
class ImageGalleryViewController : public QWidget, public kit::PagerViewDataSource {
    Q_OBJECT
public:
    ImageGalleryViewController(QList<QUrl> urls, int initialIndex, QWidget* parent = nullptr);
    ~ImageGalleryViewController() override;

    // What share does with the picture shown; without it, a menu to copy or save the picture.
    std::function<void(const QPixmap&, QWidget* anchor)> sharePicture;

    const QList<QUrl>& urls() const { return urls_; }
    int currentIndex() const { return pager_->currentIndex(); }
    ImageViewController* currentPage() const;
    kit::PagerView* pager() const { return pager_; }
    QPushButton* closeButton() const { return closeButton_; }
    QPushButton* shareButton() const { return shareButton_; }
    QPushButton* nextButton() const { return nextButton_; }
    QPushButton* prevButton() const { return prevButton_; }
    double buttonsAlpha() const { return alpha_; }

    void prevImage();
    void nextImage();
    void close();
    void share();
    // The zoom keys' steps on the current picture: in, out, and back to the fitting scale.
    void zoomIn();
    void zoomOut();
    void zoomToFit();

    int numberOfPages(const kit::PagerView& pager) const override;
    QWidget* pageAt(kit::PagerView& pager, int index) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pageWillBeginZooming();
    void pageDidEndZooming(ImageViewController* page);
    void animateButtons(double alpha);
    void setButtonsAlpha(double alpha);
    QList<QPushButton*> buttons() const;

    QList<QUrl> urls_;
    kit::PagerView* pager_;
    QPushButton* closeButton_;
    QPushButton* shareButton_;
    QPushButton* nextButton_ = nullptr;
    QPushButton* prevButton_ = nullptr;
    double alpha_ = 1;
    QPointer<QVariantAnimation> animation_;
};

} // namespace nuvra::media
