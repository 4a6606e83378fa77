#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <QtPlugin>
#include <functional>
#include <memory>

namespace nuvra::status {

// What a player tells of what it plays, each on the main thread; any may be left empty.
struct VideoPlayerEvents {
    // The address loaded and its length is known (milliseconds): it is ready to play.
    std::function<void(qint64 durationMs)> ready;
    // The position moved while playing, or by a seek.
    std::function<void(qint64 positionMs)> positionChanged;
    // The end was reached and it plays on from the start.
    std::function<void()> looped;
    // The address cannot be played (not found, not a video, no decoder); said once a load.
    std::function<void(const QString& reason)> failed;
};

// One player of one local file at a time, playing in a loop. Made by the video module; destroying it
// stops what plays. Main thread only.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    // Stops what plays and plays this file from the start. Anything but a local file fails: the
    // application fetches a video itself (VideoFetch.h) and hands the player the file.
    virtual void load(const QUrl& file) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    virtual void seek(qint64 positionMs) = 0;
    virtual void setEvents(VideoPlayerEvents events) = 0;
};

// The video module: Qt Multimedia and the sound and codec libraries it brings are mapped only when
// the first video is played, not at every start. The module is a plug-in
// (<application folder>/plugins/libNuvraVideo.so, or $NUVRA_PLUGIN_DIR/libNuvraVideo.so when set)
// that links Qt only and includes nothing of ours but this header.
class VideoModule {
public:
    virtual ~VideoModule() = default;
    // A muted player mixes with whatever else plays; one with sound takes it. Each new picture comes
    // to onFrame on the main thread, for as long as the player lives.
    virtual std::unique_ptr<VideoPlayer> makePlayer(bool muted, std::function<void(const QImage&)> onFrame) = 0;
};

QString defaultVideoModulePath();
// The module, loaded from defaultVideoModulePath() on the first call; nullptr when it is missing or
// broken, which is logged once. Main thread only.
VideoModule* videoModule();
// Loads the module at path instead (replacing one loaded before) and logs why when it fails; false
// then, and videoModule() answers nullptr.
bool loadVideoModule(const QString& path);

} // namespace nuvra::status

Q_DECLARE_INTERFACE(nuvra::status::VideoModule, "it.orbeck.nuvra.VideoModule/2")
