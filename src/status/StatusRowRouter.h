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

class QMenu;

namespace nuvra::status {

class StatusTableViewCell;

// Turns what the status rows of one table ask into the routes of the screen's host, given the
// status at a row. The status cells report to it (it is their StatusTableViewCellDelegate), and as
// the table's delegate it opens a selected row's status and a row's context menu with its preview
// (a screen with a table delegate of its own calls selectRow and showContextMenu from it). Like
// and retweet it toggles itself: the mark flips at once, the stored status follows the service's
// answer, and a request that fails puts the mark back on the row's cell and says so in the banner.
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

    // kit::TableViewDelegate
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;
    void contextMenuRequested(kit::TableView& table, kit::IndexPath path, const QPoint& globalPosition) override;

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
    std::optional<kit::IndexPath> pathOf(kit::TableViewCell* cell) const;
    std::optional<model::Status> statusOf(kit::TableViewCell* cell) const;
    void toggle(kit::IndexPath path, const model::Status& rowStatus, settings::StatusAction action);

    QPointer<kit::TableView> table_;
    model::Account account_;
    StatusAt statusAt_;
    WeakDelegate<RowRoutes> routes_;
    std::function<void(QMenu*)> menuTheme_;
};

} // namespace nuvra::status
