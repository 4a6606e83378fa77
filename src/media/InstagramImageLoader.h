#pragma once

#include "kit/ImageRequest.h"
#include "status/MediaImageRequest.h"

#include <QUrl>

namespace nuvra::media {

// The name the outside photo service's loader is registered under with the image loader.
inline const QString& photoServiceLoaderName = status::kPhotoServiceLoaderName;

// An address of a post of the outside photo service: "instagram:" + shortcode (the short code as
// the path keeps its case); "instagram://" + shortcode, from before, lost it to the host's case.
bool isPhotoServiceUrl(const QUrl& url);

// The outside photo service's post-page base: the setting "photoServicePostBase" when set; else,
// while the service's web site is on this machine (the local stand-in), its "/p/"; else the photo
// service's own.
QUrl photoServicePostBase();

// Registers the loader with the shared image loader, under photoServiceLoaderName, and removes it.
void registerPhotoServiceLoader();
void unregisterPhotoServiceLoader();

// Fetches the picture of a post of the outside photo service: reads the post page's JSON
// (<post base><shortcode>/?__a=1), takes "graphql"."shortcode_media"."display_url" from it and
// fetches that picture, each through platform::HttpFetch (its body bounded whatever the status). Both addresses go only to http and https under the network policy (plain
// http to this machine only); no header is sent, so none crosses a redirect, and a redirect to an
// address the policy refuses ends the fetch. A page or picture answered with an error status, a body
// that is not the expected JSON, or a display address that is no web address fails the fetch; a
// failure is never remembered, so the next load of the post tries again. Lookups start in request
// order on the main thread; their requests overlap on the network. Main thread only.
class InstagramImageLoader : public kit::ImageDataLoader {
public:
    enum class Error { emptyUrl, invalidUrl, invalidResponse, cancelled, generateImage };
    static QString errorText(Error error);

    explicit InstagramImageLoader(QUrl postBase);

    std::function<void()> fetch(const QUrl& url, Done done) override;

    // The post page's address for a shortcode; invalid when it cannot be formed.
    QUrl postPage(const QString& shortcode) const;

private:
    QUrl postBase_;
};

} // namespace nuvra::media
