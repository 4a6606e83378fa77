#pragma once

#include "app/AccountDelegate.h"
#include "app/Theme.h"
#include "model/ColumnType.h"
#include "shell/AppDelegate.h"
#include "shell/SceneDelegate.h"
#include "platform/NotificationCenter.h"
#include "shell/TwitterLogin.h"
#include "store/Notifications.h"

#include <QMessageBox>
#include <QPointer>
#include <QUrl>

namespace nuvra::shell {

// One main window: sign-in while no account is shown, else the account's main content. It is the
// window's AccountDelegate (add, switch, remove) and routes the application's URLs. It follows the
// application's state: coming to the foreground (becoming the active application) it syncs the
// shared key-value store and re-applies the followed system appearance; going to the background it
// schedules the data trim (at launch, the foreground's work waits until the window's first frame is
// on screen, and re-applies the appearance only when it changed since the window's content was
// themed). A shortcut item waits for the window's next activation. When the service ends the shown
// account's session, an alert says so and offers the sign-in that repairs it.
class MainSceneDelegate : public SceneDelegate, public app::AccountDelegate, public TwitterLoginDelegate {
    Q_OBJECT
public:
    explicit MainSceneDelegate(QObject* parent = nullptr);
    ~MainSceneDelegate() override;

    void connect(const std::optional<app::UserActivity>& activity) override;
    std::optional<app::UserActivity> stateRestorationActivity() const override;

    // The shown account's id; empty while the sign-in screen is shown.
    QString accountId() const { return accountId_; }
    // The shown account, looked up anew (null while signing in, or when it is no longer stored).
    model::Account account() const;
    bool showsSignIn() const;

    // AccountDelegate
    void addAccount() override;
    void switchAccount(const model::Account& account) override;
    void removeAccount(const model::Account& account) override;

    void switchToAccount(const QString& accountId);
    void completeAccountRemoval(const QString& accountId);
    // This window shows an account that is being removed: show another stored account, else sign-in.
    void leaveRemovedAccount(const QString& removedId);

    // TwitterLoginDelegate (sign-ins this window started to add an account)
    void loginDidFail(const QString& reason) override;
    void loginDidFindExistingAccount(const model::Account& account) override;
    void loginDidAddAccount(const model::Account& account) override;

    // "nuvra-auth" goes to the waiting sign-in, "nuvra" to the router; others are ignored.
    void openURL(const QUrl& url);
    void handle(const QUrl& url);

    // A shortcut item chosen on the desktop entry: kept (replacing an earlier one) and handled when
    // the window next becomes active.
    void performActionForShortcutItem(const ShortcutItem& item);
    std::optional<ShortcutItem> shortcutItemToProcess() const { return shortcutItemToProcess_; }
    void sceneDidBecomeActive();
    void sceneWillEnterForeground();
    void sceneDidEnterBackground();

    TwitterLogin* twitterLogin() const { return twitterLogin_; }
    QMessageBox* removalAlert() const { return removalAlert_; }
    // Open while the shown account's session has ended (the service refused its token).
    QMessageBox* sessionEndedAlert() const { return sessionEndedAlert_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a window's views are themed with: the palette for its interface style and the tints.
    struct ThemedWith {
        app::ThemePtr palette;
        std::optional<QString> tint;
        std::optional<QString> mutedTint;
        bool operator==(const ThemedWith& other) const;
    };
    static ThemedWith themedWith(const QWidget* root);

    void applicationStateChanged(Qt::ApplicationState state);
    // The foreground's work; `shownWith`, for a window just shown, what its views were themed with.
    void enterForeground(const std::optional<ThemedWith>& shownWith);
    void handleShortcutItem(const ShortcutItem& item);
    void show(const model::Account& account);
    void showSignIn();
    void showTweet(const model::ColumnType& column, const QUrl& url);
    // Closes what the window presents over its content, before a route shows something.
    void dismissPresented();
    void accountSessionDidEnd(const QString& accountId);
    // The window's title is the shown account's name, also after an edit of its profile.
    void followAccountName(const model::Account& account);

    QString accountId_;
    store::NotificationToken accountNameObservation_;
    QPointer<TwitterLogin> twitterLogin_;
    QPointer<QMessageBox> removalAlert_;
    QPointer<QMessageBox> sessionEndedAlert_;
    platform::NotificationToken sessionEndObservation_;
    std::optional<ShortcutItem> shortcutItemToProcess_;
    bool foreground_ = false;
    bool foregroundAfterFirstFrame_ = false; // the launch's foreground waits for the first frame
    std::optional<ThemedWith> launchTheme_;  // what the window's content was themed with as it was shown
};

// Forgets the removed account's refresh engines and then deletes its stored data.
void dropAccountUpdaters(const QString& accountId);

} // namespace nuvra::shell
