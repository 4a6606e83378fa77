#pragma once

#include "app/ResponderTheme.h"
#include "status/VideoSurface.h"

#include <QUrl>

class QLabel;

namespace nuvra::kit {
class ActivityIndicator;
} // namespace nuvra::kit

namespace nuvra::media {

// The surface of the video player: the pictures of its player on black, a spinner until the video
// is ready, and a message instead when the video cannot be played or videos cannot be played at all
// (no video module). The rendition is fetched into a file first, within the bounds of its kind
// (status/VideoFetch.h), and a fetch that fails says why in that message. The player loops for as
// long as the view lives; the file goes with the view. Main thread only.
class VideoView : public status::VideoSurface, public app::ResponderTheme {
    Q_OBJECT
public:
    // A GIF is muted and mixes with what else plays.
    explicit VideoView(bool animatedGif, QWidget* parent = nullptr);
    ~VideoView() override { endPlayback(); }

    // Drops what was loading or playing and loads the address; once ready it starts at startMs.
    void load(const QUrl& url, qint64 startMs = 0);
    kit::ActivityIndicator* indicator() const { return indicator_; }
    QLabel* errorLabel() const { return error_; }
    bool hasFailed() const;
    bool isReady() const { return ready_; }
    int loops() const { return loops_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

signals:
    void didLoadDuration(double seconds);
    void didChangeTime(double seconds);
    void failed(const QString& reason);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showError(const QString& reason);

    kit::ActivityIndicator* indicator_;
    QLabel* error_;
    qint64 startMs_ = 0;
    bool ready_ = false;
    int loops_ = 0;
};

} // namespace nuvra::media
