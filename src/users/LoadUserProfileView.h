#pragma once

#include "app/ResponderTheme.h"
#include "kit/LoadingContainer.h"
#include "model/Account.h"
#include "model/User.h"
#include "status/RowRoutes.h"
#include "status/ScreenRoutes.h"
#include "status/WeakDelegate.h"
#include "users/UserProfileView.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <optional>

namespace nuvra::users {

// What every tap on a user ends in: given the user, or only a screen name (found in the store, or
// asked of the service meanwhile under a spinner), it embeds the user's profile and owns the bar's
// buttons: the account avatar as the root of a column that is not docked, "Edit" on the account's
// own profile, else the actions and a reply. A user the service does not have, a suspended one, and
// a failed look-up (with "Try Again") each show their own state. Main thread only.
class LoadUserProfileView : public kit::LoadingContainer, public app::ResponderTheme {
    Q_OBJECT
public:
    LoadUserProfileView(const QString& screenName, const model::Account& account, bool docked,
                        QWidget* parent = nullptr);
    LoadUserProfileView(const model::User& user, const model::Account& account, bool docked, QWidget* parent = nullptr);

    status::ScreenRoutes* screenRoutes() const { return screenRoutes_.get(); }
    // Also the embedded profile's.
    void setScreenRoutes(status::ScreenRoutes* routes);
    status::RowRoutes* routes() const { return routes_.get(); }
    void setRoutes(status::RowRoutes* routes);

    const QString& screenName() const { return screenName_; }
    const std::optional<model::User>& user() const { return user_; }
    bool docked() const { return docked_; }
    UserProfileView* childView() const { return childView_; }
    // Whether the shown (or asked for) user is the account itself.
    bool isOwnProfile() const;

    // The bar's buttons.
    QToolButton* editButton() const { return editButton_; }
    QToolButton* actionsButton() const { return actionsButton_; }
    QToolButton* replyButton() const { return replyButton_; }
    QToolButton* avatarButton() const { return avatarButton_; }

    void editProfile();
    void showActions();
    void reply();

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void load() override;
    void showEvent(QShowEvent* event) override;

private:
    LoadUserProfileView(const model::Account& account, bool docked, QWidget* parent);
    void lookInStore();
    void embedProfile(const model::User& user);
    void setupNavigationItems();

    status::WeakDelegate<status::ScreenRoutes> screenRoutes_;
    status::WeakDelegate<status::RowRoutes> routes_;
    model::Account account_;
    bool docked_;
    QString screenName_;
    std::optional<model::User> user_;
    UserProfileView* childView_ = nullptr;
    QToolButton* editButton_ = nullptr;
    QToolButton* actionsButton_ = nullptr;
    QToolButton* replyButton_ = nullptr;
    QToolButton* avatarButton_ = nullptr;
    bool placed_ = false;
};

} // namespace nuvra::users
