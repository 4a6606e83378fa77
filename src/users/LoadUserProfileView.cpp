/*
 * Resolves a user to a profile screen and keeps the navigation bar in step with it. The
 * constructors try what is at hand, a given user or one stored under the screen name, while load()
 * asks the service. Both ways meet in embedProfile, which creates the child view once and leaves
 * it in place afterwards. The bar's buttons depend on whose profile it is and where the view sits,
 * so setupNavigationItems builds them anew after a look-up and on the first show.
 */
#include "users/LoadUserProfileView.h"

#include "api/TwitterClient.h"
#include "kit/PaletteIcon.h"
#include "kit/NavigationItem.h"
#include "kit/NavigationStack.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "status/AvatarView.h"
#include "store/Realm.h"
#include "timelines/TimelineAccount.h"
#include "timelines/UserPageController.h"
#include "platform/Guarded.h"

namespace nuvra::users {

// The common part of both public constructors. It does not look in the store, since the screen
// name or the user is set only after it returns.
LoadUserProfileView::LoadUserProfileView(const model::Account& account, bool docked, QWidget* parent)
    : kit::LoadingContainer(parent), account_(account), docked_(docked) {
    platform::assertMainThread("LoadUserProfileView");
    setObjectName(QStringLiteral("LoadUserProfileView"));
    kit::NavigationItem::of(this)->setBackTitle(QString());
    registerForThemeChanges();
}

LoadUserProfileView::LoadUserProfileView(const QString& screenName, const model::Account& account, bool docked,
                                         QWidget* parent)
    : LoadUserProfileView(account, docked, parent) {
    screenName_ = screenName;
    kit::NavigationItem::of(this)->setTitle(QLatin1Char('@') + screenName);
    setAccessibleName(QLatin1Char('@') + screenName);
    lookInStore();
}

// Sets both the screen name and the user: the user is embedded at once, and the name is what
// load() asks the service for.
LoadUserProfileView::LoadUserProfileView(const model::User& user, const model::Account& account, bool docked,
                                         QWidget* parent)
    : LoadUserProfileView(account, docked, parent) {
    screenName_ = user.screenName();
    user_ = shownCopy(user);
    kit::NavigationItem::of(this)->setTitle(user.name());
    setAccessibleName(user.name());
    lookInStore();
}

// The routes are kept as well as passed on, because they may be set before there is a profile;
// embedProfile then hands the kept ones to the new child.
void LoadUserProfileView::setScreenRoutes(status::ScreenRoutes* routes) {
    screenRoutes_.set(routes);
    if (childView_)
        childView_->setScreenRoutes(routes);
}

void LoadUserProfileView::setRoutes(status::RowRoutes* routes) {
    routes_.set(routes);
    if (childView_)
        childView_->setRoutes(routes);
}

// Before a user is known only the names can be compared, and case does not count: "Bird" asked for
// by the account "bird" is its own profile.
bool LoadUserProfileView::isOwnProfile() const {
    if (user_)
        return UserProfileView::isOwnProfile(*user_, account_);
    return screenName_.compare(account_.screenName(), Qt::CaseInsensitive) == 0;
}

// A given user wins over the store. When neither has one, no profile is embedded here and the bar
// is set up from the screen name alone.
void LoadUserProfileView::lookInStore() {
    if (user_) {
        embedProfile(*user_);
    } else if (const store::RealmRef realm = store::Realm::openDefault()) {
        if (const model::User stored = model::User::findByScreenName(*realm, screenName_); !stored.isNull())
            embedProfile(stored);
    }
    setupNavigationItems();
}

void LoadUserProfileView::showEvent(QShowEvent* event) {
    // The root of a column gets the account avatar once the stack it sits in is known.
    if (!placed_) {
        // Done only on the first show: the bar built in the constructor could not yet tell whether
        // this view is the first screen of a stack.
        placed_ = true;
        setupNavigationItems();
    }
    kit::LoadingContainer::showEvent(event);
}

// Without a screen name there is nothing to ask for, so the cover is taken away and no request is
// sent.
void LoadUserProfileView::load() {
    if (screenName_.isEmpty()) {
        cover()->hide();
        return;
    }
    timelines::TimelineAccount::of(account_).clientOrUnavailable()->fetchUserByScreenName(
        screenName_, std::nullopt,
        platform::guarded(this,
                          [this](const api::JSON& json, const api::HTTPResponse&) {
                              // If a profile is already embedded, embedProfile changes nothing,
                              // but the buttons are still rebuilt.
                              if (const std::optional<model::User> user = model::User::fromJson(json)) {
                                  embedProfile(*user);
                                  setupNavigationItems();
                                  return;
                              }
                              showError(tr("The service did not answer as expected."));
                          }),
        platform::guarded(this, [this](const api::RequestError& error) {
            qCInfo(lcUsers) << "user look-up failed:" << error.description();
            // A user who is unavailable gets a plain message; other failures go to the error
            // state.
            if (const std::optional<QString> message = unavailableUserMessage(error))
                showMessage(*message);
            else
                showError(api::failureMessage(error));
        }));
}

// Returns early when a profile exists, so a later answer neither replaces the child view nor
// resets the title and user_.
void LoadUserProfileView::embedProfile(const model::User& user) {
    if (childView_)
        return;
    user_ = shownCopy(user);
    kit::NavigationItem::of(this)->setTitle(user.name());
    setAccessibleName(user.name());
    childView_ = new UserProfileView(*user_, account_, this);
    // The title follows the name the profile shows: the fresh one from the service, not that of
    // an older copy the profile was opened from.
    connect(childView_, &UserProfileView::nameShown, this, [this](const QString& name) {
        kit::NavigationItem::of(this)->setTitle(name);
        setAccessibleName(name);
    });
    // Passes on routes that were set before the child existed; later changes reach it through the
    // setters.
    childView_->setScreenRoutes(screenRoutes_.get());
    childView_->setRoutes(routes_.get());
    embed(childView_);
}

// Replaces the whole set of buttons, so it can be called repeatedly as the user or the place in
// the stack becomes known.
void LoadUserProfileView::setupNavigationItems() {
    kit::NavigationItem* item = kit::NavigationItem::of(this);
    // Deletion waits for the event loop, and the QPointers skip buttons that are already gone. The
    // members are cleared next, so the getters return null for buttons not made this time.
    for (const QPointer<QWidget>& old : item->leftItems() + item->rightItems())
        if (old)
            old->deleteLater();
    editButton_ = actionsButton_ = replyButton_ = avatarButton_ = nullptr;
    // Makes a button with an icon or, without an icon name, with its text; the same text is the
    // tool tip and the accessible name.
    const auto barButton = [&](const QString& name, const QString& iconName, const QString& text) {
        auto* button = new QToolButton;
        button->setObjectName(name);
        button->setAutoRaise(true);
        if (iconName.isEmpty())
            button->setText(text);
        else
            kit::setPaletteIcon(button, iconName);
        button->setAccessibleName(text);
        button->setToolTip(text);
        return button;
    };
    QList<QWidget*> right;
    if (isOwnProfile()) {
        editButton_ = barButton(QStringLiteral("editButton"), QString(), tr("Edit"));
        connect(editButton_, &QToolButton::clicked, this, &LoadUserProfileView::editProfile);
        right = {editButton_};
    } else {
        actionsButton_ = barButton(QStringLiteral("actionsButton"), QStringLiteral("ellipsis"), tr("Actions"));
        connect(actionsButton_, &QToolButton::clicked, this, &LoadUserProfileView::showActions);
        replyButton_ = barButton(QStringLiteral("replyButton"), QStringLiteral("arrowshape.turn.up.left"), tr("Reply"));
        connect(replyButton_, &QToolButton::clicked, this, &LoadUserProfileView::reply);
        right = {actionsButton_, replyButton_};
    }
    QList<QWidget*> left;
    bool isRoot = false;
    // Looks only at the nearest navigation stack above; this view is a root when it is that
    // stack's first screen. With no stack around it, it is not a root.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto* stack = qobject_cast<kit::NavigationStack*>(ancestor)) {
            isRoot = !stack->screens().isEmpty() && stack->screens().first() == this;
            break;
        }
    if (isRoot && !docked_) {
        avatarButton_ = barButton(QStringLiteral("accountAvatar"), QString(), tr("Accounts"));
        auto* avatar = new status::AvatarView(avatarButton_);
        avatar->setImage(account_.profileImageUrl());
        // Lets clicks through to the button beneath, which carries the action. The picture leaves
        // a margin of 2 on each side: 2 + 28 + 2 = 32.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatarButton_->setFixedSize(32, 32);
        avatar->setGeometry(2, 2, 28, 28);
        connect(avatarButton_, &QToolButton::clicked, this, [this] {
            if (status::ScreenRoutes* r = screenRoutes())
                r->showMenu();
        });
        left = {avatarButton_};
    }
    item->setLeftItems(left);
    item->setRightItems(right);
}

void LoadUserProfileView::editProfile() {
    if (status::ScreenRoutes* r = screenRoutes())
        r->editProfile();
}

// The button is passed along with the request; until a profile is embedded a click does nothing.
void LoadUserProfileView::showActions() {
    if (childView_)
        childView_->showActions(actionsButton_);
}

// Needs an embedded profile as well as a user, so a click during the look-up does nothing.
void LoadUserProfileView::reply() {
    if (childView_ && user_)
        if (status::ScreenRoutes* r = screenRoutes())
            r->mention(*user_);
}

// The state view gets its own background, apart from that of the screen around it.
void LoadUserProfileView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(this, theme.mainBackground(), tint);
    theme.applyListPalette(stateView(), theme.secondaryBackground(), tint);
}

} // namespace nuvra::users
