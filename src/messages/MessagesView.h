#pragma once

#include "api/TwitterClient.h"
#include "app/ResponderTheme.h"
#include "kit/LoadingContainer.h"
#include "kit/RefreshControl.h"
#include "kit/TableView.h"
#include "messages/MessagesController.h"
#include "messages/UserPickerViewController.h"
#include "model/Account.h"
#include "status/AvatarView.h"
#include "status/ScreenRoutes.h"
#include "status/WeakDelegate.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <memory>

namespace nuvra::messages {

// The root screen of a messages column: the conversations of one account, one row per partner with
// the newest message, the most recent first, drawn from the store alone (its controller starts the
// account's sync and follows the store). Pull to refresh; "+" opens the people picker to start a
// conversation; the mark-all-read button marks every message of the account read; an undocked list
// shows the account's avatar, which goes to the host's account menu. A click on a row asks the screen
// routes to open that conversation, on a row's avatar to show that user. A store that cannot be read
// shows its error in place of the list, with "Try Again", which reads it anew. Main thread only.
class MessagesView : public kit::LoadingContainer,
                     public kit::TableViewDataSource,
                     public kit::TableViewDelegate,
                     public app::ResponderTheme {
    Q_OBJECT
public:
    MessagesView(const model::Account& account, bool docked, bool startNewConversationOnLaunch,
                 QWidget* parent = nullptr);
    ~MessagesView() override;

    // Where the conversations, the users and the account menu it asks for open; held weakly when
    // a QObject.
    status::ScreenRoutes* screenRoutes() const { return screenRoutes_.get(); }
    void setScreenRoutes(status::ScreenRoutes* routes) { screenRoutes_.set(routes); }

    const model::Account& account() const { return account_; }
    bool docked() const { return docked_; }
    bool startNewConversationOnLaunch() const { return startNewConversationOnLaunch_; }
    MessagesController* controller() const { return controller_.get(); }
    kit::TableView* tableView() const { return tableView_; }
    kit::RefreshControl* refreshControl() const { return refreshControl_; }
    QToolButton* newConversationButton() const { return newConversationButton_; }
    QToolButton* markAllReadButton() const { return markAllReadButton_; }
    status::AvatarView* avatarButton() const { return avatarButton_; }
    UserPickerViewController* picker() const { return picker_; }

    // Pull to refresh.
    void refresh();
    // The menu with "Mark all messages as read".
    QMenu* markAllRead();
    // The people picker, anchored at the "+" button.
    void startConversation();

    // From the controller.
    void reloadConversations();
    void updateEmptyState();
    void crossDissolveEmptyState();
    void endRefreshing();

    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    // Shows what the controller holds; after a store error, a new controller reads the store anew.
    void load() override;
    void showEvent(QShowEvent* event) override;

private:
    void didPickUser(const model::User& user);
    void closePicker();
    void avatarTapped(int row);

    status::WeakDelegate<status::ScreenRoutes> screenRoutes_;
    model::Account account_;
    std::shared_ptr<api::TwitterClient> client_;
    bool docked_;
    bool startNewConversationOnLaunch_;
    kit::TableView* tableView_;
    kit::RefreshControl* refreshControl_;
    QToolButton* newConversationButton_;
    QToolButton* markAllReadButton_;
    status::AvatarView* avatarButton_ = nullptr;
    QPointer<UserPickerViewController> picker_;
    QPointer<QWidget> pickerPresentation_;
    QString openedRowId_; // the row of the conversation last opened, until the list shows again
    std::unique_ptr<MessagesController> controller_;
    QColor tint_;
};

} // namespace nuvra::messages
