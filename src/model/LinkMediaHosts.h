#pragma once

#include <QString>

namespace nuvra::model {

// The hosts of the outside video and photo services whose links become media of a status, and
// the host that begins the display form of the service's own media links in direct messages.
// They are settings: these are the built-in values, replaced by setCurrent at launch.
struct LinkMediaHosts {
    QString videoDomain = QStringLiteral("youtube.com"); // also with "www." and "m."
    QString videoShortLinkHost = QStringLiteral("youtu.be");
    QString videoThumbnailBase = QStringLiteral("http://img.youtube.com");
    QString photoDomain = QStringLiteral("instagram.com"); // also with "www." and "i."
    QString mediaLinkHost = QStringLiteral("pic.twitter.com");

    static LinkMediaHosts current();
    static void setCurrent(const LinkMediaHosts& hosts);
};

} // namespace nuvra::model
