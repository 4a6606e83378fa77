// Context menus with their previews, committed previews, and the status actions.
#include "layout/NavigationHost.h"

#include "api/ApiSettings.h"
#include "layout/BrowserChoice.h"
#include "layout/LinkRules.h"
#include "layout/SaveFileChooser.h"
#include "media/VideoDownloaderViewController.h"
#include "platform/Guarded.h"
#include "model/Blocking.h"
#include "model/Bookmark.h"
#include "model/Announcements.h"
#include "kit/Icons.h"
#include "platform/FileCopy.h"
#include "settings/MuteActions.h"
#include "status/ImagePeekController.h"
#include "status/VideoPeekController.h"
#include "status/WebPagePeekController.h"
#include "store/Realm.h"
#include "timelines/BookmarkStore.h"
#include "users/LoadUserProfileView.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QDir>
#include <QStandardPaths>
#include <QMenu>

namespace nuvra::layout {

namespace {

// The path is appended as it stands, with no separator added, so the configured base has to supply
// any slash itself: a base ending in "/" plus "alice" gives a page path of "/alice". Strict
// parsing turns a malformed result into an invalid QUrl instead of a repaired one, which is what
// the isValid() check in the Share action relies on.
QUrl webPage(const QString& path) {
    return QUrl(api::ApiSettings::current().webBase.toString() + path, QUrl::StrictMode);
}

// The menu owns the action and is also the context object of the connection, so the effect, with
// everything it captured, lives no longer than the menu. Effects run after contextMenu() has
// returned and must therefore capture by value.
QAction* addAction(QMenu* menu, const QString& title, const QString& symbol, std::function<void()> effect,
                   bool destructive = false) {
    QAction* action = menu->addAction(kit::Icons::icon(symbol), title);
    // Kept so that a themed screen can draw the symbol again in its own text colour.
    action->setProperty("symbol", symbol);
    // The property is set only when true. On other actions it is absent, and reading it gives an
    // invalid QVariant, which converts to false.
    if (destructive)
        action->setProperty("destructive", true);
    QObject::connect(action, &QAction::triggered, menu, std::move(effect));
    return action;
}

// Unlike newLinkMenu() in NavigationHostLinks.cpp, this menu is neither popped up nor set to
// delete itself on close. Whoever receives it shows it and disposes of it; otherwise it stays
// until its parent widget is destroyed.
QMenu* newMenu(QWidget* parent, const QString& title) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("contextMenu"));
    menu->setAttribute(Qt::WA_WindowPropagation);
    menu->setTitle(title);
    if (!title.isEmpty())
        menu->addSection(title);
    return menu;
}

// The text of a status, or of the status a retweet carries.
QString shownText(const model::Status& status) {
    return status.shownStatus().displayText();
}

} // namespace

// Builds the menu for whichever kind of item was pressed and returns it without showing it. The
// actions hold a raw pointer to this host, so the menu must not outlive it; parenting to
// hostWidget() ties the menu to the container's own widget.
QMenu* NavigationHost::contextMenu(const status::ContextMenuItem& item) {
    using Item = status::ContextMenuItem;
    // A copy, so that composing and muting act for the account that was current when the menu was
    // built, even if the container's account changes while the menu is open.
    const model::Account who = account();
    QMenu* menu = nullptr;
    if (const auto* image = item.as<Item::ImageEntity>()) {
        menu = newMenu(hostWidget(), QString());
        const std::optional<QPixmap> picture = image->image;
        // The tile can be destroyed while the menu is open. The pointer then reads null, and the
        // share menu opens over hostWidget() instead.
        QPointer<QWidget> tile = image->tile;
        // The picture is optional. Without one this action still opens the composer, only with no
        // image attached, whereas Copy and Share below do nothing.
        addAction(menu, QObject::tr("Tweet"), QStringLiteral("square.and.pencil"), [this, who, picture] {
            compose(who, {.image = picture ? std::optional<QImage>(picture->toImage()) : std::nullopt});
        });
        addAction(menu, QObject::tr("Copy"), QStringLiteral("doc.on.doc"), [picture] {
            if (picture)
                QApplication::clipboard()->setPixmap(*picture);
        });
        addAction(menu, QObject::tr("Share"), QStringLiteral("square.and.arrow.up"), [this, picture, tile] {
            if (picture)
                presentShareSheet(*picture, tile, std::nullopt);
        });
    } else if (const auto* video = item.as<Item::VideoEntity>()) {
        menu = newMenu(hostWidget(), QString());
        const model::MediaEntity entity = video->entity;
        QPointer<QWidget> tile = video->tile;
        addAction(menu, QObject::tr("Share Link"), QStringLiteral("square.and.arrow.up"), [this, entity, tile] {
            // An address without a scheme, such as "site/clip", parses as a valid but relative
            // URL, so both checks are needed before it is shared as a link.
            const QUrl url(entity.expandedUrl(), QUrl::StrictMode);
            if (url.isValid() && !url.isRelative())
                presentShareSheet(url, tile, std::nullopt);
        });
        addAction(menu, QObject::tr("Download"), QStringLiteral("square.and.arrow.down"), [this, entity] {
            auto* sheet = new media::VideoDownloaderViewController(entity);
            // The sheet is the window's and may outlive the column.
            sheet->completionHandler = platform::guarded(hostWidget(), [this](const std::optional<QString>& file) {
                // No file means there is nothing to export, and the callback ends silently.
                if (file)
                    exportFile(*file);
            });
            sheet->presentOver(hostWidget());
        });
    } else if (const auto* user = item.as<Item::User>()) {
        // The pressed user is either a full model or just a name and an id. Both are reduced to
        // the same two strings, so the actions below need not know which it was. The else branch
        // assumes exactly these two alternatives: with a third one std::get would throw.
        QString screenName;
        QString userId;
        if (const auto* stored = std::get_if<model::User>(&user->userType)) {
            screenName = stored->screenName();
            userId = stored->id();
        } else {
            const auto& named = std::get<status::ContextMenuScreenName>(user->userType);
            screenName = named.screenName;
            userId = named.id;
        }
        menu = newMenu(hostWidget(), QLatin1Char('@') + screenName);
        QPointer<QWidget> source = user->source;
        const QPoint at = user->locationInSource;
        // The trailing space keeps what is typed next apart from the name: "alice" gives "@alice
        // ".
        addAction(menu, QObject::tr("Tweet"), QStringLiteral("square.and.pencil"), [this, who, screenName] {
            compose(who, {.text = QLatin1Char('@') + screenName + QLatin1Char(' ')});
        });
        addAction(menu, QObject::tr("Share"), QStringLiteral("square.and.arrow.up"), [this, screenName, source, at] {
            const QUrl page = webPage(screenName);
            if (page.isValid())
                presentShareSheet(page, source, at);
        });
        // This goes straight to the desktop launcher and not through open(), so neither the link
        // routing nor BrowserChoice has a say in where the page appears.
        addAction(menu, QObject::tr("View on Twitter"), QStringLiteral("safari"),
                  [screenName] { linkLauncher().openWithDesktop(webPage(screenName)); });
        addAction(
            menu, QObject::tr("Mute"), QStringLiteral("speaker.slash"),
            [who, userId, screenName] { settings::MuteActions::muteUser(who, userId, screenName); }, true);
        // The effect calls blockUser(), which reads account() at the moment of the click, while
        // Mute above uses the copy taken when the menu was built.
        addAction(
            menu, QObject::tr("Block"), QStringLiteral("xmark.octagon"),
            [this, userId, screenName] { blockUser(userId, screenName); }, true);
    } else if (const auto* pressed = item.as<Item::Status>()) {
        menu = newMenu(hostWidget(), QString());
        const model::Status status = pressed->status;
        QPointer<QWidget> source = pressed->source;
        addAction(menu, QObject::tr("Tweet"), QStringLiteral("square.and.pencil"),
                  [this, who, status] { compose(who, {.text = status.webLink()}); });
        addAction(menu, QObject::tr("Reply"), QStringLiteral("arrowshape.turn.up.left"),
                  [this, who, status] { compose(who, {.inReplyTo = status}); });
        addAction(menu, QObject::tr("Show Thread"), QStringLiteral("list.bullet.indent"),
                  [this, status] { showThread(status); });
        addAction(menu, QObject::tr("Translate"), QStringLiteral("arrow.right.arrow.left"),
                  [this, status] { translate(status); });
        addAction(menu, QObject::tr("Share Tweet Link"), QStringLiteral("square.and.arrow.up"), [this, status, source] {
            const QUrl link(status.webLink(), QUrl::StrictMode);
            if (link.isValid() && !link.isRelative())
                presentShareSheet(link, source, std::nullopt);
        });
        // For a retweet the text is that of the status it carries. Passing a QString selects the
        // text form of the share menu, with "Copy Text" and no browser entry.
        addAction(menu, QObject::tr("Share Tweet Text"), QStringLiteral("doc.plaintext"),
                  [this, status, source] { presentShareSheet(shownText(status), source, std::nullopt); });
        addAction(menu, QObject::tr("View on Twitter"), QStringLiteral("safari"), [status] {
            const QUrl link(status.webLink(), QUrl::StrictMode);
            if (link.isValid() && !link.isRelative())
                linkLauncher().openWithDesktop(link);
        });
    } else if (const auto* hashtag = item.as<Item::Hashtag>()) {
        // The tag is held without its "#", which is added wherever it is shown or composed: "qt"
        // becomes "#qt". Muting receives the bare tag.
        const QString tag = hashtag->tag;
        menu = newMenu(hostWidget(), QLatin1Char('#') + tag);
        QPointer<QWidget> source = hashtag->source;
        const QPoint at = hashtag->locationInSource;
        addAction(menu, QObject::tr("Tweet"), QStringLiteral("square.and.pencil"),
                  [this, who, tag] { compose(who, {.text = QLatin1Char('#') + tag + QLatin1Char(' ')}); });
        addAction(menu, QObject::tr("Share"), QStringLiteral("square.and.arrow.up"),
                  [this, tag, source, at] { presentShareSheet(QLatin1Char('#') + tag, source, at); });
        addAction(
            menu, QObject::tr("Mute"), QStringLiteral("speaker.slash"),
            [who, tag] { settings::MuteActions::muteHashtag(who.id(), tag); }, true);
    } else if (const auto* link = item.as<Item::Url>()) {
        const QUrl url = link->url;
        menu = newMenu(hostWidget(), QString());
        QPointer<QWidget> source = link->source;
        const QPoint at = link->locationInSource;
        addAction(menu, QObject::tr("Tweet"), QStringLiteral("square.and.pencil"),
                  [this, who, url] { compose(who, {.text = url.toString()}); });
        addAction(menu, QObject::tr("Copy"), QStringLiteral("doc.on.doc"),
                  [url] { QApplication::clipboard()->setText(url.toString()); });
        addAction(menu, QObject::tr("Share"), QStringLiteral("square.and.arrow.up"),
                  [this, url, source, at] { presentShareSheet(url, source, at); });
        addAction(menu, QObject::tr("Add to Bookmarks"), QStringLiteral("bookmark"), [this, url] { addBookmark(url); });
        // Only web addresses go to the desktop; another scheme is offered for copying instead.
        addAction(menu, QObject::tr("Open in Browser"), QStringLiteral("safari"), [this, url] {
            if (routeOf(url, QString()) == LinkRoute::browser)
                linkLauncher().openWithDesktop(url);
            else
                refuseLink(url);
        });
    }
    // Still null when the item matched none of the kinds above, so callers must check before
    // showing the menu.
    return menu;
}

// Builds the screen to preview for the item, or null for an unknown kind. Nothing is pushed or
// presented here: the caller owns the new widget until it hands it to commitPreview() or discards
// it.
QWidget* NavigationHost::previewController(const status::ContextMenuItem& item) {
    using Item = status::ContextMenuItem;
    if (const auto* image = item.as<Item::ImageEntity>())
        return new status::ImagePeekController(image->index, image->entities);
    if (const auto* video = item.as<Item::VideoEntity>())
        return new status::VideoPeekController(video->entity);
    // A stored user is passed on whole; otherwise the profile view starts from the screen name
    // alone.
    if (const auto* user = item.as<Item::User>()) {
        if (const auto* stored = std::get_if<model::User>(&user->userType))
            return userScreen(new users::LoadUserProfileView(*stored, account(), docked()));
        const auto& named = std::get<status::ContextMenuScreenName>(user->userType);
        return userScreen(new users::LoadUserProfileView(named.screenName, account(), docked()));
    }
    if (const auto* pressed = item.as<Item::Status>())
        return statusScreen(pressed->status.id());
    // The "#" also guarantees that the query is never made of blanks only, the one case in which
    // searchResultScreen() gives no screen.
    if (const auto* hashtag = item.as<Item::Hashtag>())
        return searchResultScreen(QLatin1Char('#') + hashtag->tag);
    if (const auto* link = item.as<Item::Url>())
        return new status::WebPagePeekController(link->url);
    return nullptr;
}

// Takes over a widget made by previewController(). The three peek controllers are only previews:
// their state is read, the real viewer or browser is opened from it, and the peek is deleted.
// Every other preview is already the full screen and is shown as it is, passing to the container.
// A null preview would fail all three casts and reach showScreen(), so it must not be passed.
void NavigationHost::commitPreview(QWidget* preview) {
    if (auto* image = dynamic_cast<status::ImagePeekController*>(preview)) {
        showImages(image->entities(), image->index());
        // Deferred deletion lets the current event finish first, in case the commit was started
        // from within the preview itself.
        image->deleteLater();
        return;
    }
    if (auto* video = dynamic_cast<status::VideoPeekController*>(preview)) {
        // The player goes on from where the preview was.
        showMedia(video->entity(), {.startTimeMs = video->currentTimeMs()});
        video->deleteLater();
        return;
    }
    if (auto* page = qobject_cast<status::WebPagePeekController*>(preview)) {
        // The link opener sends only web addresses to the browser and refuses the rest.
        open(page->url());
        page->deleteLater();
        return;
    }
    showScreen(preview);
}

// Runs a status action chosen on a row. Only share uses sourceView, as the place to open its menu.
// There is no default case, so a new enumerator would do nothing until it is given a case here;
// compilers can warn about the gap.
void NavigationHost::perform(settings::StatusAction action, const model::Status& status, QWidget* sourceView) {
    switch (action) {
    case settings::StatusAction::reply: compose(account(), {.inReplyTo = status}); return;
    case settings::StatusAction::quote: compose(account(), {.quoting = status}); return;
    case settings::StatusAction::bookmark: addBookmark(status); return;
    case settings::StatusAction::viewOnTwitter: {
        const QUrl link(status.webLink(), QUrl::StrictMode);
        if (link.isValid() && !link.isRelative())
            linkLauncher().openWithDesktop(link);
        return;
    }
    case settings::StatusAction::showThread: showThread(status); return;
    case settings::StatusAction::share: {
        const QUrl link(status.webLink(), QUrl::StrictMode);
        if (link.isValid() && !link.isRelative())
            presentShareSheet(link, sourceView, std::nullopt);
        return;
    }
    // These two are accepted without any effect in this host.
    case settings::StatusAction::like:
    case settings::StatusAction::retweet: return;
    }
}

// Translates what the reader sees, so for a retweet the text of the carried status. When no link
// can be made for the text nothing happens; otherwise open() routes the page like any other
// address.
void NavigationHost::translate(const model::Status& status) {
    if (const std::optional<QUrl> page = translationLink(shownText(status)))
        open(*page);
}

void NavigationHost::addBookmark(const model::Status& status) {
    const store::RealmRef realm = store::Realm::openDefault();
    // A status that is already bookmarked gets the success message without being added again. If
    // the store cannot be opened the check is skipped and the add is attempted anyway.
    if (realm && model::Bookmark::existsForStatus(*realm, account().id(), status.id())) {
        model::Announcements::postSuccess(QObject::tr("Bookmarked"));
        return;
    }
    timelines::bookmarks::addStatus(account().id(), status);
}

void NavigationHost::blockUser(const QString& userId, const QString& screenName) {
    model::Blocking::block(userId, screenName, account());
}

// Offers the file's own name in the videos folder: for "/tmp/clip.mp4" the chooser starts at
// "clip.mp4" there. An empty answer means no target was chosen and ends the export. Only a failed
// copy is announced.
void NavigationHost::exportFile(const QString& path) {
    QPointer<QWidget> host = hostWidget();
    // Saved only where the user chooses, starting in the videos folder.
    const QString start =
        QDir(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)).filePath(QFileInfo(path).fileName());
    const QString target = saveFileChooser()(host, QObject::tr("Export"), start, QString());
    if (target.isEmpty())
        return;
    // The chooser has asked before a file is replaced.
    if (const std::optional<QString> failure = platform::copyReplacing(path, target))
        model::Announcements::postError(QObject::tr("Could not export the video: %1").arg(*failure));
}

} // namespace nuvra::layout
