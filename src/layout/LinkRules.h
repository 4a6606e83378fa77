#pragma once

#include <QLocale>
#include <QString>
#include <QUrl>
#include <optional>

namespace nuvra::layout {

// Where an address opened from inside the application goes.
enum class LinkRoute {
    statusScreen, // a single status on the service's web site: shown in the column
    browser,      // an http or https address
    refused,      // any other scheme: never handed to the desktop (the user may copy it)
};

// The service's web host (from the web base address setting).
QString serviceWebHost();

// The id of a link to one status on the service's web site, "https://HOST/NAME/status/DIGITS"
// with an optional rest; none for anything else.
std::optional<QString> statusIdFromLink(const QUrl& url, const QString& webHost = serviceWebHost());

LinkRoute routeOf(const QUrl& url, const QString& webHost = serviceWebHost());

// The address an outside browser is handed when it registers its own scheme: "googlechrome"
// takes the link with its scheme replaced; "brave", "firefox" and "firefox-focus" take
// "<value>://open-url?url=" with the link percent-encoded as a query value. None for other values.
std::optional<QUrl> browserSchemeLink(const QString& browser, const QUrl& url);

// The translator page for a text: the target is the locale's language code ("en" for the C
// locale), the text is percent-encoded as a query value.
std::optional<QUrl> translationLink(const QString& text, const QLocale& locale = QLocale::system());

} // namespace nuvra::layout
