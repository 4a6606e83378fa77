#pragma once

#include "app/ResponderTheme.h"
#include "compose/GifSearch.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <memory>

namespace nuvra::kit {
class ImageView;
}

namespace nuvra::platform {
class HttpFetch;
}

namespace nuvra::compose {

class FrameStream;
struct FrameStreamEvents;
template <class Owner>
struct FrameStreamRun;

// One tile of the GIF grid. It shows the GIF's picture until the GIF's MPEG-4 preview plays, and
// plays that preview muted and in a loop while the grid tells it that it is displayed; out of view
// its stream is stopped and let go, and the last frame stays. The preview is fetched once into
// gifPreviewCache() and always plays from that copy, so a tile shown again downloads nothing.
// It plays through a frame stream of the video tools module, which a tile can stop at any moment
// of its opening without waiting on it. When the preview cannot be fetched or played, or the video
// tools module is missing, the picture stays. Main thread only.
class GifCellView : public QPushButton, public app::ResponderTheme {
    Q_OBJECT
public:
    // Largest preview fetched; a larger one is left and the picture stays.
    static constexpr qint64 kMaxPreviewBytes = 8 * 1024 * 1024;

    explicit GifCellView(const Gif& gif, QWidget* parent = nullptr);
    ~GifCellView() override;

    const Gif& gif() const { return gif_; }
    kit::ImageView* pictureView() const { return picture_; }

    // Whether the tile lies in the grid's visible area: it plays only then.
    void setDisplayed(bool displayed);
    bool isDisplayed() const { return displayed_; }
    // Whether its preview plays now.
    bool isPlaying() const;
    // Whether a frame of the preview is shown in place of the picture.
    bool showsPreview() const { return !frame_.isNull(); }
    // Whether the preview could not be fetched or played: the picture stays for the tile's life.
    bool previewFailed() const { return failed_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

signals:
    void previewStateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using Run = FrameStreamRun<GifCellView>;
    static FrameStreamEvents streamEvents(const std::weak_ptr<Run>& run);

    void fetchPreview();
    void play(const QString& file);
    void stop();
    void releaseStream();
    void fail();
    void takeNewestFrame();

    Gif gif_;
    kit::ImageView* picture_;
    QPointer<platform::HttpFetch> fetch_;
    std::unique_ptr<FrameStream> stream_;
    std::shared_ptr<Run> run_; // this stream's hand-over; none while stopped
    QImage frame_;
    QColor background_;
    bool displayed_ = false;
    bool failed_ = false;
};

} // namespace nuvra::compose
