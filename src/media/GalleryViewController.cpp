/*
 * Shows media items as pages of a pager, with close and share buttons and a preview of the current
 * item's status on top. The pager asks pageAt for its pages, whose zoom signals fade the controls
 * and whose unused drags go to dismissDrag_; that drag asks draggedWidget what it may move and
 * supplies the background colour. controlsAlpha_ is the shared state of the controls:
 * setControlsAlpha applies it to all three, and the preview is shown only if the current item also
 * has a status.
 */
#include "media/GalleryViewController.h"

#include "kit/Motion.h"
#include "media/ImageViewController.h"
#include "media/MediaStatusPreview.h"
#include "media/InstagramImageLoader.h"
#include "media/RoundButton.h"
#include "media/WidgetOpacity.h"
#include "status/StatusMediaView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>
#include <cmath>

namespace nuvra::media {

namespace {

constexpr int kControlsFadeMs = 300;

// Items made from bare entities carry no status, so they show no preview and have nothing for
// didTapStatus to report.
QList<GalleryItem> itemsOf(const QList<model::MediaEntity>& entities) {
    QList<GalleryItem> items;
    for (const model::MediaEntity& entity : entities)
        items.append({entity, std::nullopt});
    return items;
}

} // namespace

// The position is forced into the list: 7 among three items becomes 2, and an empty list gives 0.
// The clamp reads items_, not the parameter that was moved from, so items_ has to be initialised
// first.
GalleryViewController::GalleryViewController(QList<GalleryItem> items, int initialPosition, QWidget* parent)
    : QWidget(parent),
      items_(std::move(items)),
      initialPosition_(std::clamp(initialPosition, 0, std::max(0, int(items_.size()) - 1))),
      pager_(new kit::PagerView(this)),
      closeButton_(makeRoundButton(QStringLiteral("xmark"), tr("Close"), this)),
      actionButton_(makeRoundButton(QStringLiteral("square.and.arrow.up"), tr("Share"), this)),
      statusPreview_(new MediaStatusPreview(this)) {
    setObjectName(QStringLiteral("GalleryViewController"));
    setAccessibleName(tr("Media"));
    setWindowTitle(tr("Media"));
    // Qt no longer clears the widget before painting, so paintEvent has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    statusPreview_->hide();
    // One picture: nothing to page to.
    pager_->setAccessibleName(tr("Media"));
    pager_->setSwipeEnabled(items_.size() > 1);
    pager_->setDataSource(this);
    pager_->setCurrentIndex(initialPosition_);
    // Focus given to the gallery lands on the pager. Keys the pager does not accept travel up to
    // this widget, which is how Escape can reach keyPressEvent.
    setFocusProxy(pager_);
    connect(pager_, &kit::PagerView::currentIndexChanged, this, [this] { refreshStatusPreview(); });
    connect(closeButton_, &QPushButton::clicked, this, &GalleryViewController::close);
    connect(actionButton_, &QPushButton::clicked, this, &GalleryViewController::showActions);
    connect(statusPreview_, &MediaStatusPreview::clicked, this, &GalleryViewController::didTapStatus);
    // The index was set before the signal was connected, so the first preview is filled by hand.
    refreshStatusPreview();
}

GalleryViewController::GalleryViewController(const QList<model::MediaEntity>& entities, int initialPosition,
                                             QWidget* parent)
    : GalleryViewController(itemsOf(entities), initialPosition, parent) {}

GalleryViewController::~GalleryViewController() {
    // The pages ask the data source nothing more.
    pager_->setDataSource(nullptr);
}

int GalleryViewController::numberOfPages(const kit::PagerView&) const {
    return int(items_.size());
}

QWidget* GalleryViewController::pageAt(kit::PagerView&, int index) {
    const model::MediaEntity& entity = items_[index].entity;
    // StrictMode makes a malformed address an invalid QUrl instead of a silently corrected one.
    auto* page = new ImageViewController(QUrl(entity.mediaUrl(), QUrl::StrictMode));
    const std::optional<model::Status>& shown = items_[index].status;
    // For a retweet the spoken name uses the author of the original status, not the one who passed
    // it on. Without a status the user is empty and so is the name.
    const model::User author =
        shown ? (shown->retweetedStatus() ? shown->retweetedStatus() : *shown).user() : model::User();
    page->imageView()->setAccessibleName(status::StatusMediaView::spokenName(entity, index, int(items_.size()),
                                                                             author ? author.screenName() : QString()));
    connect(page, &ImageViewController::willBeginZooming, this, &GalleryViewController::pageWillBeginZooming);
    connect(page, &ImageViewController::didEndZooming, this, &GalleryViewController::pageDidEndZooming);
    connect(page->scrollView(), &ZoomingScrollView::unpannedDrag, this,
            [this](DragPhase phase, QPointF translation, QPointF velocity) {
                dismissDrag_.pan(phase, translation, velocity);
            });
    return page;
}

ImageViewController* GalleryViewController::currentPage() const {
    return qobject_cast<ImageViewController*>(pager_->currentPageWidget());
}

void GalleryViewController::refreshStatusPreview() {
    const int index = pager_->currentIndex();
    const bool hasStatus = index >= 0 && index < items_.size() && items_[index].status;
    if (hasStatus)
        statusPreview_->configure(*items_[index].status);
    // With the controls faded out the preview is filled but stays hidden, so it already has the
    // right content when setControlsAlpha shows it again. The layout follows because its height
    // depends on the status.
    statusPreview_->setVisible(hasStatus && controlsAlpha_ > 0);
    layoutControls();
}

void GalleryViewController::didTapStatus() {
    const int index = pager_->currentIndex();
    if (index < 0 || index >= items_.size() || !items_[index].status || !didSelectStatus)
        return;
    didSelectStatus(*items_[index].status);
}

void GalleryViewController::showActions() {
    ImageViewController* page = currentPage();
    // A page without an image has nothing to share.
    if (!page || page->image().isNull() || !share)
        return;
    share(page->image(), actionButton_);
}

void GalleryViewController::close() {
    if (closing_)
        return;
    // Set before the signal, so a receiver that calls close again returns at once. From here on
    // draggedWidget also refuses new drags.
    closing_ = true;
    emit closed();
    // Inside another window that whole window is closed. Otherwise the base class is named
    // explicitly, because a plain close() would call this method again.
    if (window() != this)
        window()->close();
    else
        QWidget::close();
}

void GalleryViewController::setControlsAlpha(double alpha) {
    controlsAlpha_ = alpha;
    const int index = pager_->currentIndex();
    const bool hasStatus = index >= 0 && index < items_.size() && items_[index].status;
    for (QWidget* control : {static_cast<QWidget*>(closeButton_), static_cast<QWidget*>(actionButton_),
                             static_cast<QWidget*>(statusPreview_)}) {
        setOpacity(control, alpha);
        // At 0 a control is really hidden, not just transparent, so it takes no clicks.
        control->setVisible(alpha > 0 && (control != statusPreview_ || hasStatus));
    }
}

void GalleryViewController::animateControls(double alpha, int ms) {
    // A fade stopped midway does not emit finished, so its old target is not applied. The new one
    // starts from the alpha reached so far.
    if (controlsAnimation_)
        controlsAnimation_->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(controlsAlpha_);
    animation->setEndValue(alpha);
    animation->setDuration(kit::animationDuration(ms));
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setControlsAlpha(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [this, alpha] { setControlsAlpha(alpha); });
    controlsAnimation_ = animation;
    kit::startAnimation(animation);
}

void GalleryViewController::pageWillBeginZooming(ImageViewController*) {
    if (controlsAlpha_ > 0)
        animateControls(0, kControlsFadeMs);
}

void GalleryViewController::pageDidEndZooming(ImageViewController* page) {
    // If the picture is still enlarged when the gesture ends, the controls stay as they are.
    if (!page->scrollView()->isZoomedToFit())
        return;
    // A controls fade that is still running counts by where it is going.
    const double alpha = controlsAnimation_ ? controlsAnimation_->endValue().toDouble() : controlsAlpha_;
    // A fade towards 0 counts as 0 even while the alpha is still 0.6, so the controls come back.
    // Fully shown controls with no fade running are hidden instead.
    animateControls(alpha == 1 ? 0 : 1, kControlsFadeMs);
}

QWidget* GalleryViewController::draggedWidget() {
    ImageViewController* page = currentPage();
    // An enlarged picture is not dragged away, since moving it means panning, and nothing moves
    // once the gallery is closing.
    if (!page || !page->scrollView()->isZoomedToFit() || closing_)
        return nullptr;
    return page;
}

void GalleryViewController::dragMoved(double nearness) {
    if (controlsAnimation_)
        controlsAnimation_->stop();
    setControlsAlpha(nearness > 0 ? 0 : 1);
}

void GalleryViewController::dragEnded(bool leaving) {
    if (leaving)
        setControlsAlpha(0);
}

void GalleryViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GalleryViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    pager_->setFocus();
}

void GalleryViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The shade follows the drag: black at rest and greyer as the page moves away.
    painter.fillRect(rect(), dismissDrag_.backgroundColor());
}

void GalleryViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    pager_->setGeometry(rect());
    layoutControls();
}

void GalleryViewController::layoutControls() {
    closeButton_->move(16, 16);
    actionButton_->move(width() - 16 - actionButton_->width(), 16);
    // The preview's height depends on its text at this width, so it is measured on each layout and
    // set against the bottom edge. The raises below keep the controls above the pager, which fills
    // the whole view.
    const int previewHeight = statusPreview_->heightForWidth(width());
    statusPreview_->setGeometry(0, height() - previewHeight, width(), previewHeight);
    closeButton_->raise();
    actionButton_->raise();
    statusPreview_->raise();
}

} // namespace nuvra::media
