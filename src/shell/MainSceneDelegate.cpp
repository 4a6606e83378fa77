/*
 * Runs one main window over its life: building it, choosing between sign-in and an account's main
 * view, answering application state changes, and routing links and shortcut items. The string
 * accountId_ is the shared state; the account itself is looked up again from the store when
 * needed, so a deleted one shows up as null. Account changes end in show or showSignIn, which
 * replace the root view and announce that the restoration state changed. connect must run first,
 * since most other entry points do nothing without a window. Foreground work at launch is held
 * until the first frame and then runs once. Removal first moves windows off the account and
 * deletes its data a second later.
 */
#include "shell/MainSceneDelegate.h"

#include "layout/DesktopColumnLayoutViewController.h"
#include "layout/FloatingNavigationViewController.h"
#include "layout/LayoutNotifications.h"

#include "app/SceneOpeners.h"
#include "app/SystemAppearance.h"
#include "app/Theme.h"
#include "app/ThemeSettings.h"
#include "app/FirstFrame.h"
#include "kit/PlainTextLabel.h"
#include "shell/LoginViewController.h"
#include "shell/ResolveAccount.h"
#include "shell/SceneSessions.h"
#include "shell/SessionEndedAlert.h"
#include "shell/StartupTrace.h"
#include "api/QueryEncoding.h"
#include "api/SessionEnd.h"
#include "model/AccountRemoval.h"
#include "model/AppGroupExport.h"
#include "model/ColumnType.h"
#include "model/DataTrim.h"
#include "model/Announcements.h"
#include "model/StoreAccess.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/DispatchQueue.h"
#include "platform/Hold.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Settings.h"
#include "settings/Default.h"
#include "timelines/NetworkReachability.h"
#include "timelines/TimelineUpdaters.h"
#include "layout/MainViewController.h"
#include "platform/Guarded.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace nuvra::shell {

using model::Account;

namespace {

// Counted from the first frame, not from the start of the launch; connect starts the timer inside
// its first-frame callback.
constexpr int kFollowNetworkAfterFirstFrameMs = 1000;

// A route's query value; an empty one names nothing to show.
std::optional<QString> queryValue(const QUrl& url, const QString& name) {
    std::optional<QString> value = api::Query::queryValue(url, name);
    // Turning an empty value into none leaves the routes with a single test: "?t=" and a link
    // without "t" are both ignored.
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

QString lastPathComponent(const QUrl& url) {
    const QString path = url.path();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// foreground_ starts from the application's present state, so a window opened while the
// application is already active does not take the next unchanged report for a return to the
// foreground.
MainSceneDelegate::MainSceneDelegate(QObject* parent)
    : SceneDelegate(parent), foreground_(QGuiApplication::applicationState() == Qt::ApplicationActive) {
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                     [this](Qt::ApplicationState state) { applicationStateChanged(state); });
    // Posted on the main thread; the observation ends with this delegate.
    sessionEndObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        api::kAccountSessionDidEndNotification, [this](const platform::Notification& notification) {
            accountSessionDidEnd(notification.userInfo.value(api::kSessionAccountIdKey).toString());
        });
}

void MainSceneDelegate::accountSessionDidEnd(const QString& accountId) {
    // Only the account on screen matters here. An empty accountId_ means sign-in is shown, and an
    // alert that is still open is not stacked with a second one.
    if (!window_ || accountId.isEmpty() || accountId != accountId_ || sessionEndedAlert_)
        return;
    // The alert needs the screen name, so an account that is no longer stored gets none.
    const Account shown = account();
    if (shown.isNull())
        return;
    sessionEndedAlert_ = openSessionEndedAlert(window_, shown.screenName(), [this] { addAccount(); });
}

MainSceneDelegate::~MainSceneDelegate() {
    // Closing the window below may change the application's state: that reaches this delegate no
    // more, whose members are going.
    QObject::disconnect(qApp, nullptr, this, nullptr);
}

void MainSceneDelegate::connect(const std::optional<app::UserActivity>& activity) {
    DesktopWindow* window = makeWindow();
    window->resize(settings::Default::kUseCompactLayout.get() ? 640 : 1300, 860);
    std::optional<QString> restoredId;
    if (activity) {
        const QVariant id = activity->userInfo.value(app::ActivityKeys::kAccountId);
        // Only a real string is accepted: toString would also turn a number into text. Anything
        // else leaves restoredId unset, and resolveAccount decides without it.
        if (id.metaType() == QMetaType::fromType<QString>())
            restoredId = id.toString();
    }
    const Account account = resolveAccount(restoredId);
    StartupTrace::mark("main window: account resolved");
    if (!account.isNull())
        show(account);
    else
        showSignIn();
    StartupTrace::mark("main window: content built");
    // Installed before the window is shown, so that its first activation already reaches
    // eventFilter and a shortcut item kept until then is handled.
    window->installEventFilter(this);
    window->show();
    // Shown, its content is polished and so themed: what with is kept for the launch's foreground.
    launchTheme_ = themedWith(window->rootViewController());
    window->activateWindow();
    StartupTrace::mark("main window: shown");
    // Following the system's network state loads a plug-in that asks the desktop's network service;
    // it waits until the window is on screen and the launch's rows have come in.
    runAfterFirstFrame(window, [] {
        QTimer::singleShot(kFollowNetworkAfterFirstFrameMs, qApp,
                           [] { timelines::NetworkReachability::followTheSystem(); });
    });
}

// The activation is only observed: the event still goes on to the base class and is not swallowed.
bool MainSceneDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowActivate)
        sceneDidBecomeActive();
    return SceneDelegate::eventFilter(watched, event);
}

void MainSceneDelegate::applicationStateChanged(Qt::ApplicationState state) {
    // A desktop application is in the foreground while one of its windows is active.
    const bool foreground = state == Qt::ApplicationActive;
    // Qt has several states that are not active. Going from inactive to hidden leaves foreground
    // at false, so the data trim is not scheduled a second time.
    if (foreground == foreground_)
        return;
    foreground_ = foreground;
    if (!foreground) {
        sceneDidEnterBackground();
        return;
    }
    // At launch the window becomes active before its first frame, and its content was just themed:
    // the foreground's work (a sync, and the system appearance applied again to every view when it
    // changed since the content was themed) waits behind that frame.
    if (window_ && !hasShownFirstFrame(window_)) {
        // The exchange sets the flag and returns its old value. If the application is left and
        // activated again before the first frame, the second pass sees true and queues no second
        // callback.
        if (std::exchange(foregroundAfterFirstFrame_, true))
            return;
        runAfterFirstFrame(window_, platform::guarded(this, [this] {
                               foregroundAfterFirstFrame_ = false;
                               // Taken out and cleared in one step, so the launch theme is
                               // compared once at most and later returns to the foreground start
                               // without it.
                               const std::optional<ThemedWith> launched = std::exchange(launchTheme_, std::nullopt);
                               // The application may have gone to the background while the frame
                               // was awaited. The work is then skipped, and the next activation
                               // does it.
                               if (foreground_)
                                   enterForeground(launched);
                           }));
        return;
    }
    // From here on the launch's theme no longer tells what the views have, so it is dropped and
    // the appearance is applied without a comparison.
    launchTheme_.reset();
    sceneWillEnterForeground();
}

void MainSceneDelegate::sceneWillEnterForeground() {
    enterForeground(std::nullopt);
}

void MainSceneDelegate::enterForeground(const std::optional<ThemedWith>& shownWith) {
    // The synchronization comes before the checks, so it also happens while sign-in is shown. The
    // checks below concern the appearance alone.
    platform::CloudKeyValueStore::defaultStore().synchronize();
    if (!app::ThemeSettings::useSystemTintMode() || !window_ || accountId_.isEmpty() || showsSignIn())
        return;
    const QWidget* root = window_->rootViewController();
    const app::InterfaceStyle style = app::interfaceStyleOf(root);
    if (style == app::InterfaceStyle::Unspecified)
        return;
    // Every view of a window just shown has what it would be given again.
    if (shownWith && *shownWith == themedWith(root))
        return;
    app::Theme::reapply(style);
}

// Reads the resolver and settings at the time of the call, not the colors the widgets hold. It
// stands for the views' theme only when called right after they were themed.
MainSceneDelegate::ThemedWith MainSceneDelegate::themedWith(const QWidget* root) {
    return {app::Theme::resolver().theme(app::interfaceStyleOf(root)), app::ThemeSettings::tintColorText(),
            app::ThemeSettings::mutedTintColorText()};
}

bool MainSceneDelegate::ThemedWith::operator==(const ThemedWith& other) const {
    // The same pointer, or two null ones, match at once. Otherwise both must be set and their
    // contents equal, so two separate palette objects with the same values count as one palette.
    const bool samePalette = palette == other.palette || (palette && other.palette && *palette == *other.palette);
    return samePalette && tint == other.tint && mutedTint == other.mutedTint;
}

void MainSceneDelegate::sceneDidEnterBackground() {
    model::DataTrim::scheduleDataTrim();
}

void MainSceneDelegate::performActionForShortcutItem(const ShortcutItem& item) {
    shortcutItemToProcess_ = item;
    // A window that is already active gets no new activation event, so the item is handled now.
    // Otherwise it stays in shortcutItemToProcess_ until eventFilter sees the activation.
    if (window_ && window_->isActiveWindow())
        sceneDidBecomeActive();
}

void MainSceneDelegate::sceneDidBecomeActive() {
    if (!shortcutItemToProcess_)
        return;
    // Copied and cleared before it is handled: handling may open windows and change the
    // activation, and a nested call must not find the same item again.
    const ShortcutItem item = *shortcutItemToProcess_;
    shortcutItemToProcess_.reset();
    handleShortcutItem(item);
}

void MainSceneDelegate::handleShortcutItem(const ShortcutItem& item) {
    // Handled before the account check below, so that it also works from the sign-in screen. An id
    // that is not a string is ignored.
    if (item.type == QLatin1String("SwitchAccountAction")) {
        const QVariant id = item.userInfo.value(QStringLiteral("id"));
        if (id.metaType() == QMetaType::fromType<QString>())
            switchToAccount(id.toString());
        return;
    }
    // On the sign-in screen the account is null, so the remaining actions, which need one, end
    // here.
    const Account account = showsSignIn() ? Account() : this->account();
    if (account.isNull())
        return;
    // The desktop window has no compose or search operation of its own: the new tweet opens the
    // composer window, and search opens a search column in a window of its own.
    if (item.type == QLatin1String("TweetAction"))
        app::SceneOpeners::openComposeWindow(account);
    else if (item.type == QLatin1String("SearchAction"))
        app::SceneOpeners::openColumnWindow(account, model::ColumnType::plain(model::ColumnType::Kind::search));
}

// The counterpart of connect, which reads the same key back as a string. On the sign-in screen the
// activity has no id, but it is still returned, so the window itself can be restored.
std::optional<app::UserActivity> MainSceneDelegate::stateRestorationActivity() const {
    app::UserActivity activity{app::ActivityTypes::kMain, {}};
    if (!accountId_.isEmpty())
        activity.userInfo.insert(app::ActivityKeys::kAccountId, accountId_);
    return activity;
}

// Opens the store on each call and keeps no object between calls. Null means no account is shown,
// the store did not open, or the id was not found; callers treat the three alike.
Account MainSceneDelegate::account() const {
    if (accountId_.isEmpty())
        return {};
    const store::RealmRef realm = model::openStore();
    return realm ? Account::find(*realm, accountId_) : Account();
}

// Read from the root view's type and not from a flag, so it cannot drift from what is on screen.
// Without a window it is false.
bool MainSceneDelegate::showsSignIn() const {
    return window_ && qobject_cast<LoginViewController*>(window_->rootViewController()) != nullptr;
}

void MainSceneDelegate::show(const Account& account) {
    // Must come before accountId_ is overwritten, because it compares the old account with the new
    // one. Showing the same account again leaves its alert open.
    if (sessionEndedAlert_ && account.id() != accountId_)
        sessionEndedAlert_->close();
    accountId_ = account.id();
    if (window_) {
        // Each of its layouts places its own event banner, beside the sidebar's compose button.
        // The account's first frame holds its home column's rows; its other columns follow.
        auto* root = [&] {
            // The lambda bounds the hold: it is destroyed when the lambda returns, after the main
            // view is constructed and before that view is installed in the window.
            const platform::Hold columns = layout::DesktopColumnLayoutViewController::holdBackColumns();
            return new layout::MainViewController(account);
        }();
        root->setAccountDelegate(this);
        window_->setRootViewController(root);
        window_->setWindowTitle(account.name());
        followAccountName(account);
    }
    // Sent last, so that a listener asking for the restoration activity gets the new account id.
    emit restorationChanged();
}

void MainSceneDelegate::followAccountName(const Account& account) {
    // Ended before the managed check, so that the observation of the previous account never
    // outlives the switch, even when the new account cannot be observed.
    accountNameObservation_.invalidate();
    if (!account.isManaged())
        return;
    const QString accountId = account.id();
    // The callback captures the id and not the account. It ignores deletions, and changes that
    // arrive after the window has moved to another account, then reads the name afresh from the
    // store.
    accountNameObservation_ = account.object().observe([this, accountId](const store::ObjectChange& change) {
        if (change.kind != store::ObjectChange::Kind::Change || !window_ || accountId_ != accountId)
            return;
        if (const Account stored = this->account(); !stored.isNull())
            window_->setWindowTitle(stored.name());
    });
}

void MainSceneDelegate::showSignIn() {
    if (sessionEndedAlert_)
        sessionEndedAlert_->close();
    // The id and the observation are cleared even without a window, so account() is null from here
    // on.
    accountId_.clear();
    accountNameObservation_.invalidate();
    if (!window_)
        return;
    auto* login = new LoginViewController();
    login->setAccountDelegate(this, this);
    window_->setRootViewController(login);
    window_->setWindowTitle(QStringLiteral("Nuvra"));
    emit restorationChanged();
}

// Serves both the delegate's request and the session-ended alert. The outcome comes back later
// through loginDidFail, loginDidFindExistingAccount or loginDidAddAccount.
void MainSceneDelegate::addAccount() {
    if (!window_ || !window_->rootViewController())
        return;
    // One sign-in at a time per window: an earlier one is given up. deleteLater waits for the
    // event loop, so this may be called from within that sign-in's own call.
    if (twitterLogin_)
        twitterLogin_->deleteLater();
    twitterLogin_ = new TwitterLogin(this, this, api::TwitterClient::sharedSignInClient(), this);
    twitterLogin_->start();
}

// There is no check for the account already shown: signing in to it again builds its main view
// anew. switchToAccount does return early in that case.
void MainSceneDelegate::switchAccount(const Account& account) {
    if (account.isNull())
        return;
    platform::settings::setCurrentAccount(account.id());
    show(account);
    model::AppGroupExport::exportAccountsToAppGroup();
}

// Used by links and shortcut items, whose ids come from outside. An unknown id must change
// nothing, so the account is found before the current-account setting is written.
void MainSceneDelegate::switchToAccount(const QString& accountId) {
    if (accountId.isEmpty() || accountId == accountId_)
        return;
    const store::RealmRef realm = model::openStore();
    if (!realm)
        return;
    const Account account = Account::find(*realm, accountId);
    if (account.isNull())
        return;
    platform::settings::setCurrentAccount(accountId);
    show(account);
}

// Only asks; completeAccountRemoval does the work if the destructive button is clicked. open()
// returns at once, so the handler keeps the id by value and not the caller's account reference.
void MainSceneDelegate::removeAccount(const Account& account) {
    if (!window_ || account.isNull() || showsSignIn())
        return;
    const QString accountId = account.id();
    auto* alert = new QMessageBox(QMessageBox::NoIcon, QString(),
                                  QStringLiteral("Remove @") + account.screenName() + QStringLiteral("?"),
                                  QMessageBox::NoButton, window_);
    QPushButton* remove = alert->addButton(QStringLiteral("Remove account"), QMessageBox::DestructiveRole);
    // A destructive question defaults to Cancel: Return never removes an account.
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    // The alert deletes itself when closed; removalAlert_ is a QPointer and then reads as null.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    kit::showTextsPlain(alert);
    QObject::connect(alert, &QMessageBox::buttonClicked, this, [this, remove, accountId](QAbstractButton* button) {
        if (button == remove)
            completeAccountRemoval(accountId);
    });
    removalAlert_ = alert;
    alert->open();
}

// The order matters: windows leave the account while it is still stored, then its other scenes are
// closed, and its data goes last.
void MainSceneDelegate::completeAccountRemoval(const QString& removedId) {
    // Every main window that shows the account leaves it now, so none keeps an account that the
    // delayed removal deletes.
    if (SceneSessions* sessions = SceneSessions::shared()) {
        for (MainSceneDelegate* scene : sessions->mainScenes())
            if (scene != this)
                scene->leaveRemovedAccount(removedId);
    }
    leaveRemovedAccount(removedId);
    if (SceneSessions* sessions = SceneSessions::shared())
        sessions->closeScenesOf(removedId);
    // Needed here as well because a window that falls back to sign-in does not pass through
    // switchAccount, which exports on its own.
    model::AppGroupExport::exportAccountsToAppGroup();
    // The task holds only the id and not this delegate, so it still runs if the window is closed
    // within that second.
    platform::Scheduler::shared().runAfter(std::chrono::seconds(1), [removedId] { dropAccountUpdaters(removedId); });
}

void MainSceneDelegate::leaveRemovedAccount(const QString& removedId) {
    if (accountId_.isEmpty() || accountId_ != removedId)
        return;
    accountId_.clear();
    const store::RealmRef realm = model::openStore();
    Account next;
    if (realm) {
        // The removed account is still stored at this point, so it has to be left out of the
        // query. With accounts 7 and 9 stored and 7 removed, 9 is shown. If none is left or the
        // store does not open, next stays null and sign-in follows.
        const store::Results others = Account::allBut(*realm, removedId);
        if (others.count() > 0)
            next = Account(others.at(0));
    }
    if (!next.isNull())
        switchAccount(next);
    else
        showSignIn();
}

void MainSceneDelegate::loginDidFail(const QString& reason) {
    // A failure without a reason is passed over in silence.
    if (!reason.isEmpty())
        model::Announcements::postError(reason);
}

void MainSceneDelegate::loginDidFindExistingAccount(const Account& account) {
    // Signed in again: the account's session is whole once more.
    if (sessionEndedAlert_ && account.id() == accountId_)
        sessionEndedAlert_->close();
    switchAccount(account);
}

void MainSceneDelegate::loginDidAddAccount(const Account& account) {
    switchAccount(account);
}

void MainSceneDelegate::openURL(const QUrl& url) {
    if (url.scheme() == QLatin1String("nuvra-auth"))
        api::TwitterClient::postAuthCallback(url);
    else if (url.scheme() == QLatin1String("nuvra"))
        handle(url);
}

void MainSceneDelegate::handle(const QUrl& url) {
    using model::ColumnType;
    const QString host = url.host();
    if (host.isEmpty())
        return;
    // These four hosts have one effect: the window switches to the account named at the end of the
    // path. An id that is unknown or already shown changes nothing.
    if (host == QLatin1String("switch-account") || host == QLatin1String("new-tweet") ||
        host == QLatin1String("new-message") || host == QLatin1String("new-search")) {
        switchToAccount(lastPathComponent(url));
    } else if (host == QLatin1String("timeline")) {
        showTweet(ColumnType::plain(ColumnType::Kind::hometimeline), url);
    } else if (host == QLatin1String("mention")) {
        showTweet(ColumnType::plain(ColumnType::Kind::mentions), url);
    } else if (host == QLatin1String("list")) {
        if (const auto listId = queryValue(url, QStringLiteral("l"))) {
            model::TwitterList list = model::TwitterList::make();
            list.setId(*listId);
            showTweet(ColumnType::ofList(list), url);
        }
    } else if (host == QLatin1String("tweet")) {
        // Unlike showTweet, this posts the id without a column.
        if (const auto id = queryValue(url, QStringLiteral("id"))) {
            dismissPresented();
            platform::NotificationCenter::defaultCenter().post(QString(layout::kShowTweetNotification), nullptr,
                                                               {{QStringLiteral("id"), *id}});
        }
    } else if (host == QLatin1String("profile")) {
        if (const auto name = queryValue(url, QStringLiteral("screen_name"))) {
            dismissPresented();
            platform::NotificationCenter::defaultCenter().post(QString(layout::kShowProfileNotification), nullptr,
                                                               {{QStringLiteral("screen_name"), *name}});
        }
    }
}

void MainSceneDelegate::showTweet(const model::ColumnType& column, const QUrl& url) {
    const auto id = queryValue(url, QStringLiteral("t"));
    if (!id)
        return;
    // Dismissing comes before the post, so that it cannot close something an observer opens in
    // response.
    dismissPresented();
    platform::NotificationCenter::defaultCenter().post(
        QString(layout::kShowTweetNotification), nullptr,
        {{QStringLiteral("id"), *id}, {QStringLiteral("column"), QVariant::fromValue(column)}});
}

void MainSceneDelegate::dismissPresented() {
    if (!window_)
        return;
    // What the window shows over its content: its sheets, dialogs and popups, and a column
    // floating over a touch layout.
    for (QWidget* child : window_->findChildren<QWidget*>()) {
        // findChildren also returns the ordinary widgets of the content; isWindow keeps only those
        // that are windows of their own.
        if (child->isWindow() && child->isVisible())
            child->close();
    }
    // Floating columns are closed through their card's dismiss callback, which may be unset and is
    // therefore tested first.
    for (auto* floating : window_->findChildren<layout::FloatingNavigationViewController*>())
        if (floating->isVisible() && floating->card()->dismiss)
            floating->card()->dismiss();
}

void dropAccountUpdaters(const QString& accountId) {
    platform::assertMainThread("dropAccountUpdaters");
    // The refresh engines go first, on the main thread, so that none is left registered for the
    // account when the background task deletes its data.
    timelines::removeUpdaters(accountId);
    platform::DispatchQueue::global().async([accountId] {
        // A failed deletion is logged and not retried here.
        if (const store::MaybeError failure = model::removeAccountData(accountId))
            qCWarning(lcApp).noquote() << "the removed account's data stays stored:" << failure->message;
    });
}

} // namespace nuvra::shell
