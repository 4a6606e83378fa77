/*
 * Builds the service settings in layers and holds the one copy the process shares. Each layer
 * takes a settings value and returns a changed copy, so whatever a layer doesn't name passes
 * through from the one below. The shared copy is filled on the first read, or by an explicit set
 * before it, and a mutex guards both ways in. Readers get their own copy, which later changes
 * don't touch.
 */
#include "api/ApiSettings.h"

#include "platform/Settings.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace nuvra::api {

namespace {

// Relative URLs replace whatever follows the last slash: "1.1/" resolved against path "/a" gives
// "/1.1/", against "/a/" it gives "/a/1.1/".
QUrl withTrailingSlash(QUrl url) {
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        url.setPath(path + QLatin1Char('/'));
    return url;
}

// A function-local static is constructed on first use, so this works even when called during
// static initialisation elsewhere.
QMutex& currentMutex() {
    static QMutex mutex;
    return mutex;
}

std::optional<ApiSettings>& currentStorage() {
    static std::optional<ApiSettings> storage;
    return storage;
}

// Built-in values, then the user's settings, then NUVRA_SERVICE_URL (a local stand-in of the service).
ApiSettings loadSettings() {
    ApiSettings settings = ApiSettings::fromValues(platform::settings::serviceSettings());
    const QByteArray root = qgetenv("NUVRA_SERVICE_URL");
    // Applied last, so the variable's root overrides bases the user has set, while the user's
    // consumer key and secret stay.
    if (!root.isEmpty())
        settings = ApiSettings::forServiceRoot(QUrl(QString::fromUtf8(root)), settings);
    return settings;
}

} // namespace

// The one place that holds the built-in values.
ApiSettings ApiSettings::defaults() {
    ApiSettings s;
    s.apiBase = QUrl(QStringLiteral("https://api.twitter.com/1.1/"));
    s.uploadBase = QUrl(QStringLiteral("https://upload.twitter.com/1.1/"));
    s.streamBase = QUrl(QStringLiteral("https://stream.twitter.com/1.1/"));
    s.userStreamBase = QUrl(QStringLiteral("https://userstream.twitter.com/1.1/"));
    s.siteStreamBase = QUrl(QStringLiteral("https://sitestream.twitter.com/1.1/"));
    s.oauthBase = QUrl(QStringLiteral("https://api.twitter.com/"));
    s.tweetmarkerBase = QUrl(QStringLiteral("https://api.tweetmarker.net/v2/"));
    s.webBase = QUrl(QStringLiteral("https://twitter.com/"));
    s.messageMediaBase = QUrl(QStringLiteral("https://ton.twitter.com/"));
    s.consumerKey = QStringLiteral("Qw3TnRk7LbV1xZc9HdM4sPf2G");
    s.consumerSecret = QStringLiteral("Tr0uQz5CmN8nOn2LwP4pJd5FpV1cWo1TyS5hRr5RrO4gFz8dIu");
    return s;
}

// The reading-position base, the consumer key and secret, the timeouts and the size limits keep
// the values of `from`.
ApiSettings ApiSettings::forServiceRoot(const QUrl& root, const ApiSettings& from) {
    ApiSettings s = from;
    const QUrl base = withTrailingSlash(root);
    const QUrl versioned = base.resolved(QUrl(QStringLiteral("1.1/")));
    s.apiBase = versioned;
    s.uploadBase = versioned;
    s.streamBase = versioned;
    s.userStreamBase = versioned;
    s.siteStreamBase = versioned;
    s.oauthBase = base;
    s.webBase = base;
    s.messageMediaBase = base;
    return s;
}

ApiSettings ApiSettings::fromValues(const QVariantMap& values, const ApiSettings& from) {
    ApiSettings s = from;
    auto text = [&](QLatin1StringView key) -> std::optional<QString> {
        const auto it = values.constFind(QString(key));
        // A value of another type or an empty string counts as not given, so it can't blank out a
        // built-in value.
        if (it == values.constEnd() || it->typeId() != QMetaType::QString || it->toString().isEmpty())
            return std::nullopt;
        return it->toString();
    };
    auto url = [&](QLatin1StringView key, QUrl& target) {
        if (auto value = text(key)) {
            QUrl parsed(*value);
            // The host is checked as well because QUrl accepts a bare word as a valid relative
            // path.
            if (parsed.isValid() && !parsed.host().isEmpty())
                target = withTrailingSlash(parsed);
        }
    };
    // The root goes first so that the single bases below can still override it. The stream bases
    // have no key of their own and change only here.
    if (auto root = text(kServiceRootKey)) {
        QUrl parsed(*root);
        if (parsed.isValid() && !parsed.host().isEmpty())
            s = forServiceRoot(parsed, s);
    }
    url(kApiBaseKey, s.apiBase);
    url(kUploadBaseKey, s.uploadBase);
    url(kOAuthBaseKey, s.oauthBase);
    url(kWebBaseKey, s.webBase);
    url(kMessageMediaBaseKey, s.messageMediaBase);
    if (auto key = text(kConsumerKeyKey))
        s.consumerKey = *key;
    if (auto secret = text(kConsumerSecretKey))
        s.consumerSecret = *secret;
    return s;
}

ApiSettings ApiSettings::current() {
    QMutexLocker lock(&currentMutex());
    auto& storage = currentStorage();
    // Loading happens under the lock, so threads racing for the first read load once. Later
    // changes to the stored settings or the environment are not picked up.
    if (!storage)
        storage = loadSettings();
    return *storage;
}

// Called before the first read, this keeps the stored settings and the environment from being
// loaded at all.
void ApiSettings::setCurrent(const ApiSettings& settings) {
    QMutexLocker lock(&currentMutex());
    currentStorage() = settings;
}

} // namespace nuvra::api
