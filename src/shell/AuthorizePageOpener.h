#pragma once

#include <QString>
#include <QUrl>

namespace nuvra::shell {

// How the sign-in's authorize page is opened. A service on a loopback address (the local
// stand-in) approves on its page at once and redirects to the "nuvra-auth://" callback: the
// application follows that page itself and hands the callback to the running instance through
// the single-instance socket, the same road the desktop's scheme handler takes, so sign-in works
// without a desktop browser. Any other service's page opens in the desktop's browser, and the
// callback comes back through the desktop entry's scheme handler. False when the page cannot be
// opened.
bool openAuthorizePage(const QString& singleInstanceServerName, const QUrl& page);

bool isLoopbackUrl(const QUrl& url);

// Hands a URL to the instance listening on serverName, without waiting; when none answers, the
// URL goes to the sign-in of this process directly.
void deliverToInstance(const QString& serverName, const QUrl& url);

} // namespace nuvra::shell
