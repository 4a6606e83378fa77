/*
 * Sorts addresses opened in the application and builds addresses meant for outside pages and
 * browsers. The functions hold no state of their own: the web host comes from the API settings and
 * the translator host from a setting, both read at the time of the call. Routing rests on the
 * status test, so a link counts as a status exactly when an id can be taken from it. The builders
 * return an empty optional when no usable address results.
 */
#include "layout/LinkRules.h"

#include "api/ApiSettings.h"
#include "api/StringHelpers.h"
#include "settings/Default.h"

#include <QRegularExpression>

namespace nuvra::layout {

namespace {
// The host of the outside translator page; a setting.

QString percentEncodedQueryValue(const QString& text) {
    // Percent-encoding leaves plain ASCII, so the Latin-1 conversion loses nothing. Without it an
    // "&" or "#" in the text would end the query value early: "a&b" becomes "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

QString serviceWebHost() {
    return api::ApiSettings::current().webBase.host();
}

std::optional<QString> statusIdFromLink(const QUrl& url, const QString& webHost) {
    if (webHost.isEmpty() || !url.isValid())
        return std::nullopt;
    // The address keeps its host in lower case, as a host is named in any case.
    const QString pattern = QStringLiteral("^https://") + QRegularExpression::escape(webHost.toLower()) +
                            QStringLiteral("/[^/?#]+/status/[0-9]+([/?#].*)?$");
    if (!api::matches(url.toString(QUrl::FullyEncoded), pattern))
        return std::nullopt;
    // "/<name>/status/<id>…": the id is the third segment of the path.
    return url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts).value(2);
}

LinkRoute routeOf(const QUrl& url, const QString& webHost) {
    // This test comes first because a status link is also an https address and would otherwise go
    // to the browser.
    if (statusIdFromLink(url, webHost))
        return LinkRoute::statusScreen;
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return LinkRoute::browser;
    return LinkRoute::refused;
}

std::optional<QUrl> browserSchemeLink(const QString& browser, const QUrl& url) {
    if (browser == QLatin1String("googlechrome")) {
        QUrl target = url;
        target.setScheme(browser);
        return target.isValid() ? std::optional<QUrl>(target) : std::nullopt;
    }
    if (browser == QLatin1String("brave") || browser == QLatin1String("firefox") ||
        browser == QLatin1String("firefox-focus")) {
        const QUrl target(browser + QStringLiteral("://open-url?url=") +
                              percentEncodedQueryValue(url.toString(QUrl::FullyEncoded)),
                          QUrl::StrictMode);
        return target.isValid() ? std::optional<QUrl>(target) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QUrl> translationLink(const QString& text, const QLocale& locale) {
    // The C locale names no language, so it is emptied here to fall into the "en" default below.
    QString language = locale.language() == QLocale::C ? QString() : QLocale::languageToCode(locale.language());
    if (language.isEmpty())
        language = QStringLiteral("en");
    const QString host = settings::Default::kTranslatorHost.get();
    const QUrl target(QStringLiteral("https://") + host + QStringLiteral("/?tl=") + language.toLower() +
                          QStringLiteral("&text=") + percentEncodedQueryValue(text) + QStringLiteral("&op=translate"),
                      QUrl::StrictMode);
    // An empty host setting can still parse as an address, hence the separate check of the host.
    if (!target.isValid() || target.host().isEmpty())
        return std::nullopt;
    return target;
}

} // namespace nuvra::layout
