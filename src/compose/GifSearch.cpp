/*
 * Builds the request addresses for a GIF service and turns its JSON replies into a list of GIFs.
 * The settings come first: installed ones win, otherwise they are read from the stored defaults,
 * which the environment can replace. The two address builders share one helper that joins path and
 * query to the base. Only the installed settings are shared state, and a mutex guards them.
 */
#include "compose/GifSearch.h"

#include "settings/Default.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace nuvra::compose {

namespace {
QMutex& gifSettingsMutex() {
    static QMutex mutex;
    return mutex;
}
std::optional<GifSearchSettings>& installedGifSettings() {
    static std::optional<GifSearchSettings> settings;
    return settings;
}
} // namespace

GifSearchSettings GifSearchSettings::current() {
    {
        // The lock covers the test and the copy, so another thread cannot replace the installed
        // settings between them. They are returned as they are, without the steps below.
        QMutexLocker lock(&gifSettingsMutex());
        if (installedGifSettings())
            return *installedGifSettings();
    }
    GifSearchSettings settings;
    settings.base = QUrl(settings::Default::kGifSearchBase.get());
    settings.apiKey = settings::Default::kGifSearchApiKey.get();
    const QByteArray base = qgetenv("NUVRA_GIF_SEARCH_URL");
    if (!base.isEmpty())
        settings.base = QUrl(QString::fromUtf8(base));
    const QByteArray key = qgetenv("NUVRA_GIF_API_KEY");
    if (!key.isEmpty())
        settings.apiKey = QString::fromUtf8(key);
    if (!settings.base.isEmpty() && !settings.base.path().endsWith(QLatin1Char('/')))
        settings.base.setPath(settings.base.path() + QLatin1Char('/'));
    return settings;
}

void GifSearchSettings::setCurrent(const std::optional<GifSearchSettings>& settings) {
    QMutexLocker lock(&gifSettingsMutex());
    installedGifSettings() = settings;
}

namespace {
QUrl gifEndpoint(const GifSearchSettings& settings, const char* path, const QByteArray& query) {
    QUrl url = settings.base.resolved(QUrl(QString::fromLatin1(path)));
    // The query arrives already percent-encoded by the callers. Encoding there keeps typed text
    // inside its own parameter: "cats & dogs" becomes "cats%20%26%20dogs", so its "&" does not
    // begin another one.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}
} // namespace

QUrl trendingGifsUrl(const GifSearchSettings& settings) {
    return gifEndpoint(settings, "v1/gifs/trending",
                       "api_key=" + QUrl::toPercentEncoding(settings.apiKey) + "&limit=30");
}

std::optional<QUrl> searchGifsUrl(const GifSearchSettings& settings, const QString& query) {
    // Trimming serves only this test; the text is sent with its spaces.
    if (query.trimmed().isEmpty())
        return std::nullopt;
    return gifEndpoint(settings, "v1/gifs/search",
                       "api_key=" + QUrl::toPercentEncoding(settings.apiKey) +
                           "&limit=40&q=" + QUrl::toPercentEncoding(query));
}

std::optional<QList<Gif>> parseGifReply(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue data = document.object().value(QLatin1String("data"));
    if (!data.isArray())
        return std::nullopt;
    QList<Gif> gifs;
    // Sizes are accepted only as strings holding a positive whole number: "200" gives 200, while
    // "0", "abc" and a bare JSON 200 give none, and the element is then skipped.
    const auto number = [](const QJsonValue& value) -> std::optional<int> {
        if (!value.isString())
            return std::nullopt;
        bool ok = false;
        const int n = value.toString().toInt(&ok);
        return ok && n > 0 ? std::optional<int>(n) : std::nullopt;
    };
    for (const QJsonValue& element : data.toArray()) {
        const QJsonObject images = element.toObject().value(QLatin1String("images")).toObject();
        const QJsonObject downsized = images.value(QLatin1String("downsized_medium")).toObject();
        const QJsonObject fixed = images.value(QLatin1String("fixed_width")).toObject();
        const QUrl url(downsized.value(QLatin1String("url")).toString());
        const QUrl preview(fixed.value(QLatin1String("mp4")).toString());
        const auto width = number(downsized.value(QLatin1String("width")));
        const auto height = number(downsized.value(QLatin1String("height")));
        if (!url.isValid() || url.isEmpty() || !preview.isValid() || preview.isEmpty() || !width || !height)
            continue;
        const QString scheme = url.scheme();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            continue;
        gifs.append({url, QSize(*width, *height), preview});
    }
    // An empty "data" array gives an empty list rather than none, which lets the caller tell "no
    // results" from an unreadable reply.
    return gifs;
}

} // namespace nuvra::compose
