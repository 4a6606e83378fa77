/*
 * Builds media entities in memory around an address the test chooses: a photo carries it as its
 * media URL, a video or GIF only inside its variants.
 */
#pragma once

#include "model/MediaEntity.h"
#include "model/VideoEntityVariant.h"

#include <QUrl>

namespace mediatest {

inline nuvra::model::MediaEntity photo(const QUrl& url) {
    nuvra::model::MediaEntity entity = nuvra::model::MediaEntity::make();
    entity.setType(nuvra::model::MediaEntity::Type::photo);
    entity.setMediaUrl(url.toString());
    return entity;
}

inline nuvra::model::MediaEntity video(const QUrl& url,
                                       nuvra::model::MediaEntity::Type type = nuvra::model::MediaEntity::Type::video) {
    nuvra::model::MediaEntity entity = nuvra::model::MediaEntity::make();
    entity.setType(type);
    entity.setAspectRatio(16.0 / 9.0);
    entity.setExpandedUrl(QStringLiteral("https://twitter.com/anna/status/1/video/1"));
    auto variants = entity.variants();
    // The playlist goes in first and with the higher bitrate, 9000000 against 832000, so code that
    // picks a variant by order or bitrate without checking the content type gets clip.mp4.m3u8
    // instead of clip.mp4.
    nuvra::model::VideoEntityVariant stream = nuvra::model::VideoEntityVariant::make();
    stream.setContentType(QStringLiteral("application/x-mpegURL"));
    stream.setBitrate(9000000);
    stream.setUrl(url.toString() + QStringLiteral(".m3u8"));
    variants.append(stream);
    nuvra::model::VideoEntityVariant mp4 = nuvra::model::VideoEntityVariant::make();
    mp4.setContentType(QStringLiteral("video/mp4"));
    mp4.setBitrate(832000);
    // The address stays unchanged because the downloader tests expect the saved file to bear its
    // last component.
    mp4.setUrl(url.toString());
    variants.append(mp4);
    return entity;
}

} // namespace mediatest
