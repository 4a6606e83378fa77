/*
 * Declares the stored class of a video variant and reads one from JSON, leniently: each value is
 * set on a fresh object only if it is present in the expected kind.
 */
#include "model/VideoEntityVariant.h"

#include "model/CheckedClass.h"

namespace nuvra::model {

using store::Property;

store::ClassRef VideoEntityVariant::classRef() {
    // The property order repeats Prop: bitrate 0, contentType 1, url 2.
    static const store::ClassRef kRef =
        declareCheckedClass(store::ObjectSchema(QStringLiteral("VideoEntityVariant"),
                                                {Property::int64(QStringLiteral("bitrate")),
                                                 Property::optionalText(QStringLiteral("contentType")),
                                                 Property::optionalText(QStringLiteral("url"))}),
                            {"bitrate", "contentType", "url"});
    return kRef;
}

VideoEntityVariant VideoEntityVariant::make() {
    return VideoEntityVariant(store::Object(classRef()));
}

VideoEntityVariant VideoEntityVariant::fromJson(const api::JSON& json) {
    VideoEntityVariant variant = make();
    // Anything but an object yields the untouched variant, so a caller cannot tell it from an
    // object with none of the three values.
    if (json.kind() != api::JSON::Kind::Object)
        return variant;
    if (auto contentType = json["content_type"].asString())
        variant.setContentType(std::move(contentType));
    if (const auto bitrate = json["bitrate"].asInteger())
        variant.setBitrate(*bitrate);
    if (auto url = json["url"].asString())
        variant.setUrl(std::move(url));
    return variant;
}

} // namespace nuvra::model
