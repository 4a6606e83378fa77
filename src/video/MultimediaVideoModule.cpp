#include "video/MultimediaVideoModule.h"

#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>
#include <optional>
#include <utility>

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
        // The sink may announce frames off the main thread; the connection brings them here.
        connect(sink_, &QVideoSink::videoFrameChanged, this,
                [onFrame = std::move(onFrame)](const QVideoFrame& frame) { onFrame(frame.toImage()); });
        connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia)
                fail(player_->errorString());
            // The end: it plays on from the start (the backends do not all loop by themselves).
            if (status == QMediaPlayer::EndOfMedia && !failed_) {
                seeking_ = true;
                lastPosition_ = 0;
                player_->setPosition(0);
                player_->play();
                if (events_.looped)
                    events_.looped();
            }
            if ((status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) && !ready_ &&
                player_->duration() > 0)
                announceReady(player_->duration());
        });
        connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
            if (!ready_ && duration > 0 && !failed_)
                announceReady(duration);
        });
        // A seek asked before the media can seek (as a start time is, when it becomes ready) waits
        // for it: the backend drops it otherwise.
        connect(player_, &QMediaPlayer::seekableChanged, this, [this](bool seekable) {
            if (seekable && pendingSeek_) {
                seeking_ = true;
                player_->setPosition(*std::exchange(pendingSeek_, std::nullopt));
            }
        });
        connect(player_, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& reason) { fail(reason); });
        connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
            // Playing in a loop, the position goes back to the start once the end is reached.
            const qint64 duration = player_->duration();
            if (!seeking_ && duration > 0 && position + duration / 2 < lastPosition_ && events_.looped)
                events_.looped();
            seeking_ = false;
            lastPosition_ = position;
            if (events_.positionChanged)
                events_.positionChanged(position);
        });
    }

    ~MultimediaVideoPlayer() override {
        player_->stop();
        player_->setSource(QUrl());
    }

    void load(const QUrl& url) override {
        ready_ = false;
        failed_ = false;
        lastPosition_ = 0;
        pendingSeek_.reset();
        player_->stop();
        player_->setSource(QUrl());
        // The backends fetch a network address on their own terms (following its redirects, holding
        // what they like of it): only a file the application fetched itself is played.
        if (!url.isLocalFile()) {
            fail(QStringLiteral("Only a file on this computer is played."));
            return;
        }
        player_->setSource(url);
        player_->play();
    }
    void play() override { player_->play(); }
    void pause() override { player_->pause(); }
    bool isPlaying() const override { return player_->playbackState() == QMediaPlayer::PlayingState; }
    void seek(qint64 positionMs) override {
        seeking_ = true;
        lastPosition_ = positionMs;
        if (!player_->isSeekable()) {
            pendingSeek_ = positionMs;
            return;
        }
        pendingSeek_.reset();
        player_->setPosition(positionMs);
    }
    void setEvents(status::VideoPlayerEvents events) override { events_ = std::move(events); }

private:
    void announceReady(qint64 duration) {
        ready_ = true;
        if (events_.ready)
            events_.ready(duration);
    }
    void fail(const QString& reason) {
        if (failed_)
            return;
        failed_ = true;
        if (events_.failed)
            events_.failed(reason.isEmpty() ? QStringLiteral("This video cannot be played.") : reason);
    }

    status::VideoPlayerEvents events_;
    bool ready_ = false;
    bool failed_ = false;
    bool seeking_ = false;
    qint64 lastPosition_ = 0;
    std::optional<qint64> pendingSeek_;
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
