#include "status/VideoVariants.h"

#include "platform/NetworkAddressPolicy.h"

namespace nuvra::status {

bool isMP4Variant(const model::VideoEntityVariant& variant) {
    const auto type = variant.contentType();
    return type && *type == QLatin1String("video/mp4");
}

std::optional<model::VideoEntityVariant>
highestBitrateVariant(const model::ModelList<model::VideoEntityVariant>& variants,
                      const std::function<bool(const model::VideoEntityVariant&)>& matching) {
    std::optional<model::VideoEntityVariant> best;
    for (qsizetype i = 0; i < variants.count(); ++i) {
        const model::VideoEntityVariant variant = variants.at(i);
        if (!matching(variant))
            continue;
        if (!best || variant.bitrate() > best->bitrate())
            best = variant;
    }
    return best;
}

std::optional<QUrl> playableAddress(const model::MediaEntity& entity) {
    const auto variant = highestBitrateVariant(entity.variants());
    if (!variant || !variant->url())
        return std::nullopt;
    const QUrl url(*variant->url(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || !platform::isAllowedNetworkAddress(url))
        return std::nullopt;
    return url;
}

} // namespace nuvra::status
