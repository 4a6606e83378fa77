#include "media/VideoView.h"

#include "kit/ActivityIndicator.h"
#include "kit/PlainTextLabel.h"
#include "kit/FileDownload.h"
#include "status/VideoFetch.h"
#include "status/VideoPlayer.h"
#include "platform/Guarded.h"

#include <QLabel>
#include <QPainter>

namespace nuvra::media {

VideoView::VideoView(bool muted, QWidget* parent)
    : QWidget(parent),
      animatedGif_(muted),
      indicator_(new kit::ActivityIndicator(this)),
      error_(new kit::PlainTextLabel(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("videoView"));
    setAccessibleName(tr("Video"));
    indicator_->setHidesWhenStopped(true);
    error_->setObjectName(QStringLiteral("videoError"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    error_->hide();
    if (status::VideoModule* module = status::videoModule()) {
        player_ = module->makePlayer(muted, [this](const QImage& frame) {
            frame_ = frame;
            update();
        });
        player_->setEvents({
            .ready = platform::guarded(this,
                                       [this](qint64 durationMs) {
                                           if (ready_)
                                               return;
                                           ready_ = true;
                                           indicator_->stopAnimating();
                                           if (startMs_ > 0)
                                               player_->seek(startMs_);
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

// The player goes first: it calls back into this view. Then the fetch, and the file it fetched.
VideoView::~VideoView() {
    player_.reset();
    fetch_.reset();
}

bool VideoView::hasFailed() const {
    return !error_->isHidden();
}

void VideoView::load(const QUrl& url, qint64 startMs) {
    startMs_ = startMs;
    ready_ = false;
    loops_ = 0;
    frame_ = QImage();
    error_->hide();
    if (!player_) {
        showError(tr("Videos cannot be played on this computer: its multimedia support is missing."));
        return;
    }
    indicator_->startAnimating();
    // The player is handed only the file the app fetched itself, never the address.
    fetch_ = status::fetchForPlaying(url, animatedGif_);
    connect(fetch_.get(), &kit::FileDownload::finished, this, [this](bool ok, const QString& failure) {
        if (!ok) {
            showError(failure);
            return;
        }
        player_->load(QUrl::fromLocalFile(fetch_->path()));
    });
    fetch_->start();
    update();
}

void VideoView::showError(const QString& reason) {
    indicator_->stopAnimating();
    error_->setText(tr("This video cannot be played.") + QStringLiteral("\n") + reason);
    error_->show();
    emit failed(reason);
}

void VideoView::onThemeChange(const app::Theme&, const QColor& tint, const QColor&) {
    indicator_->setColor(tint);
}

void VideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (frame_.isNull())
        return;
    const QSize size = frame_.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame_);
}

void VideoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize spinner(36, 36);
    indicator_->setGeometry(QRect(QPoint((width() - spinner.width()) / 2, (height() - spinner.height()) / 2), spinner));
    error_->setGeometry(rect().adjusted(32, 0, -32, 0));
}

} // namespace nuvra::media
