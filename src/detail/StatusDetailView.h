#pragma once

#include "app/ResponderTheme.h"
#include "detail/ConversationOrder.h"
#include "kit/Alerts.h"
#include "kit/TableView.h"
#include "model/Account.h"
#include "model/Status.h"
#include "status/RowRoutes.h"
#include "status/StatusDetailTableViewCell.h"
#include "status/StatusReplyTableViewCell.h"
#include "status/StatusRowRouter.h"
#include "status/ScreenRoutes.h"
#include "status/WeakDelegate.h"
#include "store/Notifications.h"
#include "timelines/TableScrollState.h"
#include "timelines/TimelineAccount.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace nuvra::detail {

class ReplyDiscovery;

// One status (the focused status) in the middle of its conversation: above it the statuses it
// answers, oldest first, fetched one after the other; below it its replies, first the author's own
// thread, then other people's, added as reply discovery finds them. Rows are only ever added, and
// never move the row under the reader's eye. A stored focused status is followed through the
// store: a change elsewhere (a like from a timeline) reloads the rows. The focused row's buttons,
// its account sheets and menus are in StatusDetailActions.cpp. Main thread only.
class StatusDetailView : public QWidget,
                         public kit::TableViewDataSource,
                         public kit::TableViewDelegate,
                         public status::StatusDetailTableViewCellDelegate,
                         public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kRepliesHeaderHeight = 10;

    StatusDetailView(const model::Status& status, const model::Account& account, QWidget* parent = nullptr);
    ~StatusDetailView() override;

    status::ScreenRoutes* screenRoutes() const { return screenRoutes_.get(); }
    void setScreenRoutes(status::ScreenRoutes* routes) { screenRoutes_.set(routes); }
    status::RowRoutes* routes() const { return router_->routes(); }
    void setRoutes(status::RowRoutes* routes) { router_->setRoutes(routes); }
    status::StatusRowRouter* rowRouter() const { return router_; }
    // Told true while the ancestors or the replies still load, false once both have.
    void setLoadingReplies(std::function<void(bool)> loading) { loadingReplies_ = std::move(loading); }

    const model::Status& status() const { return status_; }
    const model::Account& account() const { return account_; }
    const std::vector<model::Status>& inReplyTo() const { return inReplyTo_; }
    const std::vector<status::StatusReply>& replies() const { return replies_; }
    bool isLoading() const { return isLoadingReplies_ || isLoadingInReplyTo_; }
    kit::TableView* tableView() const { return table_; }
    // The focused row's index path: after the ancestors.
    kit::IndexPath focusedPath() const { return {0, int(inReplyTo_.size())}; }
    status::StatusDetailTableViewCell* focusedCell() const;

    // The menus of the focused status, shown at the anchor (each deletes itself when closed).
    QMenu* showMoreMenu(QWidget* anchor);
    QMenu* showSourceMenu(QWidget* anchor);
    // "Like from" / "Retweet from": the other signed-in accounts.
    QMenu* showAccountSheet(settings::StatusAction action, QWidget* anchor);
    // Deletes the shown status on the service; on success the screen closes and the status leaves
    // the store, on failure the banner says so and everything stays.
    void deleteStatus();
    void reportSpam(const QString& userId, const QString& screenName);
    static void reportSpamSucceeded(const QString& screenName);
    static void reportSpamFailed(const QString& screenName);

    // Adds what reply discovery found below the rows there are, keeping the reader's row in place;
    // rows already shown are not added again.
    void addReplies(const StatusReplies& found);

    // The reading position: the first visible row's status and how far its top is below the top of
    // the visible area; put back after rows are inserted.
    std::optional<timelines::TableScrollState> captureScrollState() const;
    void restoreScrollState(const std::optional<timelines::TableScrollState>& state);

    // kit::TableViewDataSource
    int numberOfSections(const kit::TableView&) const override { return 2; }
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    // kit::TableViewDelegate
    bool shouldSelectRow(const kit::TableView& table, kit::IndexPath path) const override;
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;
    void contextMenuRequested(kit::TableView& table, kit::IndexPath path, const QPoint& globalPosition) override;
    void keyboardMenuRequested(kit::TableView& table, std::optional<kit::IndexPath> path,
                               const QPoint& globalPosition) override;
    int heightForHeaderInSection(const kit::TableView& table, int section) const override;
    int heightForFooterInSection(const kit::TableView& table, int section) const override;

    // status::StatusDetailTableViewCellDelegate
    void didTapAvatar() override;
    void didTapQuotedStatus() override;
    void didTapReply() override;
    void didTapQuote() override;
    void didTapRetweet(status::StatusDetailTableViewCell* cell) override;
    void didTapLike(status::StatusDetailTableViewCell* cell) override;
    void didLongPressLikeButton(status::CounterButton* button) override;
    void didLongPressRetweetButton(status::CounterButton* button) override;
    void didTapMore(QWidget* button) override;
    void didTapSourceLabel(QWidget* label) override;
    void didTapRetweeters() override;
    void didSelectLink(const status::StatusLink& link) override;
    void didLongPressLink(const status::StatusLink& link, QWidget* sourceView, const QPoint& point) override;
    void didSelectMedia(const model::MediaEntity& entity) override;
    void didSelectImage(int index, const QList<model::MediaEntity>& entities) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void viewDidLoad();
    void notifyLoadingState();
    void loadInReplyTo(const QString& parentId, std::vector<model::Status> collected);
    void didLoadInReplyTo(const std::vector<model::Status>& nearestFirst);
    void didFinishReplies();
    std::optional<model::Status> statusAt(kit::IndexPath path) const;
    // Flips the focused status's like or retweet with `acting`, the screen's account or another.
    void toggle(settings::StatusAction action, const model::Status& subject, const timelines::TimelineAccount& acting,
                bool fromScreenAccount);
    QMenu* presentSheet(const QString& name, const QString& title, const QList<kit::AlertAction>& actions,
                        QWidget* anchor);
    void toggleFrom(settings::StatusAction action, const QString& accountId, const QString& screenName);
    void closeScreen();
    void themeMenu(QMenu* menu) const;

    model::Account account_;
    timelines::TimelineAccount timelineAccount_;
    model::Status status_;
    status::WeakDelegate<status::ScreenRoutes> screenRoutes_;
    std::function<void(bool)> loadingReplies_;
    std::vector<model::Status> inReplyTo_;
    std::vector<status::StatusReply> replies_;
    bool isLoadingReplies_ = true;
    bool isLoadingInReplyTo_ = true;
    bool loaded_ = false;
    store::NotificationToken statusNotificationToken_;
    kit::TableView* table_;
    status::StatusRowRouter* router_;
    ReplyDiscovery* discovery_ = nullptr;
    QPalette menuPalette_;
};

} // namespace nuvra::detail
