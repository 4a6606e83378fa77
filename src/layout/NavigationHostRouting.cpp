// The routes of the navigation host: which screen each request builds, wired to the container and
// pushed, and the presentation defaults.
#include "layout/NavigationHost.h"

#include "layout/PlaceholderScreen.h"
#include "compose_screens/ComposeViewController.h"
#include "messages/ConversationViewController.h"
#include "platform/MainThread.h"
#include "kit/NavigationItem.h"

#include <QDialog>
#include <QVBoxLayout>

namespace nuvra::layout {

namespace {
// The entries shared by the routes that start from a loaded user. Callers may add keys of their
// own, as showFollowers() adds "type"; id 12 and name ann give userId 12 and screenName ann.
QVariantMap userArguments(const model::User& user) {
    return {{QStringLiteral("userId"), user.id()}, {QStringLiteral("screenName"), user.screenName()}};
}
} // namespace

// The common path of the pushed placeholders. The host is passed on as a QObject by a cross-cast,
// which gives null when the concrete host is not one; the screen keeps it in a QPointer, so it
// also reads null once the host is destroyed.
void NavigationHost::pushPlaceholder(const QString& screenName, const QString& title, const QVariantMap& arguments) {
    platform::assertMainThread("NavigationHost");
    auto* screen = new PlaceholderScreen(screenName, title, arguments);
    // The delegate is set before the screen is pushed, never after.
    screen->setDelegateObject(dynamic_cast<QObject*>(this));
    push(screen);
}

// Wraps a screen in a window-modal dialog, whose layout makes the dialog the screen's owner.
// open() returns at once, so the completion runs while the sheet is up, not when it closes.
void NavigationHost::present(QWidget* screen, std::function<void()> completion) {
    QWidget* host = hostWidget();
    auto* sheet = new QDialog(host ? host->window() : nullptr);
    sheet->setObjectName(QStringLiteral("presentedSheet"));
    // No pointer to the dialog is kept here, so closing it has to free it, and the screen inside
    // goes with it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Read once, so a screen needs its title before it is presented.
    const QString title = kit::NavigationItem::of(screen)->title();
    sheet->setWindowTitle(title);
    sheet->setAccessibleName(title);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    // 480 by 560 is the floor in each direction: a hint of 600 by 400 opens at 600 by 560, and a
    // widget without a hint, which reports -1, gets the floor.
    sheet->resize(qMax(480, screen->sizeHint().width()), qMax(560, screen->sizeHint().height()));
    sheet->open();
    if (completion)
        completion();
}

// ---- pushed screens

void NavigationHost::showStatus(const model::Status& status) {
    showStatus(status.id());
}

void NavigationHost::showStatus(const QString& statusId) {
    pushPlaceholder(QStringLiteral("LoadStatusDetailView"), QObject::tr("Tweet"),
                    {{QStringLiteral("statusId"), statusId}});
}

// Sends both id and name, while the overload taking a screen name has no id and so sends no userId
// key.
void NavigationHost::showUser(const model::User& user) {
    QVariantMap arguments = userArguments(user);
    arguments.insert(QStringLiteral("docked"), docked());
    pushPlaceholder(QStringLiteral("LoadUserProfileView"), QLatin1Char('@') + user.screenName(), arguments);
}

void NavigationHost::showUser(const QString& screenName) {
    pushPlaceholder(QStringLiteral("LoadUserProfileView"), QLatin1Char('@') + screenName,
                    {{QStringLiteral("screenName"), screenName}, {QStringLiteral("docked"), docked()}});
}

void NavigationHost::showSearch(const QString& query) {
    pushPlaceholder(QStringLiteral("SearchResultView"), query, {{QStringLiteral("query"), query}});
}

void NavigationHost::showThread(const model::Status& status) {
    pushPlaceholder(QStringLiteral("ThreadViewController"), QObject::tr("Thread"),
                    {{QStringLiteral("statusId"), status.id()}});
}

// Builds a real screen and so bypasses pushPlaceholder(), which is why the thread check is
// repeated here and the delegate is again set before the push.
void NavigationHost::showConversation(const model::User& user) {
    platform::assertMainThread("NavigationHost");
    auto* screen = new messages::ConversationViewController(account(), user);
    screen->setDelegate(this);
    push(screen);
}

void NavigationHost::sendMessage(const model::User& user) {
    showConversation(user);
}

// UserListView serves four routes, told apart by "type". The key naming the subject differs too:
// listId for members, statusId for retweeters, userId for followers and following.
void NavigationHost::showMembers(const model::TwitterList& list) {
    pushPlaceholder(QStringLiteral("UserListView"), QObject::tr("Members"),
                    {{QStringLiteral("type"), QStringLiteral("members")}, {QStringLiteral("listId"), list.id()}});
}

void NavigationHost::showRetweeters(const model::Status& status) {
    pushPlaceholder(
        QStringLiteral("UserListView"), QObject::tr("Retweeted by"),
        {{QStringLiteral("type"), QStringLiteral("retweeters")}, {QStringLiteral("statusId"), status.id()}});
}

void NavigationHost::showFollowers(const model::User& user) {
    QVariantMap arguments = userArguments(user);
    arguments.insert(QStringLiteral("type"), QStringLiteral("followers"));
    pushPlaceholder(QStringLiteral("UserListView"), QObject::tr("Followers"), arguments);
}

void NavigationHost::showFollowing(const model::User& user) {
    QVariantMap arguments = userArguments(user);
    arguments.insert(QStringLiteral("type"), QStringLiteral("following"));
    pushPlaceholder(QStringLiteral("UserListView"), QObject::tr("Following"), arguments);
}

void NavigationHost::showTweets(const model::User& user) {
    pushPlaceholder(QStringLiteral("UserTweetsView"), QObject::tr("Tweets"), userArguments(user));
}

// Shares UserTimelineView with showLikes(); "kind" is what tells the two apart.
void NavigationHost::showMentions(const model::User& user) {
    QVariantMap arguments = userArguments(user);
    arguments.insert(QStringLiteral("kind"), QStringLiteral("mentions"));
    arguments.insert(QStringLiteral("emptyText"), QObject::tr("No tweets"));
    pushPlaceholder(QStringLiteral("UserTimelineView"), QObject::tr("Mentions"), arguments);
}

void NavigationHost::showLikes(const model::User& user) {
    QVariantMap arguments = userArguments(user);
    arguments.insert(QStringLiteral("kind"), QStringLiteral("likes"));
    arguments.insert(QStringLiteral("emptyText"), QObject::tr("No tweets"));
    pushPlaceholder(QStringLiteral("UserTimelineView"), QObject::tr("Likes"), arguments);
}

// ---- other routes

void NavigationHost::didSelectConversation(const model::DirectMessageEvent& message) {
    // A message may yield a null user; there is then no conversation to open and the selection
    // does nothing.
    const model::User user = message.user();
    if (!user.isNull())
        showConversation(user);
}

void NavigationHost::reply(const model::Status& status) {
    compose(account(), {.inReplyTo = status});
}

void NavigationHost::quote(const model::Status& status) {
    compose(account(), {.quoting = status});
}

void NavigationHost::mention(const model::User& user) {
    // The trailing space lets typing go on after the name: ann gives "@ann ".
    compose(account(), {.text = QLatin1Char('@') + user.screenName() + QLatin1Char(' ')});
}

void NavigationHost::openWebsite(const model::User& user) {
    open(user.url());
}

// Wraps the bare image URL in a photo entity so that showMedia() takes its gallery branch.
void NavigationHost::showAvatar(const model::User& user) {
    model::MediaEntity entity = model::MediaEntity::make();
    entity.setType(model::MediaEntity::Type::photo);
    entity.setMediaUrl(user.profileImageUrl());
    showMedia(entity);
}

void NavigationHost::showHeader(const model::User& user) {
    // A profile without a header image opens no sheet.
    const std::optional<QString> header = user.profileBackgroundImageUrl();
    if (!header)
        return;
    model::MediaEntity entity = model::MediaEntity::make();
    entity.setType(model::MediaEntity::Type::photo);
    entity.setMediaUrl(*header);
    showMedia(entity);
}

void NavigationHost::editProfile() {
    present(new PlaceholderScreen(QStringLiteral("EditProfileViewController"), QObject::tr("Edit Profile"),
                                  {{QStringLiteral("accountId"), account().id()}}));
}

// ---- presentation defaults

void NavigationHost::compose(const model::Account& account, const app::ComposeContent& content) {
    // The binding goes by position, so these names must follow the declaration order of the fields
    // in ComposeContent.
    const auto& [initialText, inReplyTo, quoting, initialImage] = content;
    // The screen takes plain statuses, so a missing reply or quote target is passed as a
    // default-constructed Status.
    present(new compose_screens::ComposeViewController(account, initialText, inReplyTo.value_or(model::Status()),
                                                       quoting.value_or(model::Status()), initialImage));
}

// Chooses by entity type: videos and animated GIFs go to the video screen, YouTube entries open
// their expanded URL, and the rest go to the gallery. An entity without a type also ends in the
// gallery, since an empty optional is unequal to each type tested.
void NavigationHost::showMedia(const model::MediaEntity& entity, const MediaContext& context) {
    const auto& [status, startTime] = context;
    const std::optional<model::MediaEntity::Type> type = entity.type();
    if (type == model::MediaEntity::Type::video || type == model::MediaEntity::Type::animatedGif) {
        QVariantMap arguments{{QStringLiteral("mediaUrl"), entity.mediaUrl()}};
        // The key is left out when no time was given, so absence stays distinct from a start at 0.
        if (startTime)
            arguments.insert(QStringLiteral("startTime"), *startTime);
        present(new PlaceholderScreen(QStringLiteral("VideoViewController"), QObject::tr("Video"), arguments));
        return;
    }
    if (type == model::MediaEntity::Type::youtube) {
        open(std::optional<QString>(entity.expandedUrl()));
        return;
    }
    QVariantMap arguments{{QStringLiteral("mediaUrl"), entity.mediaUrl()}, {QStringLiteral("position"), 0}};
    if (status)
        arguments.insert(QStringLiteral("statusId"), status->id());
    present(new PlaceholderScreen(QStringLiteral("GalleryViewController"), QObject::tr("Media"), arguments));
}

void NavigationHost::showImages(const QList<model::MediaEntity>& entities, int position) {
    // The size is cast so that the variant holds an int whatever the width of the list's size
    // type.
    present(new PlaceholderScreen(
        QStringLiteral("GalleryViewController"), QObject::tr("Media"),
        {{QStringLiteral("count"), int(entities.size())}, {QStringLiteral("position"), position}}));
}

} // namespace nuvra::layout
