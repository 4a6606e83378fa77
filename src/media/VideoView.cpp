/*
 * Shows a video with a spinner while it loads and a message when it fails. Loading resets the
 * state and starts a fetch; the player's events then stop the spinner, apply the start position
 * and go out as signals in seconds. Failures of the fetch, of the player or of a missing player
 * all end in the same error display.
 */
#include "media/VideoView.h"

#include "kit/ActivityIndicator.h"
#include "kit/PlainTextLabel.h"
#include "status/VideoPlayer.h"
#include "platform/Guarded.h"

#include <QLabel>

namespace nuvra::media {

VideoView::VideoView(bool animatedGif, QWidget* parent)
    : status::VideoSurface(animatedGif, parent),
      indicator_(new kit::ActivityIndicator(this)),
      error_(new kit::PlainTextLabel(this)) {
    setObjectName(QStringLiteral("videoView"));
    setAccessibleName(tr("Video"));
    indicator_->setHidesWhenStopped(true);
    error_->setObjectName(QStringLiteral("videoError"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    error_->hide();
    // There may be no player at all; load() then reports that as an error.
    if (status::VideoPlayer* player = this->player()) {
        player->setEvents({
            .ready = platform::guarded(this,
                                       [this](qint64 durationMs) {
                                           // Only the first ready event after a load counts, so a
                                           // repeated one neither seeks back to the start position
                                           // nor announces the length again.
                                           if (ready_)
                                               return;
                                           ready_ = true;
                                           indicator_->stopAnimating();
                                           if (startMs_ > 0)
                                               this->player()->seek(startMs_);
                                           emit didLoadDuration(double(durationMs) / 1000.0);
                                       }),
            .positionChanged =
                platform::guarded(this, [this](qint64 positionMs) { emit didChangeTime(double(positionMs) / 1000.0); }),
            .looped = platform::guarded(this, [this] { ++loops_; }),
            .failed = platform::guarded(this, [this](const QString& reason) { showError(reason); }),
        });
    }
    registerForThemeChanges();
}

// The error label itself is the state. isHidden() reads its own flag, so the answer holds even
// while a parent is not on screen.
bool VideoView::hasFailed() const {
    return !error_->isHidden();
}

// Clears the earlier error before anything can fail, since hasFailed() reads that label. Without a
// player, failed() is emitted before this call returns.
void VideoView::load(const QUrl& url, qint64 startMs) {
    startMs_ = startMs;
    ready_ = false;
    loops_ = 0;
    clearFrame();
    error_->hide();
    if (!player()) {
        showError(tr("Videos cannot be played on this computer: its multimedia support is missing."));
        return;
    }
    indicator_->startAnimating();
    // The player is handed only the file the app fetched itself, never the address.
    fetchAndPlay(url, [this](const QString& failure) { showError(failure); });
    update();
}

// The label is shown before the signal goes out, so a listener that asks hasFailed() already gets
// true.
void VideoView::showError(const QString& reason) {
    indicator_->stopAnimating();
    error_->setText(tr("This video cannot be played.") + QStringLiteral("\n") + reason);
    error_->show();
    emit failed(reason);
}

void VideoView::onThemeChange(const app::Theme&, const QColor& tint, const QColor&) {
    indicator_->setColor(tint);
}

void VideoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize spinner(36, 36);
    indicator_->setGeometry(QRect(QPoint((width() - spinner.width()) / 2, (height() - spinner.height()) / 2), spinner));
    // Leaves 32 pixels free on each side, within which the message wraps.
    error_->setGeometry(rect().adjusted(32, 0, -32, 0));
}

} // namespace nuvra::media
