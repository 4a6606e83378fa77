#pragma once

#include "status/VideoPlayer.h"

#include <QObject>

namespace nuvra::video {

// The video module's principal object: players on Qt Multimedia, each drawing into a video sink
// whose frames it hands on as images.
class MultimediaVideoModule : public QObject, public status::VideoModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "it.orbeck.nuvra.VideoModule/2")
    Q_INTERFACES(nuvra::status::VideoModule)
public:
    std::unique_ptr<status::VideoPlayer> makePlayer(bool muted, std::function<void(const QImage&)> onFrame) override;
};

} // namespace nuvra::video
