#pragma once

#include "model/LinkMediaHosts.h"

#include <QString>
#include <optional>

namespace nuvra::model {

// What a link to a video page of the outside video service, or to a post of the outside photo
// service, becomes as a media item of the status that holds the link.
struct LinkMedia {
    enum class Kind { video, photo };
    Kind kind = Kind::video;
    QString id;          // the video id or the post's short code
    QString mediaUrl;    // thumbnail address, or "instagram:" and the short code
    QString expandedUrl; // the parsed link in full
};

std::optional<LinkMedia> linkMediaFor(const QString& expandedUrl, const LinkMediaHosts& hosts);

} // namespace nuvra::model
