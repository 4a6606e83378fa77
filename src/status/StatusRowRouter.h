#pragma once

#include "kit/TableView.h"
#include "model/Account.h"
#include "model/Status.h"
#include "status/RowRoutes.h"
#include "status/StatusReplyTableViewCell.h"
#include "status/StatusTableViewCellDelegate.h"
#include "status/WeakDelegate.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace nuvra::status {

class StatusTableViewCell;

// Turns what the status rows of one table ask into the routes of the screen's host, given the
// status at a row. The status cells report to it (it is their StatusTableViewCellDelegate), and as
// the table's delegate it opens a selected row's status and a row's context menu with its preview
// (a screen with a table delegate of its own calls selectRow and showContextMenu from it). Like
// and retweet it toggles itself: the mark flips at once, the stored status follows the service's
// answer, and a request that fails puts the mark back on the row's cell and says so in the banner.
// Its keys (StatusRowRouterKeys.cpp), while the focus is in the table: R, Q, T and L reply to,
// quote, retweet and like the selected row's status, and the menu key lists what the row offers a
// pointer (the author's profile, each link, hashtag and mention) with those actions.
// Made by the screen, a child of it; held by the table and the cells as a plain delegate. Main thread.
class StatusRowRouter final : public QObject,
                              public StatusTableViewCellDelegate,
                              public StatusReplyTableViewCellDelegate,
                              public kit::TableViewDelegate {
    Q_OBJECT
public:
    // The status a row shows; none for a row of something else.
    using StatusAt = std::function<std::optional<model::Status>(kit::IndexPath path)>;

    StatusRowRouter(kit::TableView* table, const model::Account& account, StatusAt statusAt, QObject* parent);

    RowRoutes* routes() const { return routes_.get(); }
    // Held weakly when the routes are a QObject.
    void setRoutes(RowRoutes* routes) { routes_.set(routes); }
    // Gives the menus it opens the screen's look.
    void setMenuTheme(std::function<void(QMenu*)> theme) { menuTheme_ = std::move(theme); }

    // The row's status opened.
    void selectRow(kit::IndexPath path);
    // The context menu for the location in the table's viewport, with its preview; none when there
    // is nothing to show. A shown menu deletes itself when closed.
    QMenu* showContextMenu(const QPoint& viewportPoint, const QPoint& globalPosition);
    // The keyboard's menu of the row: the author's profile (and a retweet's retweeter), each link
    // of the text, each picture or video, then the row actions; none for a row without a status.
    // Deletes itself when closed.
    QMenu* showKeyboardMenu(kit::IndexPath path, const QPoint& globalPosition);
    // The row actions (Reply, Quote, Retweet, Like), each with its key; they act on the selected row.
    const QList<QAction*>& rowActions() const { return rowActions_; }
    // What the row actions do while no row is selected (a screen whose own status is no selectable
    // row); by default nothing.
    void setUnselectedActions(std::function<void(settings::StatusAction)> perform);

    // kit::TableViewDelegate
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;
    void contextMenuRequested(kit::TableView& table, kit::IndexPath path, const QPoint& globalPosition) override;
    void keyboardMenuRequested(kit::TableView& table, std::optional<kit::IndexPath> path,
                               const QPoint& globalPosition) override;

    // StatusTableViewCellDelegate
    void didTapAvatar(StatusTableViewCell* cell) override;
    void didTapInReplyTo(StatusTableViewCell* cell) override;
    void didTapQuotedStatus(StatusTableViewCell* cell) override;
    void didTapRetweetedBy(StatusTableViewCell* cell) override;
    void didSelectLink(StatusTableViewCell* cell, const StatusLink& link) override;
    void didLongPressLink(StatusTableViewCell* cell, const StatusLink& link, QWidget* sourceView,
                          const QPoint& point) override;
    void didSelectMedia(StatusTableViewCell* cell, const model::MediaEntity& entity) override;
    void didSelectImage(StatusTableViewCell* cell, int index, const QList<model::MediaEntity>& entities) override;
    void didSelectAction(StatusTableViewCell* cell, settings::StatusAction action) override;

    // StatusReplyTableViewCellDelegate: the compact rows around a focused status, whose avatar and
    // quoted box open the row's own author and quote (a retweet's row opens the retweeter).
    void didTapAvatar(StatusReplyTableViewCell* cell) override;
    void didTapQuotedStatus(StatusReplyTableViewCell* cell) override;
    void didSelectLink(const StatusLink& link) override;
    void didLongPressLink(const StatusLink& link, QWidget* sourceView, const QPoint& point) override;
    void didSelectMedia(const model::MediaEntity& entity) override;
    void didSelectImage(int index, const QList<model::MediaEntity>& entities) override;

private:
    // Opens the index-th medium of the status at path as a tap on its tile does.
    void openMedium(RowRoutes& routes, kit::IndexPath path, int index);
    std::optional<kit::IndexPath> pathOf(kit::TableViewCell* cell) const;
    std::optional<model::Status> statusOf(kit::TableViewCell* cell) const;
    void toggle(kit::IndexPath path, const model::Status& rowStatus, settings::StatusAction action);
    void addRowActions();
    void performOnSelection(settings::StatusAction action);

    QPointer<kit::TableView> table_;
    model::Account account_;
    StatusAt statusAt_;
    WeakDelegate<RowRoutes> routes_;
    std::function<void(QMenu*)> menuTheme_;
    QList<QAction*> rowActions_;
    std::function<void(settings::StatusAction)> unselectedActions_;
};

} // namespace nuvra::status
