/*
 * Turns events on a table of statuses into calls on the routes of the screen that shows it. A
 * cell's event arrives with the cell; pathOf asks the table which row it has now, statusOf looks
 * up the status there through statusAt_, and the matching route is called. When a needed row,
 * status or route is absent, the event is dropped. Likes and retweets take another way: toggle
 * sends the request from here, flips the mark in the cell and puts it back on failure.
 */
#include "status/StatusRowRouter.h"

#include "kit/PreviewMenu.h"
#include "model/Announcements.h"
#include "platform/MainThread.h"
#include "status/StatusTableViewCell.h"
#include "api/FailureMessage.h"
#include "timelines/StatusToggles.h"
#include "timelines/TimelineAccount.h"

#include <QMenu>
#include <QTimer>

namespace nuvra::status {

StatusRowRouter::StatusRowRouter(kit::TableView* table, const model::Account& account, StatusAt statusAt,
                                 QObject* parent)
    : QObject(parent), table_(table), account_(account), statusAt_(std::move(statusAt)) {
    platform::assertMainThread("StatusRowRouter");
    addRowActions();
}

// The row is looked up at each event and not remembered, because a cell can be recycled for
// another row.
std::optional<kit::IndexPath> StatusRowRouter::pathOf(kit::TableViewCell* cell) const {
    return table_ ? table_->indexPathForCell(cell) : std::nullopt;
}

std::optional<model::Status> StatusRowRouter::statusOf(kit::TableViewCell* cell) const {
    const std::optional<kit::IndexPath> path = pathOf(cell);
    return path ? statusAt_(*path) : std::nullopt;
}

// ---- the table ----------------------------------------------------------------------------------

void StatusRowRouter::selectRow(kit::IndexPath path) {
    const std::optional<model::Status> status = statusAt_(path);
    if (status && routes())
        routes()->didSelectStatus(*status);
}

void StatusRowRouter::didSelectRow(kit::TableView&, kit::IndexPath path) {
    selectRow(path);
}

void StatusRowRouter::contextMenuRequested(kit::TableView& table, kit::IndexPath, const QPoint& globalPosition) {
    // The table finds rows by viewport coordinates, while the popup needs the global point, so
    // both are passed on.
    showContextMenu(table.viewport()->mapFromGlobal(globalPosition), globalPosition);
}

// Builds the menu and its preview for the row under the point and pops them up. Returns the menu,
// or null when there is no row, status, item, menu or preview, in which case nothing is shown.
QMenu* StatusRowRouter::showContextMenu(const QPoint& viewportPoint, const QPoint& globalPosition) {
    if (!table_ || !routes())
        return nullptr;
    const std::optional<kit::IndexPath> path = table_->indexPathAt(viewportPoint);
    if (!path)
        return nullptr;
    // A cross cast to the interface: it gives null both for a missing cell and for a kind of cell
    // that offers no context menu.
    auto* cell = dynamic_cast<StatusCellContextMenuSource*>(table_->cellForRow(*path));
    const std::optional<model::Status> status = statusAt_(*path);
    if (!cell || !status)
        return nullptr;
    // The item depends on where in the cell the press fell, so the point is converted to the
    // cell's own coordinates. QWidget::mapFrom requires the viewport to be an ancestor of the
    // cell's widget.
    const std::optional<ContextMenuItem> item =
        cell->contextMenuItem(*status, cell->cellView()->mapFrom(table_->viewport(), viewportPoint));
    if (!item)
        return nullptr;
    QMenu* menu = routes()->contextMenu(*item);
    if (!menu)
        return nullptr;
    QWidget* preview = routes()->previewController(*item);
    if (!preview) {
        // No presenter has received the menu yet, so it has to be deleted here.
        delete menu;
        return nullptr;
    }
    // Must come before the presenter copies the menu's palette below, or the preview would get the
    // colours from before theming.
    if (menuTheme_)
        menuTheme_(menu);
    auto* presenter = new kit::PreviewMenu(menu, preview, table_);
    presenter->setPalette(menu->palette());
    // The committed preview is handed to the routes. They are asked for again because they may
    // have gone while the menu was open; the widget is then deleted here so that it does not leak.
    // With this as context, the connection ends with the router.
    connect(presenter, &kit::PreviewMenu::committed, this, [this](QWidget* committed) {
        if (RowRoutes* routes = this->routes())
            routes->commitPreview(committed);
        else
            delete committed;
    });
    presenter->popup(globalPosition);
    return menu;
}

// ---- the cells ----------------------------------------------------------------------------------

void StatusRowRouter::didTapAvatar(StatusTableViewCell* cell) {
    const std::optional<model::Status> status = statusOf(cell);
    if (!status || !routes())
        return;
    // A retweet's row shows, and opens, the author of the status it carries.
    routes()->didSelectUser(status->shownStatus().user());
}

void StatusRowRouter::didTapInReplyTo(StatusTableViewCell* cell) {
    const std::optional<model::Status> status = statusOf(cell);
    if (status && routes())
        routes()->didSelectConversationOf(*status);
}

void StatusRowRouter::didTapQuotedStatus(StatusTableViewCell* cell) {
    const std::optional<model::Status> status = statusOf(cell);
    if (!status || !routes())
        return;
    // For a retweet the quote belongs to the status it carries, so it is read from shownStatus. A
    // status without a quote ignores the tap.
    const model::Status quoted = status->shownStatus().quotedStatus();
    if (!quoted.isNull())
        routes()->didSelectStatus(quoted);
}

void StatusRowRouter::didTapRetweetedBy(StatusTableViewCell* cell) {
    const std::optional<model::Status> status = statusOf(cell);
    // Opens the author of the row's own status, who is the retweeter, whereas an avatar tap opens
    // the author of the shown status.
    if (status && routes())
        routes()->didSelectUser(status->user());
}

void StatusRowRouter::didSelectLink(StatusTableViewCell*, const StatusLink& link) {
    if (routes())
        routes()->didSelectLink(link);
}

void StatusRowRouter::didLongPressLink(StatusTableViewCell*, const StatusLink& link, QWidget* sourceView,
                                       const QPoint& point) {
    if (routes())
        routes()->didLongPressLink(link, sourceView, point);
}

void StatusRowRouter::didSelectMedia(StatusTableViewCell* cell, const model::MediaEntity& entity) {
    if (!routes())
        return;
    // The pager keeps the status as long as it is open, longer than a stored row may live.
    std::optional<model::Status> status = statusOf(cell);
    if (status)
        status = model::Status(status->object().detached());
    // The status is optional here: media still opens when the cell no longer has a row.
    routes()->didSelectMedia(entity, status);
}

void StatusRowRouter::didSelectImage(StatusTableViewCell*, int index, const QList<model::MediaEntity>& entities) {
    if (routes())
        routes()->didSelectImage(index, entities);
}

void StatusRowRouter::didSelectAction(StatusTableViewCell* cell, settings::StatusAction action) {
    // The path is kept next to the status because toggle needs it to identify the row.
    const std::optional<kit::IndexPath> path = pathOf(cell);
    const std::optional<model::Status> status = path ? statusAt_(*path) : std::nullopt;
    if (!status)
        return;
    // These two are handled here and work without routes; other actions are left to the screen,
    // with the cell they came from.
    if (action == settings::StatusAction::like || action == settings::StatusAction::retweet)
        toggle(*path, *status, action);
    else if (routes())
        routes()->perform(action, *status, cell);
}

// ---- the compact rows around a focused status -------------------------------------------------------

void StatusRowRouter::didTapAvatar(StatusReplyTableViewCell* cell) {
    const std::optional<model::Status> status = statusOf(cell);
    if (status && routes() && !status->user().isNull())
        routes()->didSelectUser(status->user());
}

void StatusRowRouter::didTapQuotedStatus(StatusReplyTableViewCell* cell) {
    const std::optional<model::Status> status = statusOf(cell);
    if (!status || !routes())
        return;
    const model::Status quoted = status->quotedStatus();
    if (!quoted.isNull())
        routes()->didSelectStatus(quoted);
}

void StatusRowRouter::didSelectLink(const StatusLink& link) {
    if (routes())
        routes()->didSelectLink(link);
}

void StatusRowRouter::didLongPressLink(const StatusLink& link, QWidget* sourceView, const QPoint& point) {
    if (routes())
        routes()->didLongPressLink(link, sourceView, point);
}

void StatusRowRouter::didSelectMedia(const model::MediaEntity& entity) {
    // This callback carries no cell, so there is no row from which to look up a status.
    if (routes())
        routes()->didSelectMedia(entity, std::nullopt);
}

void StatusRowRouter::didSelectImage(int index, const QList<model::MediaEntity>& entities) {
    if (routes())
        routes()->didSelectImage(index, entities);
}

// Flips the mark at once, before the service answers; the stored status follows the answer.
void StatusRowRouter::toggle(kit::IndexPath path, const model::Status& rowStatus, settings::StatusAction action) {
    const bool like = action == settings::StatusAction::like;
    // Rows can move while the request runs, so the row is remembered by its identifier; the path
    // could by then point at another status.
    const QString rowId = table_->identifierForRow(path);
    // A retweet's row shows, and toggles, the marks of the status it carries.
    const model::Status status = rowStatus.shownStatus();
    // Read before the request starts, as both later updates derive from it: if was is false, the
    // mark is set to true, and a failure sets it back to false.
    const bool was = like ? status.likedByMe() : status.retweetedByMe();
    // The row's cell now, if it is on screen (cells are recycled while a request runs).
    const auto cellShowing = [table = table_, rowId]() -> StatusTableViewCell* {
        if (!table)
            return nullptr;
        const std::optional<kit::IndexPath> shown = table->indexPathForIdentifier(rowId);
        return shown ? dynamic_cast<StatusTableViewCell*>(table->cellForRow(*shown)) : nullptr;
    };
    // A null cell means the row is not on screen now, so there is no mark to change.
    const auto setMark = [like](StatusTableViewCell* shown, bool marked) {
        if (!shown)
            return;
        if (like)
            shown->setLiked(marked, true);
        else
            shown->setRetweeted(marked, true);
    };
    // Captures values and not this, so an answer can still be handled after the router is
    // destroyed. The error is posted even when the row has scrolled away.
    auto failure = [cellShowing, setMark, was, like](const api::RequestError& error) {
        setMark(cellShowing(), was);
        model::Announcements::postError(
            (like ? tr("Could not like the tweet: %1") : tr("Could not retweet: %1")).arg(api::failureMessage(error)));
    };
    const timelines::TimelineAccount account = timelines::TimelineAccount::of(account_);
    // Success needs no work here, since the mark already shows the new state.
    const auto ignore = [](bool, const std::optional<model::Status>&) {};
    if (like)
        timelines::toggleLike(status, account, ignore, std::move(failure));
    else
        timelines::toggleRetweet(status, account, ignore, std::move(failure));
    // Runs once control is back in the event loop, outside the cell's own tap handling, and looks
    // the cell up at that moment. With this as context, the call is dropped if the router is
    // destroyed first.
    QTimer::singleShot(0, this, [cellShowing, setMark, was] { setMark(cellShowing(), !was); });
}

} // namespace nuvra::status
