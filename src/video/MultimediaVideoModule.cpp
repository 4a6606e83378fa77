#include "video/MultimediaVideoModule.h"

#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

namespace nuvra::video {

namespace {

// The player, the sink and the sound output are children of this object, which is also the context
// of the frame connection: no frame is delivered once it is gone.
class MultimediaVideoPlayer : public QObject, public status::VideoPlayer {
public:
    MultimediaVideoPlayer(bool muted, std::function<void(const QImage&)> onFrame)
        : player_(new QMediaPlayer(this)), audio_(new QAudioOutput(this)), sink_(new QVideoSink(this)) {
        player_->setVideoSink(sink_);
        audio_->setMuted(muted);
        player_->setAudioOutput(audio_);
        player_->setLoops(QMediaPlayer::Infinite);
        // The sink may announce frames off the main thread; the connection brings them here.
        connect(sink_, &QVideoSink::videoFrameChanged, this,
                [onFrame = std::move(onFrame)](const QVideoFrame& frame) { onFrame(frame.toImage()); });
    }

    ~MultimediaVideoPlayer() override {
        player_->stop();
        player_->setSource(QUrl());
    }

    void load(const QUrl& url) override {
        player_->stop();
        player_->setSource(QUrl());
        player_->setSource(url);
        player_->play();
    }
    void play() override { player_->play(); }
    void pause() override { player_->pause(); }

private:
    QMediaPlayer* player_;
    QAudioOutput* audio_;
    QVideoSink* sink_;
};

} // namespace

std::unique_ptr<status::VideoPlayer> MultimediaVideoModule::makePlayer(bool muted,
                                                                       std::function<void(const QImage&)> onFrame) {
    return std::make_unique<MultimediaVideoPlayer>(muted, std::move(onFrame));
}

} // namespace nuvra::video
