#pragma once

#include "app/ResponderTheme.h"
#include "model/Account.h"
#include "model/ColumnType.h"
#include "platform/NotificationCenter.h"
#include "store/Notifications.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace nuvra::layout {

class ComposeButton;
class FloatingComposeMenu;
class TabBarView;
class TabViewController;

// What the floating compose button does for the screen on top of the shown tab.
struct ComposeStatus {
    enum class Kind { tweet, hidden, message };
    Kind kind = Kind::tweet;
    std::optional<QString> initialText; // tweet only

    bool operator==(const ComposeStatus&) const = default;
};

// The compose status a screen gives when it is on top: hidden over screens with their own actions
// (a conversation, a status, a user list, a profile, a user's timeline or tweets), the search's
// query and a space over a search result, a new message over the message list, else a tweet.
ComposeStatus composeStatusFor(const QWidget* screen);

// The content of the phone layout: one tab per stored column of the account (tabs of equal kind
// kept across rebuilds with their screens), the tab bar along the bottom, and the round compose
// button above its trailing end, which follows the shown tab's top screen. A long press on the
// compose button fans out the other accounts; letting go over one hands it to didSelectAccount.
// Deleting a column shows the first tab, adding one shows the new one, other changes leave the
// tabs alone. An account without columns shows no tab. Answers "show-tweet" and "show-profile".
// Main thread only.
class TabsViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kTabBarHeight = 50;

    explicit TabsViewController(const model::Account& account, QWidget* parent = nullptr);
    ~TabsViewController() override;

    std::function<void()> didTapMenu;
    std::function<void(const model::Account&)> didSelectAccount;

    const model::Account& account() const { return account_; }
    TabBarView* tabBar() const { return tabBar_; }
    ComposeButton* composeButton() const { return composeButton_; }
    FloatingComposeMenu* floatingComposeMenu() const { return floatingComposeMenu_; }
    QWidget* tabBarSeparator() const { return tabBarSeparator_; }
    const std::vector<TabViewController*>& tabs() const { return tabs_; }
    TabViewController* currentViewController() const { return current_; }
    int currentIndex() const;
    const ComposeStatus& composeStatus() const { return composeStatus_; }

    // Shows the tab; false when it was shown already (it then goes back to its root screen, or its
    // timeline to the last unread status). Nothing for an index outside the tabs.
    bool selectTab(int index);
    void rebuildTabs(int selecting);
    // The tab of the first stored column of that kind, else the kind floating over the tabs.
    void showColumn(const model::ColumnType& type);
    void composeTapped();
    void openStatus(const platform::Notification& notification);
    void openProfile(const platform::Notification& notification);
    void applyComposeStatus();

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTab(TabViewController* controller);
    void layoutViews();
    void columnsChanged(const store::CollectionChange& change);
    void watch(TabViewController* tab);
    void composeLongPressBegan();
    void composeLongPressChanged(QPointF location);
    void composeLongPressEnded(QPointF location);

    model::Account account_;
    TabBarView* tabBar_;
    QWidget* tabBarBackground_;
    QWidget* tabBarSeparator_;
    TabViewController* current_ = nullptr;
    std::vector<TabViewController*> tabs_;
    FloatingComposeMenu* floatingComposeMenu_;
    ComposeButton* composeButton_;
    ComposeStatus composeStatus_;
    store::NotificationToken tabsNotificationToken_;
    std::vector<platform::NotificationToken> observations_;
    bool composeLongPress_ = false;
};

} // namespace nuvra::layout
