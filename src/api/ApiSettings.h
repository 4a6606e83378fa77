#pragma once

#include "platform/SettingsKeys.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace nuvra::api {

// Where the service lives and how the application identifies itself to it. Every value is a
// setting: the defaults below are the built-in values, the user's settings (or, for a local
// stand-in of the service, the NUVRA_SERVICE_URL environment variable) replace them.
struct ApiSettings {
    QUrl apiBase;    // REST API, ends in "/1.1/"
    QUrl uploadBase; // media upload, ends in "/1.1/"
    QUrl streamBase;
    QUrl userStreamBase;
    QUrl siteStreamBase;
    QUrl oauthBase;       // root of the REST API host (sign-in paths)
    QUrl tweetmarkerBase; // reading-position sync service, ends in "/v2/"
    QUrl webBase;         // the service's web site, ends in "/"
    // Where the media of direct messages live; only requests to this host are signed for them.
    QUrl messageMediaBase;
    QString consumerKey;
    QString consumerSecret;

    // Chunked upload: how long STATUS polling may wait in all (seconds of the service's
    // "check_after_secs") before the upload is given up, and a factor applied to every wait
    // (tests make the waits short with it).
    double mediaStatusTotalWait = 600.0;
    double mediaStatusDelayScale = 1.0;

    // How long a request may run in all, from its start, before it fails as timed out, in seconds
    // (tests shorten it): an answer that keeps trickling in holds its caller
    // no longer. The chunked upload's parts (up to two megabytes each) get the upload's time. Every
    // request also fails after requestTimeout without a byte.
    double requestTimeout = 60.0;
    double uploadTimeout = 600.0;

    // The longest answer read, in bytes: a longer one fails the request, by its announced length or
    // as it arrives. Far above the largest page the service gives (200 statuses, a few megabytes).
    qint64 maxReplyBytes = 32 * 1024 * 1024;
    // The longest body of an error or a redirect: the service's error bodies are a line of JSON.
    qint64 maxErrorReplyBytes = 64 * 1024;

    static ApiSettings defaults();
    // All bases on one host, as the local stand-in of the service serves them.
    static ApiSettings forServiceRoot(const QUrl& root, const ApiSettings& from = defaults());
    // Values stored under the setting keys below replace the given ones; unknown or wrongly typed
    // values are ignored.
    static ApiSettings fromValues(const QVariantMap& values, const ApiSettings& from = defaults());

    // The values the process uses now, read once: the defaults, then the user's settings (standard
    // user defaults, keys below), then NUVRA_SERVICE_URL when set; setCurrent replaces them.
    static ApiSettings current();
    static void setCurrent(const ApiSettings& settings);

    // Setting keys.
    static constexpr QLatin1StringView kApiBaseKey = platform::SettingsKeys::kServiceApiBase;
    static constexpr QLatin1StringView kUploadBaseKey = platform::SettingsKeys::kServiceUploadBase;
    static constexpr QLatin1StringView kOAuthBaseKey = platform::SettingsKeys::kServiceOAuthBase;
    static constexpr QLatin1StringView kWebBaseKey = platform::SettingsKeys::kServiceWebBase;
    static constexpr QLatin1StringView kMessageMediaBaseKey = platform::SettingsKeys::kServiceMessageMediaBase;
    static constexpr QLatin1StringView kConsumerKeyKey = platform::SettingsKeys::kServiceConsumerKey;
    static constexpr QLatin1StringView kConsumerSecretKey = platform::SettingsKeys::kServiceConsumerSecret;
    static constexpr QLatin1StringView kServiceRootKey = platform::SettingsKeys::kServiceRoot;
};

} // namespace nuvra::api
