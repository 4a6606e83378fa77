/*
 * Declares a Qt plugin object that its host loads by the interface id in the metadata and then
 * uses through compose::VideoToolsModule. The calls fall into three groups: queries about a file
 * or an element, a run of a described pipeline to its end, and the opening of live frame streams.
 */
#pragma once

#include "compose/VideoTools.h"

#include <QObject>

namespace nuvra::video_tools {

// The video tools module's principal object: GStreamer, initialised on the first call.
class GStreamerVideoTools : public QObject, public compose::VideoToolsModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "it.orbeck.nuvra.VideoToolsModule/2")
    Q_INTERFACES(nuvra::compose::VideoToolsModule)
public:
    std::optional<compose::VideoFacts> discover(const QString& path, QString* error) override;
    std::optional<double> duration(const QString& path) override;
    QImage still(const QString& path) override;
    bool hasElement(const QString& name) override;
    bool runToEnd(const QString& description, QString* error) override;
    bool hasVideoSource() override;
    // The returned unique_ptr makes the caller the owner of the stream.
    std::unique_ptr<compose::FrameStream> openCameraStream(const QString& source, compose::FrameStreamEvents events,
                                                           QString* error) override;
    std::unique_ptr<compose::FrameStream> openVideoFileStream(const QString& path, compose::FrameStreamEvents events,
                                                              QString* error) override;
};

} // namespace nuvra::video_tools
