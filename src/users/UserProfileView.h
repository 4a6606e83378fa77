#pragma once

#include "app/ResponderTheme.h"
#include "kit/EmptyStateView.h"
#include "kit/ImageView.h"
#include "kit/TableView.h"
#include "model/Account.h"
#include "model/User.h"
#include "status/AvatarView.h"
#include "status/RowRoutes.h"
#include "status/StatusRowRouter.h"
#include "status/ScreenRoutes.h"
#include "status/WeakDelegate.h"
#include "users/ProfileController.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;

namespace nuvra::users {

// One user's profile as one account sees it: the banner with the avatar, name, screen name,
// verified badge, follow button and "Follows you" over the top of a table of the description, the
// counts, links to the user's tweets, mentions and likes, a strip of recent media and up to ten
// recent tweets. Its data and every relationship change come from its ProfileController: the own
// account's or another user's, chosen by user id. What it opens goes to its screen routes (the
// host), what its rows ask to its row routes. Main thread only.
class UserProfileView : public QWidget,
                        public ProfileDisplay,
                        public kit::TableViewDataSource,
                        public kit::TableViewDelegate,
                        public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 180;
    static constexpr int kMaximumRecentRows = 10;
    enum Section { info, connections, timelines, media, recent, sectionCount };

    UserProfileView(const model::User& user, const model::Account& account, QWidget* parent = nullptr);
    ~UserProfileView() override;

    status::ScreenRoutes* screenRoutes() const { return screenRoutes_.get(); }
    void setScreenRoutes(status::ScreenRoutes* routes) { screenRoutes_.set(routes); }
    status::RowRoutes* routes() const { return router_->routes(); }
    void setRoutes(status::RowRoutes* routes) { router_->setRoutes(routes); }

    ProfileController* controller() const { return controller_.get(); }
    // Another user's controller, with the relationship; null on the own profile.
    UserProfileController* userController() const { return userController_.get(); }
    const model::User& user() const { return controller_->user(); }
    // True when the user is the account itself (by id, or by screen name without regard to case).
    static bool isOwnProfile(const model::User& user, const model::Account& account);

    kit::TableView* tableView() const { return table_; }
    QPushButton* followButton() const { return followButton_; }
    QLabel* followsYouBadge() const { return followsYou_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* screenNameLabel() const { return screenName_; }
    QLabel* verifiedBadge() const { return verified_; }
    status::AvatarView* avatar() const { return avatar_; }
    kit::ImageView* headerImage() const { return headerImage_; }
    kit::EmptyStateView* unavailableView() const { return unavailable_; }
    // The dimming over the banner (0.4 at rest), and the views on the banner that fade out over
    // the last 36 pixels of its height.
    double overlayAlpha() const;
    QList<QWidget*> fadingViews() const;
    // A protected user the account does not follow: a notice in place of the recent tweets.
    bool showsProtectedNotice() const;

    // The actions sheet at the anchor (on the own profile, without the relationship's: mute,
    // retweets, block); deletes itself when closed.
    QMenu* showActions(QWidget* anchor);
    void toggleFollowStatus();
    // The sheet of the account's lists that hold the user, window-modal over the profile.
    QWidget* showListMemberships();

    // ProfileDisplay
    void updateHeader(const model::User& user) override;
    void reloadRows() override;
    void updateFollowButton(bool following, bool followedBy, bool blocked, bool busy) override;
    void showUnavailable(const QString& message) override;

    // kit::TableViewDataSource
    int numberOfSections(const kit::TableView& table) const override;
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    // kit::TableViewDelegate
    bool shouldSelectRow(const kit::TableView& table, kit::IndexPath path) const override;
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;
    void contextMenuRequested(kit::TableView& table, kit::IndexPath path, const QPoint& globalPosition) override;
    int heightForHeaderInSection(const kit::TableView& table, int section) const override;
    int heightForFooterInSection(const kit::TableView& table, int section) const override;
    QWidget* viewForHeaderInSection(kit::TableView& table, int section) override;
    QWidget* viewForFooterInSection(kit::TableView& table, int section) override;
    void didScroll(kit::TableView& table) override;

    // The section's header and footer texts (empty: none).
    QString headerTitle(int section) const;
    QString footerTitle(int section) const;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

signals:
    // The header shows the user by this name now (the first values, then the service's fresh ones).
    void nameShown(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void layoutHeader();
    // The header view's own alpha, beside the fade of the scroll: 0 to 1 over 0.3 s as it first shows.
    double appearance(const QWidget* view) const;
    void fadeIn(QWidget* view);
    QLabel* sectionLabel(const QString& text, QWidget* parent) const;
    void reportSpam();

    status::WeakDelegate<status::ScreenRoutes> screenRoutes_;
    model::Account account_;
    std::shared_ptr<ProfileController> controller_;
    std::shared_ptr<UserProfileController> userController_; // the same controller, on another user's profile
    kit::TableView* table_;
    status::StatusRowRouter* router_;
    QWidget* header_;
    kit::ImageView* headerImage_;
    QWidget* overlay_;
    status::AvatarView* avatar_;
    QLabel* verified_;
    QPushButton* followButton_;
    QLabel* name_;
    QLabel* screenName_;
    QLabel* followsYou_;
    kit::EmptyStateView* unavailable_;
    QColor tint_;
    QColor secondaryText_;
    QColor mainBackground_;
    std::optional<QColor> profileColor_; // the user's, under the banner whatever the theme
    QHash<const QWidget*, double> appearance_;
    double textSize_ = 0;
    bool loaded_ = false;
};

} // namespace nuvra::users
