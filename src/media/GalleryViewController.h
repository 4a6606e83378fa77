#pragma once

#include "kit/PagerView.h"
#include "media/DismissDrag.h"
#include "model/MediaEntity.h"
#include "model/Status.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QVariantAnimation;

namespace nuvra::media {

class ImageViewController;
class MediaStatusPreview;

// One picture of the pager and the status it belongs to, when known.
struct GalleryItem {
    model::MediaEntity entity;
    std::optional<model::Status> status;
};

// The picture pager: the pictures of a status side by side on black, opened at the one tapped,
// each zooming on its own page. Left and Right (and the other pager keys), the wheel's sideways
// swipe and a finger's swipe page; paging never wraps and a single picture does not page. A round
// close button, a share button and the status box at the bottom float over the picture; zooming in
// hides them, a click on a fitted picture shows or hides them. Dragging an unzoomed picture up or
// down fades the black: let go faster than 1000 pixels a second it leaves and the pager closes,
// slower it springs back. Escape closes. Main thread only.
class GalleryViewController : public QWidget, public kit::PagerViewDataSource, private DismissDrag::Host {
    Q_OBJECT
public:
    GalleryViewController(QList<GalleryItem> items, int initialPosition, QWidget* parent = nullptr);
    GalleryViewController(const QList<model::MediaEntity>& entities, int initialPosition, QWidget* parent = nullptr);
    ~GalleryViewController() override;

    // What a click on the status box does; set by the opener.
    std::function<void(const model::Status&)> didSelectStatus;
    // The opener's share menu for the picture shown, anchored at the share button.
    std::function<void(const QPixmap&, QWidget* anchor)> share;

    int initialPosition() const { return initialPosition_; }
    const QList<GalleryItem>& entities() const { return items_; }
    int currentIndex() const { return pager_->currentIndex(); }
    ImageViewController* currentPage() const;
    kit::PagerView* pager() const { return pager_; }
    QPushButton* closeButton() const { return closeButton_; }
    QPushButton* actionButton() const { return actionButton_; }
    MediaStatusPreview* statusPreview() const { return statusPreview_; }
    // The opacity of the close and share buttons and the status box (0 hidden, 1 shown).
    double controlsAlpha() const { return controlsAlpha_; }
    // The black backdrop's opacity: 1 at rest, down to 0.7 while a picture is dragged away.
    double backgroundAlpha() const { return dismissDrag_.backgroundAlpha(); }

    void didTapStatus();
    void showActions();
    // Closes the window the pager is in (its sheet, or itself when it is a window).
    void close();

    int numberOfPages(const kit::PagerView& pager) const override;
    QWidget* pageAt(kit::PagerView& pager, int index) override;

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshStatusPreview();
    void pageWillBeginZooming(ImageViewController* page);
    void pageDidEndZooming(ImageViewController* page);
    QWidget* draggedWidget() override;
    void dismiss() override { close(); }
    void dragMoved(double nearness) override;
    void dragEnded(bool leaving) override;
    void dragSettling(double t) override { setControlsAlpha(t); }
    void setControlsAlpha(double alpha);
    void animateControls(double alpha, int ms);
    void layoutControls();

    QList<GalleryItem> items_;
    int initialPosition_;
    kit::PagerView* pager_;
    QPushButton* closeButton_;
    QPushButton* actionButton_;
    MediaStatusPreview* statusPreview_;
    double controlsAlpha_ = 1;
    QPointer<QVariantAnimation> controlsAnimation_;
    DismissDrag dismissDrag_{*this, *this};
    bool closing_ = false;
};

} // namespace nuvra::media
