#include "model/MediaEntity.h"

#include "model/JsonRead.h"
#include "model/CheckedClass.h"

#include <cmath>

namespace nuvra::model {

using store::Ownership;
using store::Property;

store::ClassRef MediaEntity::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(
            QStringLiteral("MediaEntity"),
            {Property::text(QStringLiteral("id")), Property::int64(QStringLiteral("start")),
             Property::int64(QStringLiteral("end")), Property::text(QStringLiteral("url")),
             Property::text(QStringLiteral("displayUrl")), Property::text(QStringLiteral("expandedUrl")),
             Property::text(QStringLiteral("mediaUrl")), Property::int64(QStringLiteral("type")),
             Property::real(QStringLiteral("aspectRatio")), Property::int64(QStringLiteral("duration")),
             Property::list(QStringLiteral("variants"), QStringLiteral("VideoEntityVariant"), Ownership::Owned)}),
        {"id", "start", "end", "url", "displayUrl", "expandedUrl", "mediaUrl", "type", "aspectRatio", "duration",
         "variants"});
    return kRef;
}

MediaEntity MediaEntity::make() {
    VideoEntityVariant::classRef();
    return MediaEntity(store::Object(classRef()));
}

std::optional<MediaEntity::Type> MediaEntity::type() const {
    const qint64 raw = typeRaw();
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return Type(raw);
}

bool MediaEntity::isVideo() const {
    const auto kind = type();
    return kind == Type::video || kind == Type::animatedGif || kind == Type::youtube;
}

std::optional<MediaEntity> MediaEntity::fromJson(const api::JSON& json) {
    if (json.kind() != api::JSON::Kind::Object)
        return std::nullopt;
    std::optional<QString> id = json["id_str"].asString();
    std::optional<QString> url = json["url"].asString();
    std::optional<QString> displayUrl = json["display_url"].asString();
    std::optional<QString> expandedUrl = json["expanded_url"].asString();
    std::optional<QString> mediaUrl = json["media_url_https"].asString();
    std::optional<QString> type = json["type"].asString();
    const auto indices = readIndices(json["indices"]);
    if (!id || !url || !displayUrl || !expandedUrl || !mediaUrl || !type || !indices)
        return std::nullopt;

    MediaEntity media = make();
    if (*type == QLatin1String("video"))
        media.setType(Type::video);
    else if (*type == QLatin1String("animated_gif"))
        media.setType(Type::animatedGif);
    media.setId(*id);
    media.setUrl(*url);
    media.setDisplayUrl(*displayUrl);
    media.setExpandedUrl(*expandedUrl);
    media.setStart(indices->first);
    media.setEnd(indices->second);
    media.setMediaUrl(*mediaUrl);

    const api::JSON videoInfo = json["video_info"];
    if (videoInfo.kind() == api::JSON::Kind::Object) {
        if (const auto duration = videoInfo["duration_millis"].asInteger())
            media.setDuration(*duration);
        if (const auto variants = videoInfo["variants"].asArray()) {
            ModelList<VideoEntityVariant> list = media.variants();
            for (const api::JSON& variant : *variants)
                list.append(VideoEntityVariant::fromJson(variant));
        }
    }
    const api::JSON small = json["sizes"]["small"];
    if (small.kind() == api::JSON::Kind::Object) {
        const auto width = small["w"].asDouble();
        const auto height = small["h"].asDouble();
        // A zero height would make the ratio infinite: keep "no size" instead.
        if (width && height && *height != 0.0 && std::isfinite(*width / *height))
            media.setAspectRatio(*width / *height);
    }
    return media;
}

} // namespace nuvra::model
