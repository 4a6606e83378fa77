#pragma once

#include "media/DismissDrag.h"
#include "model/MediaEntity.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include <QMenu>
class QPushButton;
class QVariantAnimation;

namespace nuvra::media {

class VideoControlsView;
class VideoDownloaderViewController;
class VideoView;

// The full-window player of a video or an animated GIF: its best MPEG-4 rendition on black,
// playing in a loop, with a round close button, a round more button ("Share Link", "Download") and a
// control bar (play or pause, elapsed time, seek slider, length) that hide together 3 s after the
// video is ready or after the user last showed them (a click on the video shows or hides them).
// Dragging the video up or down dims the black; let go faster than 1000 pixels a second the video
// leaves and the player closes, slower it springs back and plays on. Escape closes, Space plays or
// pauses. Without a playable rendition the player closes itself at once; a video that cannot be
// played shows why. Main thread only.
class VideoViewController : public QWidget, private DismissDrag::Host {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHideControlsAfter{3000};

    explicit VideoViewController(const model::MediaEntity& entity, std::optional<qint64> startTimeMs = std::nullopt,
                                 QWidget* parent = nullptr);
    ~VideoViewController() override;

    // The opener's share menu for the video's link, and what it does with a downloaded file.
    std::function<void(const QUrl& link, QWidget* anchor)> shareLink;
    std::function<void(const QString& file)> shareFile;

    const model::MediaEntity& entity() const { return entity_; }
    // The rendition played; invalid when the entity has none (the player then closes).
    QUrl sourceUrl() const { return source_; }
    VideoView* videoView() const { return videoView_; }
    VideoControlsView* controlView() const { return controlView_; }
    QPushButton* closeButton() const { return closeButton_; }
    QPushButton* shareButton() const { return shareButton_; }
    bool controlsShown() const;
    bool hideScheduled() const { return hideControlsTask_.isActive(); }
    QMenu* moreMenu() const { return moreMenu_; }
    // Off (a GIF in a window of its own), the control bar never shows; the buttons still do.
    void setShowsPlaybackControls(bool shows);

    void close();
    QMenu* more();
    VideoDownloaderViewController* download();
    void showControls();
    void hideControls();
    void scheduleHideControls();
    void toggleControls();
    void togglePlay();
    void updatePlayButton();

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void didLoadDuration(double seconds);
    void didChangeTime(double seconds);
    void controlSeek(int positionMs);
    void controlSeekEnd();
    QWidget* draggedWidget() override;
    void dismiss() override { close(); }
    void dragBegan() override;
    void dragMoved(double nearness) override;
    void dragEnded(bool leaving) override;
    void setControlsAlpha(double alpha);
    void animateControls(double to, int ms, std::function<void()> done);
    QList<QWidget*> controls() const;
    bool isPlaying() const;

    model::MediaEntity entity_;
    std::optional<qint64> startTimeMs_;
    QUrl source_;
    VideoView* videoView_;
    VideoControlsView* controlView_;
    QPushButton* closeButton_;
    QPushButton* shareButton_;
    QPointer<QMenu> moreMenu_;
    platform::Timer hideControlsTask_;
    QPointer<QVariantAnimation> controlsAnimation_;
    DismissDrag dismissDrag_{*this, *this};
    bool started_ = false;
    bool closing_ = false;
    bool playbackControls_ = true;
    bool seeking_ = false;
    // The drag on the video.
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressPoint_;
    std::vector<std::pair<qint64, QPointF>> samples_;
};

} // namespace nuvra::media
