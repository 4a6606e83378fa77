/*
 * Gives typed access to one stored variant, with Prop numbers choosing the property that
 * ModelObject reads or writes.
 */
#pragma once

#include "api/JSON.h"
#include "model/ModelObject.h"
#include "store/Schema.h"

namespace nuvra::model {

// One encoding of a video or animated GIF.
class VideoEntityVariant : public ModelObject {
public:
    struct Prop {
        // Keep in step with the property list in classRef(), which is addressed by these
        // positions.
        enum : int { bitrate, contentType, url };
    };
    static store::ClassRef classRef();

    VideoEntityVariant() = default;
    explicit VideoEntityVariant(store::Object object) : ModelObject(std::move(object)) {}
    static VideoEntityVariant make();
    // Never absent: what is missing keeps its default.
    static VideoEntityVariant fromJson(const api::JSON& json);

    // Not optional, unlike the two texts: a variant sent without a bitrate reads the same as one
    // sent with the default value.
    qint64 bitrate() const { return integer(Prop::bitrate); }
    std::optional<QString> contentType() const { return optionalText(Prop::contentType); }
    std::optional<QString> url() const { return optionalText(Prop::url); }

    void setBitrate(qint64 value) { setInteger(Prop::bitrate, value); }
    void setContentType(const std::optional<QString>& value) { setOptionalText(Prop::contentType, value); }
    void setUrl(const std::optional<QString>& value) { setOptionalText(Prop::url, value); }
};

} // namespace nuvra::model
