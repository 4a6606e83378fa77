#include "compose/GifCellView.h"

#include "app/Theme.h"
#include "compose/GifPreviewCache.h"
#include "kit/ImageView.h"
#include "platform/MainThread.h"
#include "status/VideoPlayer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

namespace nuvra::compose {

namespace {
constexpr qreal kCornerRadius = 4;
constexpr bool gifPreviewsPlay = false;
} // namespace

GifCellView::GifCellView(const Gif& gif, QNetworkAccessManager* network, QWidget* parent)
    : QPushButton(parent), gif_(gif), network_(network), picture_(new kit::ImageView(this)) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture_->setContentMode(kit::ImageView::ContentMode::AspectFill);
    picture_->setCornerRadius(kCornerRadius);
    picture_->setImageUrl(gif_.url);
    registerForThemeChanges();
}

// The player goes first: it calls back into this tile. A download under way ends without a word.
GifCellView::~GifCellView() {
    player_.reset();
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

bool GifCellView::isPlaying() const {
    return player_ && player_->isPlaying();
}

void GifCellView::setDisplayed(bool displayed) {
    platform::assertMainThread("GifCellView::setDisplayed");
    // Off for now: Qt Multimedia's GStreamer player can deadlock when a player is stopped while its
    // decoder is still adding its pads (the main thread's flush waits on the streaming thread, which
    // waits on the player's lock), and a grid scrolled by starts and stops players at that moment
    // often enough to freeze the picker. The tile keeps its still picture, and nothing is fetched,
    // until the previews play through a player that cannot.
    if (!gifPreviewsPlay)
        return;
    if (displayed == displayed_)
        return;
    displayed_ = displayed;
    if (!displayed) {
        stop();
        return;
    }
    if (failed_ || !gif_.previewUrl.isValid() || !status::videoModule())
        return;
    if (const std::optional<QString> file = gifPreviewCache().file(gif_.previewUrl))
        play(*file);
    else
        fetchPreview();
}

void GifCellView::fetchPreview() {
    if (reply_)
        return; // under way: it plays when it comes, if the tile is still displayed
    QNetworkRequest request(gif_.previewUrl);
    request.setTransferTimeout(60000);
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > kMaxPreviewBytes || total > kMaxPreviewBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        reply_ = nullptr;
        const QByteArray data = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        // An MPEG-4 file opens with its "ftyp" box.
        const std::optional<QString> file =
            data.mid(4, 4) == "ftyp" ? gifPreviewCache().insert(gif_.previewUrl, data) : std::nullopt;
        if (!file) {
            fail();
            return;
        }
        if (displayed_)
            play(*file);
    });
}

void GifCellView::play(const QString& file) {
    status::VideoModule* module = status::videoModule();
    if (!module)
        return;
    player_ = module->makePlayer(true, [this](const QImage& frame) { showFrame(frame); });
    status::VideoPlayerEvents events;
    events.failed = [this, player = ++players_](const QString&) {
        // Not from inside the player's own call, as the player goes away then; and only while it plays.
        QMetaObject::invokeMethod(
            this,
            [this, player] {
                if (player == players_ && player_)
                    fail();
            },
            Qt::QueuedConnection);
    };
    player_->setEvents(std::move(events));
    player_->load(QUrl::fromLocalFile(file));
    emit previewStateChanged();
}

void GifCellView::stop() {
    if (!player_)
        return;
    player_.reset();
    emit previewStateChanged();
}

void GifCellView::fail() {
    failed_ = true;
    player_.reset();
    frame_ = QImage();
    picture_->show();
    update();
    emit previewStateChanged();
}

void GifCellView::showFrame(const QImage& frame) {
    if (frame.isNull() || failed_)
        return;
    const bool first = frame_.isNull();
    frame_ = frame;
    if (first) {
        // The picture (an animation too) rests under the preview from now on.
        picture_->hide();
        emit previewStateChanged();
    }
    update();
}

void GifCellView::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    background_ = theme.mediaPreviewBackground();
    picture_->setBackgroundColor(background_);
    update();
}

void GifCellView::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    picture_->setGeometry(rect());
}

void GifCellView::paintEvent(QPaintEvent* event) {
    if (frame_.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(corners);
    painter.fillRect(rect(), background_);
    // Filled as the picture is: scaled to cover the tile, the overflow cut off evenly.
    const QSize size = frame_.size().scaled(this->size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), frame_);
}

} // namespace nuvra::compose
