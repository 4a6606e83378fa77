// Links: taps, the long-press sheet, the browser, link bookmarks and the share menu.
#include "layout/NavigationHost.h"

#include "api/ApiSettings.h"
#include "layout/BrowserChoice.h"
#include "layout/LinkRules.h"
#include "layout/SaveFileChooser.h"
#include "model/Bookmark.h"
#include "model/Announcements.h"
#include "settings/MuteActions.h"
#include "store/Realm.h"
#include "timelines/BookmarkStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QStandardPaths>
#include <QMenu>

namespace nuvra::layout {

namespace {

// Joins base and path without adding a slash, and gives an invalid QUrl if the result does not
// parse strictly.
QUrl linkWebPage(const QString& path) {
    return QUrl(api::ApiSettings::current().webBase.toString() + path, QUrl::StrictMode);
}

// The menu deletes itself after closing, so a caller that keeps the pointer must not use it beyond
// that point. Qt defers this deletion to the event loop, which lets the chosen action still run
// its effect.
QMenu* newLinkMenu(QWidget* parent, const QString& title) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A menu is a window of its own: it takes the themed colours of the column it opens over.
    menu->setAttribute(Qt::WA_WindowPropagation);
    menu->setTitle(title);
    if (!title.isEmpty())
        menu->addSection(title);
    return menu;
}

// The anchor is measured in the widget the menu opens over: sourceView, or the fallback if that is
// null. With no anchor the menu hangs from the lower left corner, so a source 30 pixels high gives
// the point (0, 30). With no widget at all the point is taken as a screen position. popup()
// returns at once, before anything is chosen.
void popupAt(QMenu* menu, QWidget* sourceView, std::optional<QPoint> anchor, QWidget* fallback) {
    QWidget* at = sourceView ? sourceView : fallback;
    const QPoint point = anchor ? *anchor : (at ? QPoint(0, at->height()) : QPoint());
    menu->popup(at ? at->mapToGlobal(point) : point);
}

// A new e-mail whose body is the text.
QUrl mailTo(const QString& body) {
    // Encoding keeps the text from being read as part of the address: "a&b" becomes "a%26b", where
    // a bare "&" would end the body. The encoded bytes are plain ASCII, so fromLatin1 loses
    // nothing.
    return QUrl(QStringLiteral("mailto:?body=") + QString::fromLatin1(QUrl::toPercentEncoding(body)));
}

} // namespace

// An absent, malformed or relative address is ignored silently. Only an absolute one reaches the
// overload below, where a refusal becomes visible to the user.
void NavigationHost::open(const std::optional<QString>& urlString) {
    if (!urlString)
        return;
    const QUrl url(*urlString, QUrl::StrictMode);
    if (url.isValid() && !url.isRelative())
        open(url);
}

void NavigationHost::open(const QUrl& url) {
    switch (routeOf(url)) {
    // The id is dereferenced unchecked, so routeOf() may answer statusScreen only for links from
    // which statusIdFromLink() can extract an id. Keep the two rules in step.
    case LinkRoute::statusScreen: showStatus(*statusIdFromLink(url)); return;
    case LinkRoute::browser: BrowserChoice::openInBrowser(url); return;
    case LinkRoute::refused: refuseLink(url); return;
    }
}

void NavigationHost::refuseLink(const QUrl& url) {
    QMenu* menu = newLinkMenu(hostWidget(), QObject::tr("This link cannot be opened"));
    menu->setObjectName(QStringLiteral("refusedLinkMenu"));
    const QString text = url.toString();
    QObject::connect(menu->addAction(QObject::tr("Copy")), &QAction::triggered, menu,
                     [text] { QApplication::clipboard()->setText(text); });
    // No source view is known here, so the menu opens at the lower left corner of the container.
    popupAt(menu, nullptr, std::nullopt, hostWidget());
}

// A tap on a user or hashtag link with an empty name or tag does nothing.
void NavigationHost::didSelectLink(const status::StatusLink& link) {
    switch (link.kind) {
    case status::StatusLink::Kind::user:
        if (!link.screenName.isEmpty())
            showUser(link.screenName);
        return;
    case status::StatusLink::Kind::hashtag:
        if (!link.tag.isEmpty())
            showSearch(QLatin1Char('#') + link.tag);
        return;
    case status::StatusLink::Kind::web: open(link.url); return;
    }
}

// Each case fills a menu for its kind of link, and the shared tail names it, adds Cancel and pops
// it up. Links lacking needed data return null before a menu is created, so none is left behind.
// The returned menu is already open and deletes itself on closing.
QMenu* NavigationHost::didLongPressLink(const status::StatusLink& link, QWidget* sourceView, const QPoint& point) {
    QMenu* menu = nullptr;
    const model::Account who = account();
    switch (link.kind) {
    case status::StatusLink::Kind::hashtag: {
        if (link.tag.isEmpty())
            return nullptr;
        const QString tag = link.tag;
        menu = newLinkMenu(hostWidget(), QLatin1Char('#') + tag);
        QObject::connect(menu->addAction(QObject::tr("Tweet")), &QAction::triggered, menu,
                         [this, who, tag] { compose(who, {.text = QLatin1Char('#') + tag + QLatin1Char(' ')}); });
        // If the row is gone by the time Share is chosen, this reads null and the point is applied
        // to the container's widget instead.
        QPointer<QWidget> source = sourceView;
        QObject::connect(menu->addAction(QObject::tr("Share")), &QAction::triggered, menu,
                         [this, tag, source, point] { presentShareSheet(QLatin1Char('#') + tag, source, point); });
        QObject::connect(menu->addAction(QObject::tr("Mute")), &QAction::triggered, menu,
                         [who, tag] { settings::MuteActions::muteHashtag(who.id(), tag); });
        break;
    }
    case status::StatusLink::Kind::user: {
        // Both are required because muting needs the id as well as the name, while a plain tap in
        // didSelectLink() manages with the name.
        if (link.screenName.isEmpty() || link.userId.isEmpty())
            return nullptr;
        const QString screenName = link.screenName;
        const QString userId = link.userId;
        menu = newLinkMenu(hostWidget(), QLatin1Char('@') + screenName);
        QObject::connect(menu->addAction(QObject::tr("Tweet")), &QAction::triggered, menu, [this, who, screenName] {
            compose(who, {.text = QLatin1Char('@') + screenName + QLatin1Char(' ')});
        });
        QPointer<QWidget> source = sourceView;
        QObject::connect(menu->addAction(QObject::tr("Share")), &QAction::triggered, menu,
                         [this, screenName, source, point] {
                             const QUrl page = linkWebPage(screenName);
                             if (page.isValid())
                                 presentShareSheet(page, source, point);
                         });
        // Goes through open(), so the link rules and BrowserChoice apply, unlike the entry of the
        // same title in contextMenu().
        QObject::connect(menu->addAction(QObject::tr("View on Twitter")), &QAction::triggered, menu,
                         [this, screenName] { open(linkWebPage(screenName)); });
        QObject::connect(menu->addAction(QObject::tr("Mute")), &QAction::triggered, menu,
                         [who, userId, screenName] { settings::MuteActions::muteUser(who, userId, screenName); });
        break;
    }
    case status::StatusLink::Kind::web: {
        const QUrl url = link.url;
        menu = newLinkMenu(hostWidget(), url.toString());
        QObject::connect(menu->addAction(QObject::tr("Tweet")), &QAction::triggered, menu,
                         [this, who, url] { compose(who, {.text = url.toString()}); });
        QPointer<QWidget> source = sourceView;
        QObject::connect(menu->addAction(QObject::tr("Share")), &QAction::triggered, menu,
                         [this, url, source, point] { presentShareSheet(url, source, point); });
        QObject::connect(menu->addAction(QObject::tr("Add to Bookmarks")), &QAction::triggered, menu,
                         [this, url] { addBookmark(url); });
        break;
    }
    }
    // Every case above either returns or sets the menu. A new kind of link needs its own case, or
    // the pointer would still be null here.
    menu->setObjectName(QStringLiteral("linkActionSheet"));
    menu->addSeparator();
    // Needs no slot: choosing any entry closes the menu.
    menu->addAction(QObject::tr("Cancel"));
    popupAt(menu, sourceView, point, hostWidget());
    return menu;
}

// The existing-bookmark lookup uses the fully encoded form, in which a space is written "%20". An
// address already stored for this account is reported as a success and not added twice; if the
// store does not open, the lookup is skipped.
void NavigationHost::addBookmark(const QUrl& url) {
    const QString address = url.toString(QUrl::FullyEncoded);
    const store::RealmRef realm = store::Realm::openDefault();
    if (realm && model::Bookmark::existsForUrl(*realm, account().id(), address)) {
        model::Announcements::postSuccess(QObject::tr("Bookmarked"));
        return;
    }
    timelines::bookmarks::addLink(account().id(), url);
}

// The entries depend on which alternative the item holds. Each branch copies its value, because
// the effects run after this call has returned and the caller's item may be gone.
QMenu* NavigationHost::presentShareSheet(const ShareItem& item, QWidget* sourceView, std::optional<QPoint> anchor) {
    QMenu* menu = newLinkMenu(hostWidget(), QString());
    menu->setObjectName(QStringLiteral("shareMenu"));
    QWidget* host = hostWidget();
    if (const auto* text = std::get_if<QString>(&item)) {
        const QString shared = *text;
        QObject::connect(menu->addAction(QObject::tr("Copy Text")), &QAction::triggered, menu,
                         [shared] { QApplication::clipboard()->setText(shared); });
        QObject::connect(menu->addAction(QObject::tr("Send by E-mail")), &QAction::triggered, menu,
                         [shared] { linkLauncher().openWithDesktop(mailTo(shared)); });
    } else if (const auto* url = std::get_if<QUrl>(&item)) {
        const QUrl shared = *url;
        QObject::connect(menu->addAction(QObject::tr("Copy Link")), &QAction::triggered, menu,
                         [shared] { QApplication::clipboard()->setText(shared.toString()); });
        // The address is encoded twice on purpose: "%20" becomes "%2520" inside the mail link, and
        // the mail program's single decoding restores "%20".
        QObject::connect(menu->addAction(QObject::tr("Send by E-mail")), &QAction::triggered, menu,
                         [shared] { linkLauncher().openWithDesktop(mailTo(shared.toString(QUrl::FullyEncoded))); });
        // Offered only for addresses that the link rules assign to the browser; others can still
        // be copied or mailed.
        if (routeOf(shared, QString()) == LinkRoute::browser)
            QObject::connect(menu->addAction(QObject::tr("Open in Browser")), &QAction::triggered, menu,
                             [shared] { BrowserChoice::openInBrowser(shared); });
    } else if (const auto* picture = std::get_if<QPixmap>(&item)) {
        const QPixmap shared = *picture;
        QObject::connect(menu->addAction(QObject::tr("Copy Picture")), &QAction::triggered, menu,
                         [shared] { QApplication::clipboard()->setPixmap(shared); });
        // The chooser opens later, from the effect, when the container's widget may no longer
        // exist; the guarded pointer is then null.
        QPointer<QWidget> parent = host;
        QObject::connect(menu->addAction(QObject::tr("Save As…")), &QAction::triggered, menu, [shared, parent] {
            // Saved only where the user chooses, starting in the pictures folder.
            const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                                      .filePath(QStringLiteral("picture.png"));
            const QString path =
                saveFileChooser()(parent, QObject::tr("Save Picture"), start, QStringLiteral("PNG (*.png)"));
            // Naming the format stops Qt from deriving it from the file name, so a name typed
            // without a suffix is still written as PNG.
            if (!path.isEmpty())
                shared.save(path, "PNG");
        });
    }
    popupAt(menu, sourceView, anchor, host);
    return menu;
}

} // namespace nuvra::layout
