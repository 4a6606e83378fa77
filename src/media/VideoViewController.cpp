/*
 * Runs the video player screen: the video, the close and more buttons over it, and the control
 * bar. The first showing loads the video; its signals then drive the slider, the times and the
 * play button. Controls fade in and out through one animation and one pending hide task, which
 * each new show, hide or schedule replaces. Mouse events on the video are filtered here and become
 * either a tap that toggles the controls or a drag passed to dismissDrag_. Downloading and closing
 * both pause playback first.
 */
#include "media/VideoViewController.h"

#include "kit/FormattedDuration.h"
#include "kit/FocusRing.h"
#include "kit/Icons.h"
#include "kit/KitAccessibility.h"
#include "kit/Motion.h"
#include "media/RoundButton.h"
#include "media/VideoControlsView.h"
#include "media/VideoDownloaderViewController.h"
#include "media/VideoView.h"
#include "media/WidgetOpacity.h"
#include "status/VideoPlayer.h"
#include "status/VideoVariants.h"
#include "platform/Guarded.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVariantAnimation>
#include <cmath>

namespace nuvra::media {

namespace {

constexpr int kShowMs = 200;
constexpr int kHideMs = 300;
// Least travel, across plus down, that turns a press into a drag.
constexpr int kPlayerDragSlop = 6;

} // namespace

VideoViewController::VideoViewController(const model::MediaEntity& entity, std::optional<qint64> startTimeMs,
                                         QWidget* parent)
    : QWidget(parent),
      entity_(entity),
      startTimeMs_(startTimeMs),
      source_(status::playableAddress(entity).value_or(QUrl())),
      videoView_(new VideoView(entity.type() == model::MediaEntity::Type::animatedGif, this)),
      controlView_(new VideoControlsView(this)),
      closeButton_(makeRoundButton(QStringLiteral("xmark"), tr("Close"), this)),
      shareButton_(makeRoundButton(QStringLiteral("ellipsis"), tr("More"), this)) {
    setObjectName(QStringLiteral("VideoViewController"));
    setWindowTitle(tr("Video"));
    setAccessibleName(tr("Video"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    kit::FocusRing::attach(this)->setRadius(0);
    // Gives assistive tools the same action as the Space key.
    kit::setAccessiblePress(this, QAccessible::Animation, [this] {
        togglePlay();
        showControls();
    });
    videoView_->installEventFilter(this);
    connect(videoView_, &VideoView::didLoadDuration, this, &VideoViewController::didLoadDuration);
    connect(videoView_, &VideoView::didChangeTime, this, &VideoViewController::didChangeTime);
    // A video that cannot play keeps its controls up: closing is what is left to do.
    connect(videoView_, &VideoView::failed, this, [this] {
        hideControlsTask_.stop();
        showControls();
        hideControlsTask_.stop();
    });
    connect(closeButton_, &QPushButton::clicked, this, &VideoViewController::close);
    connect(shareButton_, &QPushButton::clicked, this, [this] { more(); });
    connect(controlView_->play(), &QPushButton::clicked, this, &VideoViewController::togglePlay);
    connect(controlView_->slider(), &QSlider::sliderMoved, this, &VideoViewController::controlSeek);
    connect(controlView_->slider(), &QSlider::sliderPressed, this, [this] { seeking_ = true; });
    connect(controlView_->slider(), &QSlider::sliderReleased, this, &VideoViewController::controlSeekEnd);
}

// The video goes first: its player reports to this controller until it stops.
VideoViewController::~VideoViewController() {
    // Cut off first, so nothing the view emits while being deleted reaches the slots here. Left to
    // the QWidget destructor as an ordinary child, the view would outlive this class's members.
    videoView_->disconnect(this);
    delete videoView_;
}

bool VideoViewController::isPlaying() const {
    return videoView_->player() && videoView_->player()->isPlaying();
}

// Fading, showing, hiding and raising all go through this list. With playback controls off the bar
// is left out, so showControls() does not bring it back.
QList<QWidget*> VideoViewController::controls() const {
    if (!playbackControls_)
        return {closeButton_, shareButton_};
    return {closeButton_, shareButton_, controlView_};
}

// Turning the bar on while the controls are hidden leaves it hidden; it comes back with the
// others.
void VideoViewController::setShowsPlaybackControls(bool shows) {
    playbackControls_ = shows;
    controlView_->setVisible(shows && controlsShown());
}

// The close button stands for the whole set. It is hidden only when a fade-out has ended, so the
// controls still count as shown during that fade.
bool VideoViewController::controlsShown() const {
    return !closeButton_->isHidden();
}

void VideoViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus();
    // Later showings resume what hideEvent() paused instead of loading again.
    if (started_) {
        if (videoView_->player())
            videoView_->player()->play();
        updatePlayButton();
        return;
    }
    started_ = true;
    // The close is queued so that the window is not closed from inside its own show event.
    if (!source_.isValid()) {
        // Nothing this player can play: it goes as it came.
        QMetaObject::invokeMethod(this, &VideoViewController::close, Qt::QueuedConnection);
        return;
    }
    videoView_->load(source_, startTimeMs_.value_or(0));
    updatePlayButton();
}

void VideoViewController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (videoView_->player())
        videoView_->player()->pause();
}

void VideoViewController::didLoadDuration(double seconds) {
    controlView_->totalTime()->setText(kit::formattedDuration(seconds));
    // The slider works in milliseconds: 12.5 seconds gives a range of 0 to 12500.
    controlView_->slider()->setRange(0, int(std::lround(seconds * 1000)));
    controlView_->slider()->setValue(0);
    scheduleHideControls();
    updatePlayButton();
}

// While the user holds the slider, playback must not pull the handle away. Setting the value here
// does not cause a seek, because controlSeek() listens to sliderMoved, which comes from dragging
// and not from setValue().
void VideoViewController::didChangeTime(double seconds) {
    if (!seeking_)
        controlView_->slider()->setValue(int(std::lround(seconds * 1000)));
    controlView_->currentTime()->setText(kit::formattedDuration(seconds));
    updatePlayButton();
}

void VideoViewController::updatePlayButton() {
    const bool playing = isPlaying();
    controlView_->play()->setIcon(
        kit::Icons::icon(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), Qt::white));
    controlView_->play()->setProperty("symbol", playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    controlView_->play()->setAccessibleName(playing ? tr("Pause") : tr("Play"));
}

void VideoViewController::togglePlay() {
    if (!videoView_->player())
        return;
    if (isPlaying()) {
        videoView_->player()->pause();
        updatePlayButton();
        // Paused, the controls stay up.
        hideControlsTask_.stop();
    } else {
        videoView_->player()->play();
        updatePlayButton();
    }
}

void VideoViewController::controlSeek(int positionMs) {
    scheduleHideControls();
    if (!videoView_->player())
        return;
    if (isPlaying())
        videoView_->player()->pause();
    videoView_->player()->seek(positionMs);
    controlView_->currentTime()->setText(kit::formattedDuration(positionMs / 1000.0));
}

// Releasing the handle starts playback even if the video was paused before it was pressed.
void VideoViewController::controlSeekEnd() {
    seeking_ = false;
    if (!videoView_->player())
        return;
    videoView_->player()->play();
    updatePlayButton();
}

void VideoViewController::setControlsAlpha(double alpha) {
    for (QWidget* control : controls())
        setOpacity(control, alpha);
}

void VideoViewController::animateControls(double to, int ms, std::function<void()> done) {
    // Stopping an animation midway does not emit finished, so its done step is dropped: a fade-out
    // cut short by showControls() cannot hide the controls afterwards.
    if (controlsAnimation_)
        controlsAnimation_->stop();
    auto* animation = new QVariantAnimation(this);
    // The new fade starts from the current opacity, so reversing one at 0.4 goes on from 0.4. The
    // close button can speak for all since they share one alpha; no effect counts as opaque.
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(closeButton_->graphicsEffect());
    animation->setStartValue(effect ? effect->opacity() : 1.0);
    animation->setEndValue(to);
    animation->setDuration(kit::animationDuration(ms));
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setControlsAlpha(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [this, to, done = std::move(done)] {
        setControlsAlpha(to);
        if (done)
            done();
    });
    controlsAnimation_ = animation;
    kit::startAnimation(animation);
}

void VideoViewController::showControls() {
    hideControlsTask_.stop();
    // Made transparent before being shown, or they would flash at their old opacity. The countdown
    // to hiding starts when the fade-in ends.
    setControlsAlpha(0);
    for (QWidget* control : controls())
        control->show();
    animateControls(1, kShowMs, [this] { scheduleHideControls(); });
}

void VideoViewController::hideControls() {
    hideControlsTask_.stop();
    // Hiding waits for the end of the fade. A widget that was merely transparent would still take
    // clicks and would still count as shown.
    animateControls(0, kHideMs, [this] {
        for (QWidget* control : controls())
            control->hide();
    });
}

// Replaces the pending task, so each call starts the wait anew. After a failure no task is set,
// and the controls stay up.
void VideoViewController::scheduleHideControls() {
    hideControlsTask_.stop();
    if (videoView_->hasFailed())
        return;
    hideControlsTask_ = platform::Scheduler::shared().start(kHideControlsAfter, false,
                                                            platform::guarded(this, [this] { hideControls(); }));
}

void VideoViewController::toggleControls() {
    if (closeButton_->isHidden())
        showControls();
    else
        hideControls();
}

// Opens the menu below the more button and returns without waiting. The menu deletes itself when
// closed, so the returned pointer must not be kept beyond that.
QMenu* VideoViewController::more() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("videoMoreMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* shareAction = menu->addAction(kit::Icons::icon(QStringLiteral("square.and.arrow.up")), tr("Share Link"));
    connect(shareAction, &QAction::triggered, this, [this] {
        const QUrl link(entity_.expandedUrl(), QUrl::StrictMode);
        // Sharing does nothing for an invalid or relative address, or when no shareLink handler is
        // set.
        if (link.isValid() && !link.isRelative() && shareLink)
            shareLink(link, shareButton_);
    });
    QAction* downloadAction =
        menu->addAction(kit::Icons::icon(QStringLiteral("square.and.arrow.down")), tr("Download"));
    connect(downloadAction, &QAction::triggered, this, [this] { download(); });
    moreMenu_ = menu;
    menu->popup(shareButton_->mapToGlobal(QPoint(0, shareButton_->height())));
    return menu;
}

VideoDownloaderViewController* VideoViewController::download() {
    if (videoView_->player())
        videoView_->player()->pause();
    updatePlayButton();
    hideControlsTask_.stop();
    auto* sheet = new VideoDownloaderViewController(entity_);
    // The sheet lives on the window's backdrop, not under this controller, so its handler is
    // guarded by this object. It must be set before presenting.
    sheet->completionHandler = platform::guarded(this, [this](const std::optional<QString>& file) {
        if (!file || !shareFile)
            return;
        shareFile(*file);
    });
    sheet->presentOver(this);
    // Without an address the sheet has already scheduled its own deletion, so the pointer is valid
    // only until control returns to the event loop.
    return sheet;
}

// closing_ lets the first call through and drops the rest. closed() is emitted while the window is
// still open.
void VideoViewController::close() {
    if (closing_)
        return;
    closing_ = true;
    if (videoView_->player())
        videoView_->player()->pause();
    updatePlayButton();
    hideControlsTask_.stop();
    emit closed();
    // Inside another window that window is closed. Otherwise the base version must be named, as a
    // plain close() would call this method again and stop at closing_.
    if (window() != this)
        window()->close();
    else
        QWidget::close();
}

QWidget* VideoViewController::draggedWidget() {
    return closing_ ? nullptr : videoView_;
}

void VideoViewController::dragBegan() {
    if (videoView_->player())
        videoView_->player()->pause();
    updatePlayButton();
    hideControlsTask_.stop();
}

void VideoViewController::dragMoved(double nearness) {
    // The controls count as shown until their fade ends, so a running fade to 0 is checked for
    // too; otherwise each mouse move would restart it.
    if (nearness > 0 && controlsShown() && !(controlsAnimation_ && controlsAnimation_->endValue().toDouble() == 0))
        hideControls();
}

// A drag that leaves keeps the video paused; one that springs back resumes it, even if it was
// paused before.
void VideoViewController::dragEnded(bool leaving) {
    if (leaving)
        return;
    if (videoView_->player())
        videoView_->player()->play();
    updatePlayButton();
}

// Returning true keeps an event from the video view. Buttons other than the left one, and moves
// without a press, are passed on.
bool VideoViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != videoView_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    // Qt sends a double-click in place of the second press, so it has to set pressed_ as well or
    // the release after it would be ignored.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        pressed_ = true;
        dragging_ = false;
        pressPoint_ = mouse->globalPosition();
        samples_ = {{qint64(mouse->timestamp()), mouse->globalPosition()}};
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressed_)
            return false;
        samples_.push_back({qint64(mouse->timestamp()), mouse->globalPosition()});
        const QPointF moved = mouse->globalPosition() - pressPoint_;
        // Below the slop the press may still be a tap: a move of (3, 2) counts 5 and waits, while
        // (4, 2) counts 6 and starts the drag. Once begun, a drag stays one even if the pointer
        // returns.
        if (!dragging_ && moved.manhattanLength() < kPlayerDragSlop)
            return true;
        if (!dragging_) {
            dragging_ = true;
            dismissDrag_.pan(DragPhase::began, moved, {});
        }
        dismissDrag_.pan(DragPhase::changed, moved, {});
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressed_ || mouse->button() != Qt::LeftButton)
            return false;
        pressed_ = false;
        const qint64 now = qint64(mouse->timestamp());
        samples_.push_back({now, mouse->globalPosition()});
        if (!dragging_) {
            toggleControls();
            return true;
        }
        // The speed over the last tenth of a second of the drag.
        QPointF velocity;
        // Samples are in order of arrival, so the first match is the oldest within 100 ms.
        // Released at 1000 ms and x = 240 with a sample at 920 ms and x = 200, the speed is 40 *
        // 1000 / 80 = 500 pixels a second. Requiring now > ms avoids dividing by zero; with no
        // match the velocity stays zero.
        for (const auto& [ms, point] : samples_)
            if (now - ms <= 100 && now > ms) {
                velocity = (samples_.back().second - point) * 1000.0 / double(now - ms);
                break;
            }
        dismissDrag_.pan(DragPhase::ended, mouse->globalPosition() - pressPoint_, velocity);
        return true;
    }
    default: return QWidget::eventFilter(watched, event);
    }
}

void VideoViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        togglePlay();
        showControls();
        return;
    }
    // Other keys go to the base class, which lets them travel on to the parent.
    QWidget::keyPressEvent(event);
}

void VideoViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The drag supplies the backdrop colour, so it can change while the video is being moved.
    painter.fillRect(rect(), dismissDrag_.backgroundColor());
}

void VideoViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    videoView_->setGeometry(rect());
    closeButton_->move(16, 16);
    shareButton_->move(width() - 16 - shareButton_->width(), 16);
    // The bar is 56 high with a margin of 16: in a height of 600 its top is at 528.
    controlView_->setGeometry(16, height() - 16 - 56, std::max(0, width() - 32), 56);
    // Raised again so that the controls stay above the video, which fills the whole area.
    for (QWidget* control : controls())
        control->raise();
}

} // namespace nuvra::media
