#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

#include <optional>

namespace nuvra::compose {

// One result of the GIF service: the GIF to attach ("downsized_medium"), its size, and the small
// MPEG-4 that previews it ("fixed_width").
struct Gif {
    QUrl url;
    QSize size;
    QUrl previewUrl;
    bool operator==(const Gif&) const = default;
};

// Where the GIF service is and its key: the settings "gifSearchBase" and "gifSearchApiKey", both
// empty by default; NUVRA_GIF_SEARCH_URL and NUVRA_GIF_API_KEY replace them (a local stand-in).
// With no key the search is not offered.
struct GifSearchSettings {
    QUrl base; // ends in "/", e.g. "https://api.example/"
    QString apiKey;
    bool isAvailable() const { return base.isValid() && !base.isEmpty() && !apiKey.isEmpty(); }
    static GifSearchSettings current();
    static void setCurrent(const std::optional<GifSearchSettings>& settings); // tests; none: read again
};

// "v1/gifs/trending?api_key=K&limit=30".
QUrl trendingGifsUrl(const GifSearchSettings& settings);
// "v1/gifs/search?api_key=K&limit=40&q=…", the query percent-encoded; none for a blank query.
std::optional<QUrl> searchGifsUrl(const GifSearchSettings& settings, const QString& query);

// The GIFs of a reply, in order; elements lacking a member are skipped. None when the reply is
// not JSON or has no "data" array (the grid keeps what it shows).
std::optional<QList<Gif>> parseGifReply(const QByteArray& body);

} // namespace nuvra::compose
