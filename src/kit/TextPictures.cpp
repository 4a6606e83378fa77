#include "kit/TextPictures.h"

#include "kit/TextLayoutCache.h"
#include "kit/TextMetricsCache.h"

#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <atomic>
#include <vector>

namespace nuvra::kit {

namespace {

// A picture job goes ahead of the layouts prepared for rows still to come: the window paints it
// in this turn.
constexpr int kPicturePriority = 1;

struct Held {
    const void* owner = nullptr;
    std::shared_ptr<TextPictureJob> job;
};
Held& held() {
    static Held kept; // main thread
    return kept;
}
std::atomic<int> drawnPictures{0};
int takenPictures = 0; // main thread

std::mutex handedMutex;
std::vector<std::weak_ptr<TextPictureJob>>& handed() {
    static std::vector<std::weak_ptr<TextPictureJob>> jobs; // under handedMutex
    return jobs;
}

bool& enabled() {
    // With one core, a worker's picture is time taken from the main thread, and more of it (the
    // worker lays the text out again).
    static bool on = QThread::idealThreadCount() > 1;
    return on;
}

} // namespace

std::optional<QImage> TextPictureJob::draw(const TextPictureRequest& request) {
    QFont font;
    if (!font.fromString(request.font))
        return std::nullopt;
    TextLayoutStyle style;
    style.maximumLineCount = request.maximumLineCount;
    LaidOutText laid =
        layOutText(AttributedText(request.text, {font, QColor(), request.lineSpacing}), style, request.width);
    // Lines cut elsewhere than the main thread's would colour the wrong ranges. (The colour emoji
    // come from the pictures every thread shares, see EmojiText.h.)
    if (laid.visibleLength != request.visibleLength)
        return std::nullopt;
    laid.colours = request.colours;
    QImage picture(request.pixels, request.fill.isValid() ? pictureFormat(true) : pictureFormat(false));
    picture.setDevicePixelRatio(request.devicePixelRatio);
    picture.fill(request.fill.isValid() ? request.fill : QColor(Qt::transparent));
    QPainter painter(&picture);
    drawLaidOutText(painter, laid, request.base);
    painter.end();
    return picture;
}

QImage::Format TextPictureJob::pictureFormat(bool opaque) {
    // Asked of a pixmap filled as a view fills its own, once each (main thread, where pixmaps are
    // made); the workers read what the main thread found before it handed them any job.
    static const QImage::Format kOpaqueFormat = [] {
        QPixmap pixmap(1, 1);
        pixmap.fill(Qt::black);
        return pixmap.toImage().format();
    }();
    static const QImage::Format kClearFormat = [] {
        QPixmap pixmap(1, 1);
        pixmap.fill(Qt::transparent);
        return pixmap.toImage().format();
    }();
    return opaque ? kOpaqueFormat : kClearFormat;
}

void TextPictureJob::run() {
    {
        const std::lock_guard lock(mutex_);
        if (state_ != State::queued)
            return;
        state_ = State::drawing;
    }
    std::optional<QImage> picture = draw(request_);
    {
        const std::lock_guard lock(mutex_);
        // Taken back or cancelled while it was drawn: thrown away, and not counted.
        if (state_ != State::drawing)
            return;
        picture_ = std::move(picture);
        state_ = State::done;
    }
    drawnPictures.fetch_add(1, std::memory_order_relaxed);
}

std::optional<QImage> TextPictureJob::take() {
    if (held().job.get() == this)
        held() = {};
    const std::lock_guard lock(mutex_);
    // Not begun, or begun only: the view draws it sooner than it would wait for a worker, which
    // also lays the text out anew.
    const bool drawn = state_ == State::done;
    state_ = State::dropped;
    if (!drawn || !picture_)
        return std::nullopt;
    ++takenPictures;
    return std::exchange(picture_, std::nullopt);
}

void TextPictureJob::cancel() {
    if (held().job.get() == this)
        held() = {};
    const std::lock_guard lock(mutex_);
    if (state_ == State::queued || state_ == State::drawing)
        state_ = State::dropped;
}

std::shared_ptr<TextPictureJob> TextPictures::start(const void* owner, TextPictureRequest request) {
    // Both formats are known before any worker asks for one.
    TextPictureJob::pictureFormat(true);
    TextPictureJob::pictureFormat(false);
    auto job = std::make_shared<TextPictureJob>();
    job->request_ = std::move(request);
    Held& kept = held();
    if (kept.job && kept.owner != owner)
        flush();
    if (kept.job)
        kept.job->cancel();
    kept = {owner, job};
    return job;
}

void TextPictures::flush() {
    Held& kept = held();
    if (!kept.job)
        return;
    {
        const std::lock_guard lock(handedMutex);
        handed().push_back(std::exchange(kept, {}).job);
    }
    // Each task draws the job handed over last that no view has taken back: a window paints its
    // views about in the order they were restyled, so the workers begin at the end of it and the
    // main thread at its start.
    TextMetricsCache::shared().startOnWorker(
        [] {
            std::shared_ptr<TextPictureJob> job;
            {
                const std::lock_guard lock(handedMutex);
                while (!job && !handed().empty()) {
                    job = handed().back().lock();
                    handed().pop_back();
                }
            }
            if (job)
                job->run();
        },
        kPicturePriority);
}

void TextPictures::setEnabled(bool on) {
    if (!on)
        if (const std::shared_ptr<TextPictureJob> job = held().job)
            job->cancel();
    enabled() = on;
}

bool TextPictures::isEnabled() {
    return enabled();
}

int TextPictures::drawnCount() {
    return drawnPictures.load(std::memory_order_relaxed);
}

int TextPictures::takenCount() {
    return takenPictures;
}

} // namespace nuvra::kit
