// The routes of the navigation host: which screen each request builds, wired to the container and
// pushed, and the presentation defaults.
#include "layout/NavigationHost.h"

#include "detail/LoadStatusDetailView.h"
#include "detail/ThreadViewController.h"
#include "compose_screens/ComposeViewController.h"
#include "media/GalleryViewController.h"
#include "media/VideoViewController.h"
#include "messages/ConversationViewController.h"
#include "platform/Guarded.h"
#include "platform/MainThread.h"
#include "kit/NavigationItem.h"
#include "users/EditListViewController.h"
#include "users/EditProfileViewController.h"
#include "users/LoadUserProfileView.h"
#include "users/UserListView.h"
#include "users/UserTimelineView.h"
#include "users/UserTweetsView.h"
#include "timeline_screens/SearchResultView.h"

#include <QDialog>
#include <QVBoxLayout>

namespace nuvra::layout {

namespace {
// Pictures and videos fill the window they are opened from, on black, until closed.
void presentFullScreen(QWidget* host, QWidget* screen) {
    // Without a host there is no parent window, and the sheet falls back to a size of 1024 by 760
    // at the origin.
    QWidget* window = host ? host->window() : nullptr;
    auto* sheet = new QDialog(window, Qt::FramelessWindowHint);
    sheet->setObjectName(QStringLiteral("presentedSheet"));
    // Closing the sheet deletes it, and the screen with it, since the layout makes the screen a
    // child of the sheet. Nobody may keep a plain pointer to the screen beyond that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(screen->windowTitle());
    sheet->setAccessibleName(screen->windowTitle());
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    sheet->setGeometry(window ? window->geometry() : QRect(0, 0, 1024, 760));
    sheet->open();
    // Given after opening, so that key presses go to the screen from the start.
    screen->setFocus();
}
} // namespace

// Wraps the screen in a window-modal dialog that owns it and is deleted on closing. Unlike the
// full-screen variant it takes its title from the screen's navigation item, which is read once
// here, so the item needs its title before this call.
void NavigationHost::present(QWidget* screen, std::function<void()> completion) {
    QWidget* host = hostWidget();
    auto* sheet = new QDialog(host ? host->window() : nullptr);
    sheet->setObjectName(QStringLiteral("presentedSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    const QString title = kit::NavigationItem::of(screen)->title();
    sheet->setWindowTitle(title);
    sheet->setAccessibleName(title);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    // The size hint counts only above the minimum of 480 by 560: a hint of 300 by 700 gives 480 by
    // 700. A widget without a hint reports -1 and gets the minimum.
    sheet->resize(qMax(480, screen->sizeHint().width()), qMax(560, screen->sizeHint().height()));
    // open() returns at once instead of waiting for the dialog to close, so completion runs when
    // the sheet has been opened, not when the user is done with it.
    sheet->open();
    if (completion)
        completion();
}

// ---- pushed screens

void NavigationHost::showStatus(const model::Status& status) {
    // Passes on the id alone, so a status at hand and one known just by its id take the same path.
    showStatus(status.id());
}

void NavigationHost::showStatus(const QString& statusId) {
    push(statusScreen(statusId));
}

// Builds and wires the screen without pushing it, which leaves the placing to the caller;
// showStatus() is the one that pushes.
QWidget* NavigationHost::statusScreen(const QString& statusId) {
    auto* screen = new detail::LoadStatusDetailView(statusId, account());
    screen->setRoutes(this);
    screen->setScreenRoutes(this);
    return screen;
}

// Shared wiring for both showUser() overloads, which differ in whether they start from a loaded
// user or a screen name. It returns the same screen, ready for push().
QWidget* NavigationHost::userScreen(users::LoadUserProfileView* screen) {
    screen->setRoutes(this);
    screen->setScreenRoutes(this);
    return screen;
}

void NavigationHost::showUser(const model::User& user) {
    push(userScreen(new users::LoadUserProfileView(user, account(), docked())));
}

void NavigationHost::showUser(const QString& screenName) {
    push(userScreen(new users::LoadUserProfileView(screenName, account(), docked())));
}

// Returns null when there is nothing to search for, and callers must check for that as
// showSearch() does. "  cats " searches for "cats".
QWidget* NavigationHost::searchResultScreen(const QString& query) {
    // The query goes out as typed, without the blanks around it; one of blanks only searches nothing.
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return nullptr;
    auto* screen = new timeline_screens::SearchResultView(account(), trimmed);
    screen->setRoutes(this);
    screen->setScreenRoutes(this);
    screen->setDelegate(this);
    return screen;
}

// Uses the account passed in, not account() as the other screens here do, and returns the view
// unpushed.
QWidget* NavigationHost::peopleView(const model::Account& account, const QString& query) {
    auto* view = new users::UserListView(account, users::UserListType::search(query));
    view->setRoutes(this);
    return view;
}

void NavigationHost::showSearch(const QString& query) {
    platform::assertMainThread("NavigationHost");
    if (QWidget* screen = searchResultScreen(query))
        push(screen);
}

void NavigationHost::showThread(const model::Status& status) {
    auto* screen = new detail::ThreadViewController(account(), status);
    screen->setRoutes(this);
    push(screen);
}

void NavigationHost::showConversation(const model::User& user) {
    platform::assertMainThread("NavigationHost");
    auto* screen = new messages::ConversationViewController(account(), user);
    screen->setRoutes(this);
    push(screen);
}

// Opens the conversation with the user; nothing is sent from here.
void NavigationHost::sendMessage(const model::User& user) {
    showConversation(user);
}

// Common path of the members, retweeters, followers and following routes, which differ in nothing
// but the list type they pass.
void NavigationHost::pushUserList(const users::UserListType& type) {
    auto* screen = new users::UserListView(account(), type);
    screen->setRoutes(this);
    push(screen);
}

void NavigationHost::showMembers(const model::TwitterList& list) {
    pushUserList(users::UserListType::members(list));
}

void NavigationHost::showRetweeters(const model::Status& status) {
    pushUserList(users::UserListType::retweeters(status));
}

void NavigationHost::showFollowers(const model::User& user) {
    pushUserList(users::UserListType::followers(user));
}

void NavigationHost::showFollowing(const model::User& user) {
    pushUserList(users::UserListType::following(user));
}

void NavigationHost::showTweets(const model::User& user) {
    auto* screen = new users::UserTweetsView(account(), user);
    screen->setRoutes(this);
    push(screen);
}

// Shares its screen class with showLikes(), and the kind picks the content. showTweets() has a
// class of its own.
void NavigationHost::showMentions(const model::User& user) {
    auto* screen =
        new users::UserTimelineView(account(), user, users::UserTimelineView::Kind::mentions, QObject::tr("No tweets"));
    screen->setRoutes(this);
    push(screen);
}

void NavigationHost::showLikes(const model::User& user) {
    auto* screen =
        new users::UserTimelineView(account(), user, users::UserTimelineView::Kind::likes, QObject::tr("No tweets"));
    screen->setRoutes(this);
    push(screen);
}

// ---- other routes

void NavigationHost::didSelectConversation(const model::DirectMessageEvent& message) {
    // The message may have no user, and then the tap does nothing.
    const model::User user = message.user();
    if (!user.isNull())
        showConversation(user);
}

// The fields not named here keep their defaults, and compose() turns a missing status into a null
// one.
void NavigationHost::reply(const model::Status& status) {
    compose(account(), {.inReplyTo = status});
}

void NavigationHost::quote(const model::Status& status) {
    compose(account(), {.quoting = status});
}

void NavigationHost::mention(const model::User& user) {
    // For the screen name "ann" the text is "@ann ", with a space at the end so that typing
    // continues after the name.
    compose(account(), {.text = QLatin1Char('@') + user.screenName() + QLatin1Char(' ')});
}

void NavigationHost::openWebsite(const model::User& user) {
    open(user.url());
}

// A profile picture belongs to no media entity of a tweet, so one is made up with the photo type
// and the picture's address. That type sends it through showMedia() to the gallery as a single
// picture.
void NavigationHost::showAvatar(const model::User& user) {
    model::MediaEntity entity = model::MediaEntity::make();
    entity.setType(model::MediaEntity::Type::photo);
    entity.setMediaUrl(user.profileImageUrl());
    showMedia(entity);
}

void NavigationHost::showHeader(const model::User& user) {
    const std::optional<QString> header = user.profileBackgroundImageUrl();
    // A user without a header picture opens nothing, rather than an empty gallery.
    if (!header)
        return;
    model::MediaEntity entity = model::MediaEntity::make();
    entity.setType(model::MediaEntity::Type::photo);
    entity.setMediaUrl(*header);
    showMedia(entity);
}

void NavigationHost::editList(const model::TwitterList& list) {
    present(new users::EditListViewController(account(), list));
}

void NavigationHost::editProfile() {
    present(new users::EditProfileViewController(account()));
}

// ---- presentation defaults

void NavigationHost::compose(const model::Account& account, const app::ComposeContent& content) {
    // The binding goes by position, not by name: reordering the fields of ComposeContent would
    // swap values here, and adding one stops this line from compiling.
    const auto& [initialText, inReplyTo, quoting, initialImage] = content;
    present(new compose_screens::ComposeViewController(account, initialText, inReplyTo.value_or(model::Status()),
                                                       quoting.value_or(model::Status()), initialImage));
}

// Picks the presentation by type: videos and animated GIFs get the player, YouTube entries are
// opened by their link, and the rest, including an entity without a type, goes to the gallery.
void NavigationHost::showMedia(const model::MediaEntity& entity, const MediaContext& context) {
    const auto& [status, startTime] = context;
    const std::optional<model::MediaEntity::Type> type = entity.type();
    // An empty optional equals none of the values, so a missing type falls through both tests
    // without a separate check.
    if (type == model::MediaEntity::Type::video || type == model::MediaEntity::Type::animatedGif) {
        auto* player = new media::VideoViewController(entity, startTime);
        // Both sharing callbacks are set before the player is presented, so they are in place by
        // the time the user can reach it.
        player->shareLink = platform::guarded(
            hostWidget(), [this](const QUrl& link, QWidget* anchor) { presentShareSheet(link, anchor, std::nullopt); });
        player->shareFile = platform::guarded(hostWidget(), [this](const QString& file) { exportFile(file); });
        presentFullScreen(hostWidget(), player);
        return;
    }
    if (type == model::MediaEntity::Type::youtube) {
        open(std::optional<QString>(entity.expandedUrl()));
        return;
    }
    // The status goes along with the picture, whereas showImages() passes none for its items.
    presentGallery({{entity, status}}, 0);
}

// Keeps the order and number of the entities, so position means the same picture in both lists.
void NavigationHost::showImages(const QList<model::MediaEntity>& entities, int position) {
    QList<media::GalleryItem> items;
    for (const model::MediaEntity& entity : entities)
        items.append({entity, std::nullopt});
    presentGallery(items, position);
}

void NavigationHost::presentGallery(const QList<media::GalleryItem>& items, int position) {
    // Without this an empty list would cover the window with a black sheet that shows nothing.
    if (items.isEmpty())
        return;
    auto* gallery = new media::GalleryViewController(items, position);
    // The gallery can be gone by the time the callback runs, because its sheet deletes itself on
    // closing. The guarded pointer then reads null, and the status is still shown.
    QPointer<media::GalleryViewController> shown = gallery;
    // The gallery is closed first and the status pushed after it, because the sheet is modal over
    // the window in which the pushed screen appears.
    gallery->didSelectStatus = platform::guarded(hostWidget(), [this, shown](const model::Status& status) {
        if (shown)
            shown->close();
        showStatus(status);
    });
    gallery->share = platform::guarded(hostWidget(), [this](const QPixmap& picture, QWidget* anchor) {
        presentShareSheet(picture, anchor, std::nullopt);
    });
    presentFullScreen(hostWidget(), gallery);
}

} // namespace nuvra::layout
