#include "compose/GifCellView.h"

#include "app/Theme.h"
#include "compose/FrameStreamRun.h"
#include "compose/GifPreviewCache.h"
#include "compose/VideoTools.h"
#include "kit/ImageView.h"
#include "platform/HttpFetch.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/ReplyDeadline.h"

#include <QPainter>
#include <QPainterPath>

namespace nuvra::compose {

namespace {

constexpr qreal kCornerRadius = 4;

} // namespace

GifCellView::GifCellView(const Gif& gif, QWidget* parent)
    : QPushButton(parent), gif_(gif), picture_(new kit::ImageView(this)) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture_->setContentMode(kit::ImageView::ContentMode::AspectFill);
    picture_->setCornerRadius(kCornerRadius);
    picture_->setImageUrl(gif_.url);
    registerForThemeChanges();
}

// The stream goes first. A download under way ends without a word.
GifCellView::~GifCellView() {
    releaseStream();
    delete fetch_.data();
}

bool GifCellView::isPlaying() const {
    return stream_ != nullptr;
}

void GifCellView::setDisplayed(bool displayed) {
    platform::assertMainThread("GifCellView::setDisplayed");
    if (displayed == displayed_)
        return;
    displayed_ = displayed;
    if (!displayed) {
        stop();
        return;
    }
    if (failed_ || !gif_.previewUrl.isValid() || !videoToolsModule())
        return;
    if (const std::optional<QString> file = gifPreviewCache().file(gif_.previewUrl))
        play(*file);
    else
        fetchPreview();
}

void GifCellView::fetchPreview() {
    if (fetch_)
        return; // under way: it plays when it comes, if the tile is still displayed
    if (!platform::isAllowedNetworkAddress(gif_.previewUrl)) {
        fail();
        return;
    }
    platform::HttpFetch::Options options;
    options.bounds.maxBodyBytes = kMaxPreviewBytes;
    options.bounds.deadlineMs = int(platform::kMediaDeadline.count());
    auto* fetch = new platform::HttpFetch(gif_.previewUrl, options, this);
    fetch_ = fetch;
    fetch->start([this, fetch] {
        fetch->deleteLater();
        fetch_ = nullptr;
        const int status = fetch->statusCode();
        const bool fetched = fetch->failure() == platform::HttpFetch::Failure::none && status >= 200 && status < 300;
        const QByteArray data = fetched ? fetch->takeBody() : QByteArray();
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

// GStreamer's threads: each event goes to the main thread. At its end the preview plays on from
// the start.
FrameStreamEvents GifCellView::streamEvents(const std::weak_ptr<Run>& run) {
    FrameStreamEvents events;
    events.frameWaiting = [run] { Run::onMain(run, [](GifCellView& cell) { cell.takeNewestFrame(); }); };
    events.failed = [run](const QString& text, const char* debug) {
        qCDebug(lcCompose) << "GIF preview:" << text << (debug ? debug : "");
        Run::onMain(run, [](GifCellView& cell) { cell.fail(); });
    };
    events.ended = [run] { Run::onMain(run, [](GifCellView& cell) { cell.stream_->rewind(); }); };
    return events;
}

void GifCellView::play(const QString& file) {
    VideoToolsModule* tools = videoToolsModule();
    if (!tools)
        return;
    auto run = std::make_shared<Run>();
    QString error;
    std::unique_ptr<FrameStream> stream = tools->openVideoFileStream(file, streamEvents(run), &error);
    if (!stream) {
        qCDebug(lcCompose) << "GIF preview:" << error;
        fail();
        return;
    }
    run->owner = this;
    run_ = std::move(run);
    stream_ = std::move(stream);
    if (!stream_->play()) {
        // Behind the error the pipeline posted, if it did.
        Run::onMain(run_, [](GifCellView& cell) { cell.fail(); });
    }
    emit previewStateChanged();
}

void GifCellView::stop() {
    if (!stream_)
        return;
    releaseStream();
    emit previewStateChanged();
}

// The run is let go first, so that an event of it still queued finds no tile.
void GifCellView::releaseStream() {
    if (run_)
        run_->owner = nullptr;
    run_.reset();
    stream_.reset();
}

void GifCellView::fail() {
    failed_ = true;
    releaseStream();
    frame_ = QImage();
    picture_->show();
    update();
    emit previewStateChanged();
}

void GifCellView::takeNewestFrame() {
    const QImage frame = stream_->takeNewestFrame();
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
