/*
 * Sends web addresses to the browser named in the settings. openInBrowser is the way in: it reads
 * the setting, finds the browser's desktop entry through installedBrowser and opens the address by
 * way of the LinkLauncher, which is either the desktop's or one installed by setLinkLauncher.
 * DesktopEntry does the parsing: read takes the needed keys from the file and commandFor turns the
 * Exec line into a program and arguments. When the chosen browser cannot be used, the setting
 * itself is changed and the desktop's handler takes over.
 */
#include "layout/BrowserChoice.h"

#include "layout/LinkRules.h"
#include "model/Announcements.h"
#include "settings/Default.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace nuvra::layout {

namespace {

const QString kSafari = QStringLiteral("safari");
const QString kInApp = QStringLiteral("nuvra");

// The desktop entries each outside browser is known by on Linux desktops.
const QList<std::pair<QString, QStringList>>& knownBrowsers() {
    // The order here is the order installedBrowsers reports, and within a browser the order its
    // entries are tried. "firefox-focus" has no entry, so installedBrowser finds nothing for it
    // and choosing it ends in the fallback of openInBrowser.
    static const QList<std::pair<QString, QStringList>> kBrowsers = {
        {QStringLiteral("googlechrome"),
         {QStringLiteral("google-chrome.desktop"), QStringLiteral("com.google.Chrome.desktop")}},
        {QStringLiteral("brave"),
         {QStringLiteral("brave-browser.desktop"), QStringLiteral("com.brave.Browser.desktop")}},
        {QStringLiteral("firefox"),
         {QStringLiteral("firefox.desktop"), QStringLiteral("firefox-esr.desktop"),
          QStringLiteral("org.mozilla.firefox.desktop")}},
        {QStringLiteral("firefox-focus"), {}},
    };
    return kBrowsers;
}

LinkLauncher desktopLauncher() {
    return {[](const QUrl& url) { return QDesktopServices::openUrl(url); },
            [](const DesktopEntry& entry, const QUrl& url) {
                // No command, from an Exec line without words, counts as a failed launch, which
                // lets openInBrowser fall back. The arguments go to the process as a list.
                const auto command = entry.commandFor(url);
                return command && QProcess::startDetached(command->first, command->second);
            }};
}

// The desktop's handler, and a banner when there is none: a click that does nothing is worse.
bool openWithDesktopOrSay(const LinkLauncher& launcher, const QUrl& url) {
    if (launcher.openWithDesktop(url))
        return true;
    model::Announcements::postError(QObject::tr("Cannot open the link: no web browser was found"));
    return false;
}

LinkLauncher& installedLauncher() {
    // Built on first use and handed out by reference, so that setLinkLauncher can replace it in
    // place for later callers.
    static LinkLauncher launcher = desktopLauncher();
    return launcher;
}

} // namespace

bool DesktopEntry::handlesScheme(const QString& scheme) const {
    return mimeTypes.contains(QStringLiteral("x-scheme-handler/") + scheme);
}

// Splits the Exec line and fills in the address. "firefox %u" gives the program firefox with the
// address as its one argument; "brave --new-window %i" drops %i, keeps --new-window and gets the
// address at the end. A code is recognised only as a word of its own.
std::optional<std::pair<QString, QStringList>> DesktopEntry::commandFor(const QUrl& url) const {
    QStringList words = QProcess::splitCommand(exec);
    if (words.isEmpty())
        return std::nullopt;
    const QString address = url.toString(QUrl::FullyEncoded);
    QStringList arguments;
    bool placed = false;
    for (int i = 1; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (word == QLatin1String("%u") || word == QLatin1String("%U") || word == QLatin1String("%f") ||
            word == QLatin1String("%F")) {
            arguments.append(address);
            placed = true;
        } else if (word.size() == 2 && word.startsWith(QLatin1Char('%'))) {
            continue;
        } else {
            arguments.append(word);
        }
    }
    // An Exec line without an address code still has to receive the address, so it goes last.
    if (!placed)
        arguments.append(address);
    return std::make_pair(words.first(), arguments);
}

std::optional<DesktopEntry> DesktopEntry::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    DesktopEntry entry;
    entry.id = QFileInfo(path).fileName();
    entry.path = path;
    bool inMainGroup = false;
    bool hidden = false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // A desktop file can hold further groups, such as actions with Exec lines of their own;
        // only keys of the main group may set the command.
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        if (line.startsWith(QLatin1String("Exec=")))
            entry.exec = line.mid(5);
        else if (line.startsWith(QLatin1String("MimeType=")))
            entry.mimeTypes = line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (line == QLatin1String("Hidden=true"))
            hidden = true;
    }
    // Hidden=true marks an entry as deleted, and one without a command cannot be launched; the
    // caller sees both as not installed.
    if (hidden || entry.exec.isEmpty())
        return std::nullopt;
    return entry;
}

const LinkLauncher& linkLauncher() {
    return installedLauncher();
}

void setLinkLauncher(LinkLauncher launcher) {
    // Only openWithDesktop decides whether a launcher counts as empty; one that sets launch alone
    // is replaced by the desktop's.
    installedLauncher() = launcher.openWithDesktop ? std::move(launcher) : desktopLauncher();
}

namespace BrowserChoice {

QString current() {
    return settings::Default::kWebBrowser.get().value_or(kInApp);
}

std::optional<DesktopEntry> installedBrowser(const QString& value) {
    for (const auto& [name, ids] : knownBrowsers()) {
        if (name != value)
            continue;
        for (const QString& id : ids) {
            const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
            if (path.isEmpty())
                continue;
            // An entry that is found but rejected by read does not end the search: the next id of
            // the same browser is tried.
            if (std::optional<DesktopEntry> entry = DesktopEntry::read(path))
                return entry;
        }
    }
    return std::nullopt;
}

QStringList installedBrowsers() {
    QStringList out;
    for (const auto& browser : knownBrowsers())
        if (installedBrowser(browser.first))
            out.append(browser.first);
    return out;
}

bool openInBrowser(const QUrl& url) {
    if (routeOf(url, QString()) != LinkRoute::browser)
        return false;
    const LinkLauncher& launcher = linkLauncher();
    const QString value = current();
    // The in-app value, "safari" and a value outside the table all go straight to the desktop's
    // handler and leave the setting as it is.
    const bool outside = std::any_of(knownBrowsers().begin(), knownBrowsers().end(),
                                     [&](const auto& browser) { return browser.first == value; });
    if (!outside)
        return openWithDesktopOrSay(launcher, url);
    bool opened = false;
    if (const std::optional<DesktopEntry> entry = installedBrowser(value)) {
        const std::optional<QUrl> schemeLink = browserSchemeLink(value, url);
        // The browser's own scheme link goes through the desktop's handler, so it is used only
        // when the entry claims that scheme; otherwise the browser is started with the plain
        // address.
        if (schemeLink && entry->handlesScheme(schemeLink->scheme()))
            opened = launcher.openWithDesktop(*schemeLink);
        else
            opened = launcher.launch(*entry, url);
    }
    if (opened)
        return true;
    // From here on current() returns "safari", so the next link skips the search for the missing
    // browser.
    settings::Default::kWebBrowser.set(kSafari);
    return openWithDesktopOrSay(launcher, url);
}

} // namespace BrowserChoice

} // namespace nuvra::layout
