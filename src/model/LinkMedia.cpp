#include "model/LinkMedia.h"

#include <QUrl>
#include <QUrlQuery>

namespace nuvra::model {

namespace {

bool isHostOf(const QString& host, const QString& domain, QStringView prefix) {
    if (domain.isEmpty())
        return false;
    if (host == domain)
        return true;
    return host.size() == prefix.size() + 1 + domain.size() && host.startsWith(prefix) &&
           host.at(prefix.size()) == u'.' && host.endsWith(domain);
}

std::optional<QString> videoId(const QUrl& url, const QString& host, const LinkMediaHosts& hosts) {
    const bool watchHost = isHostOf(host, hosts.videoDomain, u"www") || isHostOf(host, hosts.videoDomain, u"m");
    if (watchHost && url.path() == QLatin1String("/watch")) {
        // The first "v" item, when it carries a value ("v" alone has none).
        const QString query = url.query(QUrl::FullyEncoded);
        for (QStringView item : QStringView(query).split(u'&')) {
            const qsizetype equals = item.indexOf(u'=');
            const QStringView name = equals < 0 ? item : item.first(equals);
            if (QUrl::fromPercentEncoding(name.toUtf8()) != QLatin1String("v"))
                continue;
            if (equals < 0)
                return std::nullopt;
            return QUrl::fromPercentEncoding(item.sliced(equals + 1).toUtf8());
        }
        return std::nullopt;
    }
    if (!hosts.videoShortLinkHost.isEmpty() && host == hosts.videoShortLinkHost) {
        const QString path = url.path();
        const QString last = path.section(u'/', -1, -1, QString::SectionSkipEmpty);
        if (!last.isEmpty())
            return last;
    }
    return std::nullopt;
}

std::optional<QString> photoShortCode(const QUrl& url, const QString& host, const LinkMediaHosts& hosts) {
    const bool photoHost = isHostOf(host, hosts.photoDomain, u"www") || isHostOf(host, hosts.photoDomain, u"i");
    if (!photoHost)
        return std::nullopt;
    // Components as the platform counts them: the root "/" first, then the non-empty segments.
    const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    if (!url.path().startsWith(u'/') || segments.size() < 2 || segments.at(0) != QLatin1String("p"))
        return std::nullopt;
    return segments.at(1);
}

} // namespace

std::optional<LinkMedia> linkMediaFor(const QString& expandedUrl, const LinkMediaHosts& hosts) {
    // Most links point elsewhere: skip the parser unless a known host is named at all.
    const bool maybeVideo = (!hosts.videoDomain.isEmpty() && expandedUrl.contains(hosts.videoDomain)) ||
                            (!hosts.videoShortLinkHost.isEmpty() && expandedUrl.contains(hosts.videoShortLinkHost));
    const bool maybePhoto = !hosts.photoDomain.isEmpty() && expandedUrl.contains(hosts.photoDomain);
    if (!maybeVideo && !maybePhoto)
        return std::nullopt;
    const QUrl url(expandedUrl, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString host = url.host(QUrl::FullyEncoded);
    if (const auto id = videoId(url, host, hosts)) {
        return LinkMedia{LinkMedia::Kind::video, *id,
                         hosts.videoThumbnailBase + QLatin1String("/vi/") + *id + QLatin1String("/hqdefault.jpg"),
                         url.toString(QUrl::FullyEncoded)};
    }
    if (const auto code = photoShortCode(url, host, hosts)) {
        // The code goes in the address's path: an address keeps its path as written but lowers
        // the case of its host, and the photo service's codes tell upper from lower case.
        return LinkMedia{LinkMedia::Kind::photo, *code, QLatin1String("instagram:") + *code,
                         url.toString(QUrl::FullyEncoded)};
    }
    return std::nullopt;
}

} // namespace nuvra::model
