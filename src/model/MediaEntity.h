#pragma once

#include "api/JSON.h"
#include "model/ModelObject.h"
#include "model/VideoEntityVariant.h"
#include "store/Schema.h"

namespace nuvra::model {

// One picture, video or animated GIF attached to a status or message, or a picture standing for
// a link to an outside video or photo service.
class MediaEntity : public ModelObject {
public:
    // Stored as its raw value; a raw value outside 0 to 4 is no case.
    enum class Type : qint64 { photo = 0, video = 1, animatedGif = 2, youtube = 3, instagram = 4 };

    struct Prop {
        enum : int { id, start, end, url, displayUrl, expandedUrl, mediaUrl, type, aspectRatio, duration, variants };
    };
    static store::ClassRef classRef();

    MediaEntity() = default;
    explicit MediaEntity(store::Object object) : ModelObject(std::move(object)) {}
    static MediaEntity make();
    // An element of the service's "media" array; absent when it lacks a required field.
    static std::optional<MediaEntity> fromJson(const api::JSON& json);

    QString id() const { return text(Prop::id); }
    qint64 start() const { return integer(Prop::start); }
    qint64 end() const { return integer(Prop::end); }
    QString url() const { return text(Prop::url); }
    QString displayUrl() const { return text(Prop::displayUrl); }
    QString expandedUrl() const { return text(Prop::expandedUrl); }
    QString mediaUrl() const { return text(Prop::mediaUrl); }
    qint64 typeRaw() const { return integer(Prop::type); }
    // Absent for a stored raw value that is no case.
    std::optional<Type> type() const;
    double aspectRatio() const { return real(Prop::aspectRatio); }
    qint64 duration() const { return integer(Prop::duration); }
    ModelList<VideoEntityVariant> variants() const {
        return ModelList<VideoEntityVariant>(object_.list(Prop::variants));
    }

    // Videos, animated GIFs and video-service links play; photos and photo-service posts do not.
    bool isVideo() const;

    void setId(const QString& value) { setText(Prop::id, value); }
    void setStart(qint64 value) { setInteger(Prop::start, value); }
    void setEnd(qint64 value) { setInteger(Prop::end, value); }
    void setUrl(const QString& value) { setText(Prop::url, value); }
    void setDisplayUrl(const QString& value) { setText(Prop::displayUrl, value); }
    void setExpandedUrl(const QString& value) { setText(Prop::expandedUrl, value); }
    void setMediaUrl(const QString& value) { setText(Prop::mediaUrl, value); }
    void setType(Type value) { setInteger(Prop::type, qint64(value)); }
    void setAspectRatio(double value) { setReal(Prop::aspectRatio, value); }
    void setDuration(qint64 value) { setInteger(Prop::duration, value); }
};

} // namespace nuvra::model
