#pragma once

#include "kit/FileDownload.h"

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

namespace nuvra::status {

class VideoPlayer;

// Where a video plays: its player's pictures on black, scaled to fit with their proportions. A GIF
// plays muted beside whatever else plays; a video with its sound. The player is handed only a file
// the app fetched itself, within the bounds of its kind (VideoFetch.h); the file goes with the next
// fetch or with the surface. Without the video module (which the first surface loads, see
// VideoPlayer.h) there is no player and the surface stays black. Main thread only.
class VideoSurface : public QWidget {
public:
    explicit VideoSurface(bool animatedGif, QWidget* parent = nullptr);
    ~VideoSurface() override;

    // nullptr when the video module is missing.
    VideoPlayer* player() const { return player_.get(); }
    // The fetch of what plays; nullptr before the first one.
    kit::FileDownload* fetch() const { return fetch_.get(); }
    QImage frame() const { return frame_; }

protected:
    // Drops the picture shown, until the player sends the next.
    void clearFrame() { frame_ = QImage(); }
    // Fetches the address into a file and has the player play it once fetched; a fetch that fails
    // tells `failed` why, and the player is not handed anything. Needs a player.
    void fetchAndPlay(const QUrl& url, std::function<void(const QString& failure)> failed = {});

    // The player goes first (it calls back into the widget, even as it stops), then the fetch and the
    // file it fetched. A widget whose player tells it events calls this in its own destructor, while
    // what those events reach is still there; nothing plays after it.
    void endPlayback();

    void paintEvent(QPaintEvent* event) override;

private:
    bool animatedGif_;
    std::unique_ptr<kit::FileDownload> fetch_;
    std::unique_ptr<VideoPlayer> player_;
    QImage frame_;
};

} // namespace nuvra::status
