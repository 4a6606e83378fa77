#pragma once

#include "app/ComposeContent.h"
#include "media/GalleryViewController.h"
#include "model/Account.h"
#include "model/DirectMessageEvent.h"
#include "model/MediaEntity.h"
#include "model/Status.h"
#include "model/TwitterList.h"
#include "model/User.h"
#include "status/ContextMenuItem.h"
#include "status/RowRoutes.h"
#include "status/ScreenRoutes.h"
#include "settings/StatusAction.h"
#include "status/StatusLink.h"
#include "timeline_screens/SearchResultViewDelegate.h"
#include "timeline_screens/TwitterListViewDelegate.h"
#include "users/UserListType.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

class QMenu;
class QWidget;

namespace nuvra::users {
class LoadUserProfileView;
}

namespace nuvra::layout {

// Where a medium is shown from: its status, and for a video the milliseconds to start at.
struct MediaContext {
    std::optional<model::Status> status;
    std::optional<qint64> startTimeMs;
};

// What a share menu offers: a text, an address or a picture.
using ShareItem = std::variant<QString, QUrl, QPixmap>;

// The one routing protocol of the column containers. What a row of any screen asks (RowRoutes) and
// what a screen asks that belongs to no one screen (ScreenRoutes) are answered here, once; the few
// requests that are one screen's own come through that screen's delegate interface. The shared
// operations below build the next screen, make the container its routes and delegate, and push it
// onto the container's own stack (or present it over the container). A container supplies only the
// requirements: its account and docked flag, push, show, present, its menu, and where it wants the
// composer and large media (the defaults present them over the container). How a new screen plugs
// in: the README's "Screens" section.
//
// Its body: presenting and the screens each route builds in NavigationHost.cpp, the context menus,
// their previews and the status actions in NavigationHostContextMenus.cpp, the links and the share
// menu in NavigationHostLinks.cpp.
//
// Main thread only.
class NavigationHost : public status::RowRoutes,
                       public status::ScreenRoutes,
                       public timeline_screens::TwitterListViewDelegate,
                       public timeline_screens::SearchResultViewDelegate {
public:
    ~NavigationHost() override = default;

    // ---- requirements
    virtual const model::Account& account() const = 0;
    virtual bool docked() const = 0;
    // The container's own widget: menus and presented screens are shown over it.
    virtual QWidget* hostWidget() = 0;
    // Onto the container's stack, animated. The container takes the screen.
    virtual void push(QWidget* screen) = 0;
    // The platform's show: inside a stack it pushes. (Named apart from QWidget::show.)
    virtual void showScreen(QWidget* screen) { push(screen); }
    // Modal over the container (window-modal), then the completion. The container takes the screen.
    virtual void present(QWidget* screen, std::function<void()> completion = {});
    void showMenu() override = 0;
    virtual void compose(const model::Account& account, const app::ComposeContent& content = {});
    virtual void showMedia(const model::MediaEntity& entity, const MediaContext& context = {});
    virtual void showImages(const QList<model::MediaEntity>& entities, int position);
    // The picture pager over the container; a click on a picture's status opens the status here.
    void presentGallery(const QList<media::GalleryItem>& items, int position);

    // ---- routing: screens pushed onto the container's stack (the status::ScreenRoutes among them)
    void showStatus(const model::Status& status);
    void showStatus(const QString& statusId);
    void showUser(const model::User& user) override;
    void showUser(const QString& screenName);
    void showSearch(const QString& query) override;
    void showThread(const model::Status& status);
    void showConversation(const model::User& user) override;
    void sendMessage(const model::User& user) override;
    void showRetweeters(const model::Status& status) override;
    void showFollowers(const model::User& user) override;
    void showFollowing(const model::User& user) override;
    void showTweets(const model::User& user) override;
    void showMentions(const model::User& user) override;
    void showLikes(const model::User& user) override;
    // ---- other routes
    void didSelectConversation(const model::DirectMessageEvent& message) override;
    void reply(const model::Status& status);
    void quote(const model::Status& status);
    void mention(const model::User& user) override;
    void openWebsite(const model::User& user) override;
    void showAvatar(const model::User& user) override;
    void showHeader(const model::User& user) override;
    void editProfile() override;
    void shareText(const QString& text, QWidget* source) override { presentShareSheet(text, source, std::nullopt); }

    // ---- links and the browser
    void open(const std::optional<QString>& urlString);
    // A status link of the service's site opens the status here; http and https go to the
    // browser of the "webBrowser" setting; any other scheme is refused (the user may copy it).
    void open(const QUrl& url);
    void addBookmark(const QUrl& url);
    // The share menu for the item, at the anchor in sourceView (its bottom-left corner when none).
    QMenu* presentShareSheet(const ShareItem& item, QWidget* sourceView, std::optional<QPoint> anchor);

    // ---- status actions
    void translate(const model::Status& status) override;
    void addBookmark(const model::Status& status);
    void blockUser(const QString& userId, const QString& screenName);
    void exportFile(const QString& path);

    // ---- status::RowRoutes: what the rows of every screen ask
    void didSelectStatus(const model::Status& status) override { showStatus(status); }
    void didSelectUser(const model::User& user) override { showUser(user); }
    // Nothing visible: the row's in-reply-to line opens no screen in a column.
    void didSelectConversationOf(const model::Status&) override {}
    void didSelectLink(const status::StatusLink& link) override;
    QMenu* didLongPressLink(const status::StatusLink& link, QWidget* sourceView, const QPoint& point) override;
    void didSelectMedia(const model::MediaEntity& entity, const std::optional<model::Status>& status) override {
        showMedia(entity, {.status = status});
    }
    void didSelectImage(int index, const QList<model::MediaEntity>& entities) override { showImages(entities, index); }
    void perform(settings::StatusAction action, const model::Status& status, QWidget* sourceView) override;
    QMenu* contextMenu(const status::ContextMenuItem& item) override;
    QWidget* previewController(const status::ContextMenuItem& item) override;
    void commitPreview(QWidget* preview) override;

    // ---- the screens' own requests: a list's members and edit form, the results' people list
    void showMembers(const model::TwitterList& list) override;
    void editList(const model::TwitterList& list) override;
    QWidget* peopleView(const model::Account& account, const QString& query) override;

protected:
    // Offers to copy an address that is not opened (a scheme other than http and https).
    virtual void refuseLink(const QUrl& url);

private:
    // The status detail screen for the id, wired to this host and not yet shown.
    QWidget* statusScreen(const QString& statusId);
    void pushUserList(const users::UserListType& type);
    // The results of the query wired to this host; none for a query of blanks only.
    QWidget* searchResultScreen(const QString& query);
    // The profile screen wired to this host and not yet shown.
    QWidget* userScreen(users::LoadUserProfileView* screen);
};

} // namespace nuvra::layout
