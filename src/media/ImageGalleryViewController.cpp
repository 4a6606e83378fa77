/*
 * Shows a list of picture addresses one page at a time over a black background, with buttons
 * floating above a kit::PagerView. The pager asks this widget for the page count and for each
 * page, and the pages report zoom starts and ends back through signals. Those signals drive one
 * fade state, alpha_ and animation_, shared by the buttons. Buttons and window shortcuts end in
 * the same methods, which act on whichever page the pager says is current.
 */
#include "media/ImageGalleryViewController.h"

#include "app/FileDialogs.h"
#include "kit/Motion.h"
#include "media/ImageViewController.h"
#include "media/RoundButton.h"
#include "media/WidgetOpacity.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QVariantAnimation>

namespace nuvra::media {

namespace {
constexpr int kFadeMs = 300;
// One press of a zoom key.
constexpr double kZoomStep = 1.5;
} // namespace

// An initialIndex outside the list falls back to the first picture: with three addresses, both -1
// and 3 open page 0. The list has been moved into urls_ by the time the body runs, so the body
// must read urls_ and not the parameter.
ImageGalleryViewController::ImageGalleryViewController(QList<QUrl> urls, int initialIndex, QWidget* parent)
    : QWidget(parent),
      urls_(std::move(urls)),
      pager_(new kit::PagerView(this)),
      closeButton_(makeRoundButton(QStringLiteral("xmark"), tr("Close"), this)),
      shareButton_(makeRoundButton(QStringLiteral("square.and.arrow.up"), tr("Share"), this)) {
    setObjectName(QStringLiteral("ImageGalleryViewController"));
    setWindowTitle(tr("Media"));
    setAccessibleName(tr("Media"));
    // Holds only while paintEvent fills the whole rect; with this set Qt does not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The two chevrons are made together or not at all, so elsewhere a test of nextButton_ alone
    // covers prevButton_ too.
    if (urls_.size() > 1) {
        nextButton_ = makeRoundButton(QStringLiteral("chevron.right"), tr("Next"), this);
        prevButton_ = makeRoundButton(QStringLiteral("chevron.left"), tr("Previous"), this);
        connect(nextButton_, &QPushButton::clicked, this, &ImageGalleryViewController::nextImage);
        connect(prevButton_, &QPushButton::clicked, this, &ImageGalleryViewController::prevImage);
    }
    pager_->setAccessibleName(tr("Pictures"));
    pager_->setSwipeEnabled(false);
    pager_->setDataSource(this);
    pager_->setCurrentIndex(initialIndex >= 0 && initialIndex < urls_.size() ? initialIndex : 0);
    setFocusProxy(pager_);
    // The arrow keys page wherever the focus is in the window, also with a single picture (then
    // they do nothing).
    auto* previous = new QShortcut(QKeySequence(Qt::Key_Left), this, this, &ImageGalleryViewController::prevImage);
    auto* next = new QShortcut(QKeySequence(Qt::Key_Right), this, this, &ImageGalleryViewController::nextImage);
    previous->setContext(Qt::WindowShortcut);
    next->setContext(Qt::WindowShortcut);
    const auto addKeys = [this](const QList<QKeySequence>& keys, void (ImageGalleryViewController::*step)()) {
        for (const QKeySequence& key : keys)
            new QShortcut(key, this, this, step, Qt::WindowShortcut);
    };
    addKeys({QKeySequence(Qt::Key_Escape)}, &ImageGalleryViewController::close);
    // Ctrl+= too: on most layouts the plus sign needs Shift.
    addKeys({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, &ImageGalleryViewController::zoomIn);
    addKeys({QKeySequence::ZoomOut}, &ImageGalleryViewController::zoomOut);
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_0)}, &ImageGalleryViewController::zoomToFit);
    connect(closeButton_, &QPushButton::clicked, this, &ImageGalleryViewController::close);
    connect(shareButton_, &QPushButton::clicked, this, &ImageGalleryViewController::share);
}

// The pager is a child widget, deleted by the base class after urls_ is gone. Clearing its data
// source first keeps it from calling back into a half-destroyed object.
ImageGalleryViewController::~ImageGalleryViewController() {
    pager_->setDataSource(nullptr);
}

int ImageGalleryViewController::numberOfPages(const kit::PagerView&) const {
    return int(urls_.size());
}

// Runs when the pager needs a page; index must be within urls_, as it is not checked here. The
// spoken name counts from one, so index 1 of five pictures reads "Photo 2 of 5".
QWidget* ImageGalleryViewController::pageAt(kit::PagerView&, int index) {
    auto* page = new ImageViewController(urls_[index]);
    page->imageView()->setAccessibleName(tr("Photo %1 of %2").arg(index + 1).arg(urls_.size()));
    connect(page, &ImageViewController::willBeginZooming, this, &ImageGalleryViewController::pageWillBeginZooming);
    connect(page, &ImageViewController::didEndZooming, this, &ImageGalleryViewController::pageDidEndZooming);
    return page;
}

ImageViewController* ImageGalleryViewController::currentPage() const {
    return qobject_cast<ImageViewController*>(pager_->currentPageWidget());
}

QList<QPushButton*> ImageGalleryViewController::buttons() const {
    QList<QPushButton*> all{closeButton_, shareButton_};
    if (nextButton_)
        all << nextButton_ << prevButton_;
    return all;
}

// The guard is what keeps paging from wrapping: on page 0 nothing happens. The position is read
// from the pager, and no copy of it is kept here.
void ImageGalleryViewController::prevImage() {
    if (pager_->currentIndex() > 0)
        pager_->showPrevious();
}

// With three pictures the last index is 2, and 2 + 1 < 3 is false, so the key or button does
// nothing there.
void ImageGalleryViewController::nextImage() {
    if (pager_->currentIndex() + 1 < urls_.size())
        pager_->showNext();
}

// Embedded in another window, this closes that whole window. As a window itself it must name
// QWidget::close explicitly, since a plain close() would call this method again without end.
void ImageGalleryViewController::close() {
    if (window() != this)
        window()->close();
    else
        QWidget::close();
}

void ImageGalleryViewController::zoomIn() {
    if (ImageViewController* page = currentPage())
        page->scrollView()->zoomAroundCentre(kZoomStep);
}

// The reciprocal of the zoom-in step, about 0.67, so one step out undoes one step in as long as
// neither meets a scale limit.
void ImageGalleryViewController::zoomOut() {
    if (ImageViewController* page = currentPage())
        page->scrollView()->zoomAroundCentre(1 / kZoomStep);
}

// The factor 0 is not a usable scale in itself; this relies on zoomAroundCentre turning it into
// the fitting one.
void ImageGalleryViewController::zoomToFit() {
    if (ImageViewController* page = currentPage())
        page->scrollView()->zoomAroundCentre(0);
}

// Does nothing until the current page has a picture, so a loading or failed page cannot be shared.
// A set sharePicture replaces the built-in menu entirely.
void ImageGalleryViewController::share() {
    ImageViewController* page = currentPage();
    if (!page || page->image().isNull())
        return;
    // A copy by value, because the menu actions run after this method has returned, when the pager
    // may show another page.
    const QPixmap picture = page->image();
    if (sharePicture) {
        sharePicture(picture, shareButton_);
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("shareMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(tr("Copy Picture")), &QAction::triggered, menu,
            [picture] { QApplication::clipboard()->setPixmap(picture); });
    connect(menu->addAction(tr("Save As…")), &QAction::triggered, menu, platform::guarded(this, [this, picture] {
                // Saved only where the user chooses, starting in the pictures folder.
                const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                                          .filePath(QStringLiteral("picture.png"));
                const QString path = app::saveFileName(this, tr("Save Picture"), start, QStringLiteral("PNG (*.png)"));
                // An empty path means the user cancelled the dialog.
                if (!path.isEmpty())
                    picture.save(path, "PNG");
            }));
    // Opens with its corner at the button's lower left. popup returns at once, so the menu deletes
    // itself on closing.
    menu->popup(shareButton_->mapToGlobal(QPoint(0, shareButton_->height())));
}

// Every change of the buttons' opacity goes through here, which keeps alpha_ in step with them. At
// 0 they are hidden as well as transparent, so that clicks there reach the picture underneath.
void ImageGalleryViewController::setButtonsAlpha(double alpha) {
    alpha_ = alpha;
    for (QPushButton* button : buttons()) {
        setOpacity(button, alpha);
        button->setVisible(alpha > 0);
    }
}

// Starts from the present alpha_, so a fade reversed halfway turns round without a jump. The old
// fade must be stopped first, or both would write alpha_ in turn; stopping it does not emit
// finished, so its end value is not applied.
void ImageGalleryViewController::animateButtons(double alpha) {
    if (animation_)
        animation_->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(alpha_);
    animation->setEndValue(alpha);
    animation->setDuration(kit::animationDuration(kFadeMs));
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setButtonsAlpha(value.toDouble()); });
    // Sets the exact end value, which the comparison with 1 in pageDidEndZooming depends on.
    connect(animation, &QVariantAnimation::finished, this, [this, alpha] { setButtonsAlpha(alpha); });
    animation_ = animation;
    kit::startAnimation(animation);
}

void ImageGalleryViewController::pageWillBeginZooming() {
    if (alpha_ > 0)
        animateButtons(0);
}

// Toggles the buttons, but only for a fitted page; a picture left enlarged keeps them hidden.
// Pinching back to fit therefore brings them back: the zoom start faded them to 0, and the end
// turns that into 1.
void ImageGalleryViewController::pageDidEndZooming(ImageViewController* page) {
    if (!page->scrollView()->isZoomedToFit())
        return;
    // Judges by where a fade is heading, not by where it is. A click while the buttons are at 0.4
    // on their way to 1 hides them; going by alpha_ it would only restart the fade-in.
    const double alpha = animation_ ? animation_->endValue().toDouble() : alpha_;
    animateButtons(alpha == 1 ? 0 : 1);
}

void ImageGalleryViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    pager_->setFocus();
}

void ImageGalleryViewController::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
}

// Places the buttons 16 pixels from the edges: in a width of 1000, a share button 40 wide goes to
// x = 944. The pager fills the whole area, so the buttons are raised to stay above it and
// clickable.
void ImageGalleryViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    pager_->setGeometry(rect());
    closeButton_->move(16, 16);
    shareButton_->move(width() - 16 - shareButton_->width(), 16);
    if (nextButton_) {
        nextButton_->move(width() - 16 - nextButton_->width(), (height() - nextButton_->height()) / 2);
        prevButton_->move(16, (height() - prevButton_->height()) / 2);
    }
    for (QPushButton* button : buttons())
        button->raise();
}

} // namespace nuvra::media
