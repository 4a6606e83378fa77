#pragma once

#include "app/AccountDelegate.h"
#include "app/ResponderTheme.h"
#include "shell/TwitterLogin.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVariantAnimation;
class QGraphicsOpacityEffect;

namespace nuvra::kit {
class ActivityIndicator;
}

namespace nuvra::shell {

// The welcome screen of a window without an account: the logo glides up while "Welcome to Nuvra",
// the call to sign in, the "Sign in" button and the version fade in (once). "Sign in" runs a
// sign-in; while it runs a spinner and "Cancel" stand in for the button. A failure brings the
// button back and says what failed; a stored account goes to the account delegate's switch.
class LoginViewController : public QWidget, public app::ResponderTheme, public TwitterLoginDelegate {
    Q_OBJECT
public:
    explicit LoginViewController(QWidget* parent = nullptr);
    ~LoginViewController() override;

    // The window's scene, held weakly through the object that implements it.
    void setAccountDelegate(app::AccountDelegate* delegate, QObject* delegateObject);

    static QString versionText(const QString& shortVersion, const QString& buildNumber);

    QPushButton* signInButton() const { return signInButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QLabel* errorLabel() const { return error_; }
    kit::ActivityIndicator* loadingIndicator() const { return loading_; }
    QLabel* versionLabel() const { return version_; }
    bool introPlayed() const { return introPlayed_; }
    TwitterLogin* login() const { return login_; }

    void signIn();

    // TwitterLoginDelegate
    void loginDidFail(const QString& reason) override;
    void loginDidFindExistingAccount(const model::Account& account) override;
    void loginDidAddAccount(const model::Account& account) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();
    void restoreButton();
    // Animates the sign-in button's alpha to `to` over 0.3 s, then runs `done`.
    void fadeButton(qreal to, std::function<void()> done);
    void handToDelegate(const model::Account& account);

    app::AccountDelegate* accountDelegate_ = nullptr;
    QPointer<QObject> accountDelegateObject_;
    TwitterLogin* login_;
    QLabel* logo_;
    QLabel* welcome_;
    QLabel* action_;
    QPushButton* signInButton_;
    QPushButton* cancelButton_;
    QLabel* error_;
    QLabel* version_;
    kit::ActivityIndicator* loading_;
    QList<QGraphicsOpacityEffect*> fading_;
    QVariantAnimation* intro_;
    qreal progress_ = 0;    // 0: logo centred, texts hidden; 1: the final layout
    qreal buttonAlpha_ = 1; // the sign-in button's own, beside the intro's
    QPointer<QVariantAnimation> buttonFade_;
    bool introPlayed_ = false;
};

} // namespace nuvra::shell
