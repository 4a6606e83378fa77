#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace nuvra::layout {

// A browser installed on this machine, read from its desktop entry.
struct DesktopEntry {
    QString id; // the file name, "firefox.desktop"
    QString path;
    QString exec; // the Exec line as written
    QStringList mimeTypes;

    bool handlesScheme(const QString& scheme) const;
    // The program and its arguments for opening the address: the field codes %u, %U, %f and %F
    // become the address (one argument, never parsed by a shell); other field codes are dropped.
    std::optional<std::pair<QString, QStringList>> commandFor(const QUrl& url) const;
    static std::optional<DesktopEntry> read(const QString& path);
};

// How addresses leave the application; replaced in tests.
struct LinkLauncher {
    std::function<bool(const QUrl&)> openWithDesktop; // the desktop's default handler
    std::function<bool(const DesktopEntry&, const QUrl&)> launch;
};
const LinkLauncher& linkLauncher();
// Installs a launcher (tests); an empty one restores the desktop's.
void setLinkLauncher(LinkLauncher launcher);

// The "webBrowser" setting: "nuvra" (the default: the desktop's browser stands in for the in-app
// one), "safari" (the desktop's default handler), or one of the outside browsers "googlechrome",
// "brave", "firefox", "firefox-focus", each usable only while its desktop entry is installed.
namespace BrowserChoice {
QString current();
// The desktop entry of an outside browser value, when installed.
std::optional<DesktopEntry> installedBrowser(const QString& value);
// The outside browser values installed on this machine, in the setting's order.
QStringList installedBrowsers();

// Opens an http or https address by the setting. A chosen browser that is not installed, or that
// fails to start, is replaced for good by "safari" and the desktop's handler opens the address.
// Other schemes are refused (false).
bool openInBrowser(const QUrl& url);
} // namespace BrowserChoice

} // namespace nuvra::layout
