// The timeline view's answers to the user: bar items, the more-menu with the retweet switch, the
// cells' reports, like and retweet, context menus with previews, and the search field.
#include "timeline_screens/TimelineView.h"

#include "model/EventObserver.h"
#include "kit/Icons.h"
#include "kit/NavigationItem.h"
#include "kit/PreviewMenu.h"
#include "status/StatusTableViewCell.h"
#include "store/Realm.h"
#include "timelines/StatusToggles.h"

#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace nuvra::timeline_screens {

// ---- bar items and the more-menu -------------------------------------------------------------------

QWidget* TimelineView::avatarButton() {
    auto* button = new ToolbarAvatarView;
    button->setObjectName(QStringLiteral("avatarButton"));
    button->avatar()->setImage(account_.profileImageUrl());
    QPointer<TimelineView> weak(this);
    connect(button, &ToolbarAvatarView::tapped, this, [weak] {
        if (weak && weak->delegate())
            weak->delegate()->didTapAvatar(weak);
    });
    return button;
}

QList<QWidget*> TimelineView::moreButtons() {
    if (!controller_->canToggleRetweets())
        return {};
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("moreButton"));
    button->setAutoRaise(true);
    button->setIcon(kit::Icons::icon(QStringLiteral("ellipsis"), palette().color(QPalette::ButtonText)));
    button->setAccessibleName(tr("More"));
    connect(button, &QToolButton::clicked, this, [this, button] { moreMenu(button); });
    return {button};
}

void TimelineView::setupNavigationItems() {
    kit::NavigationItem* item = kit::NavigationItem::of(this);
    item->setTitle(title_);
    // Docked columns push screens whose back button shows the arrow alone.
    item->setBackTitle(docked_ ? std::optional<QString>(QString()) : std::nullopt);
    for (const QPointer<QWidget>& old : item->leftItems() + item->rightItems())
        if (old)
            old->deleteLater();
    item->setLeftItems(docked_ ? QList<QWidget*>{} : QList<QWidget*>{avatarButton()});
    item->setRightItems(moreButtons());
}

QList<QAction*> TimelineView::moreMenuActions(QMenu* menu) {
    const bool showing = controller_->showRetweets();
    auto* action = new QAction(showing ? tr("Hide Retweets") : tr("Show Retweets"), menu);
    QPointer<TimelineView> weak(this);
    connect(action, &QAction::triggered, this, [weak, showing] {
        if (weak)
            weak->setShowRetweets(!showing);
    });
    return {action};
}

QMenu* TimelineView::moreMenu(QWidget* sender) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("moreMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (column_ && column_->object().isValid()) {
        if (const std::optional<model::ColumnType> type = column_->columnType())
            menu->setTitle(type->title());
    }
    if (!menu->title().isEmpty())
        menu->addSection(menu->title());
    menu->addActions(moreMenuActions(menu));
    menu->addSeparator();
    menu->addAction(tr("Cancel"));
    applyMenuTheme(menu);
    const QPoint at = sender ? sender->mapToGlobal(QPoint(0, sender->height())) : mapToGlobal(QPoint(width() / 2, 0));
    menu->popup(at);
    return menu;
}

void TimelineView::setShowRetweets(bool value) {
    saveLastRead();
    controller_->setShowRetweets(value);
    if (column_ && column_->object().isValid()) {
        if (const store::RealmRef realm = store::Realm::openDefault())
            realm->safeWrite(controller_->notificationTokens().value_or(store::TokenList{}),
                             [&] { column_->setShowRetweets(value); });
    }
}

// ---- the cells' reports ----------------------------------------------------------------------------

void TimelineView::didTapAvatar(status::StatusTableViewCell* cell) {
    const std::optional<int> row = rowOf(cell);
    if (row && delegate())
        delegate()->didSelectUser(this, controller_->author(*row));
}

void TimelineView::didTapInReplyTo(status::StatusTableViewCell* cell) {
    const std::optional<int> row = rowOf(cell);
    if (row && delegate())
        delegate()->didSelectConversationOf(this, controller_->statusAt(*row));
}

void TimelineView::didTapQuotedStatus(status::StatusTableViewCell* cell) {
    const std::optional<int> row = rowOf(cell);
    if (!row || !delegate())
        return;
    const model::Status status = controller_->statusAt(*row);
    const model::Status retweeted = status.retweetedStatus();
    const model::Status quoted = retweeted.isNull() ? status.quotedStatus() : retweeted.quotedStatus();
    if (!quoted.isNull())
        delegate()->didSelectStatus(this, quoted);
}

void TimelineView::didTapRetweetedBy(status::StatusTableViewCell* cell) {
    const std::optional<int> row = rowOf(cell);
    if (row && delegate())
        delegate()->didSelectUser(this, controller_->statusAt(*row).user());
}

void TimelineView::didSelectLink(status::StatusTableViewCell*, const status::StatusLink& link) {
    if (delegate())
        delegate()->didSelectLink(this, link);
}

void TimelineView::didLongPressLink(status::StatusTableViewCell*, const status::StatusLink& link, QWidget* sourceView,
                                    const QPoint& point) {
    if (delegate())
        delegate()->didLongPressLink(this, link, sourceView, point);
}

void TimelineView::didSelectMedia(status::StatusTableViewCell*, const model::MediaEntity& entity) {
    if (delegate())
        delegate()->didSelectMedia(this, entity, std::nullopt);
}

void TimelineView::didSelectImage(status::StatusTableViewCell*, int index, const QList<model::MediaEntity>& entities) {
    if (delegate())
        delegate()->didSelectImage(this, index, entities);
}

void TimelineView::didSelectAction(status::StatusTableViewCell* cell, status::StatusAction action) {
    const std::optional<int> row = rowOf(cell);
    if (!row)
        return;
    if (action == status::StatusAction::like || action == status::StatusAction::retweet) {
        toggle(cell, action);
        return;
    }
    if (delegate())
        delegate()->perform(this, action, controller_->statusAt(*row), cell);
}

// Flips the mark at once, before the service answers; the stored status follows the answer. A
// request that fails puts the mark back on the row's cell and says so in the banner.
void TimelineView::toggle(status::StatusTableViewCell* cell, status::StatusAction action) {
    const std::optional<int> row = rowOf(cell);
    if (!row)
        return;
    const bool like = action == status::StatusAction::like;
    const model::Status rowStatus = controller_->statusAt(*row);
    const QString rowId = tableView_->identifierForRow({0, *row});
    // A retweet's row shows, and toggles, the marks of the status it carries.
    const model::Status status = rowStatus.retweetedStatus().isNull() ? rowStatus : rowStatus.retweetedStatus();
    const bool was = like ? status.likedByMe() : status.retweetedByMe();
    QPointer<TimelineView> weak(this);
    // The row's cell now, if it is on screen (cells are recycled while a request runs).
    const auto cellShowing = [weak, rowId]() -> status::StatusTableViewCell* {
        if (!weak)
            return nullptr;
        const std::optional<kit::IndexPath> path = weak->tableView_->indexPathForIdentifier(rowId);
        return path ? dynamic_cast<status::StatusTableViewCell*>(weak->tableView_->cellForRow(*path)) : nullptr;
    };
    const auto setMark = [like](status::StatusTableViewCell* shown, bool marked) {
        if (!shown)
            return;
        if (like)
            shown->setLiked(marked, true);
        else
            shown->setRetweeted(marked, true);
    };
    auto failure = [cellShowing, setMark, was, like](const api::RequestError& error) {
        setMark(cellShowing(), was);
        model::EventObserver::postError(
            (like ? tr("Could not like the tweet: %1") : tr("Could not retweet: %1")).arg(error.description()));
    };
    const timelines::TimelineAccount account = timelines::TimelineAccount::of(account_);
    if (like)
        timelines::toggleLike(
            status, account, [](bool, const std::optional<model::Status>&) {}, std::move(failure));
    else
        timelines::toggleRetweet(
            status, account, [](bool, const std::optional<model::Status>&) {}, std::move(failure));
    QTimer::singleShot(0, this, [cellShowing, setMark, was] { setMark(cellShowing(), !was); });
}

void TimelineView::applyMenuTheme(QMenu* menu) const {
    menu->setPalette(menuPalette_);
    const QColor text = menuPalette_.color(QPalette::Text);
    for (QAction* action : menu->actions()) {
        const QString symbol = action->property("symbol").toString();
        if (!symbol.isEmpty())
            action->setIcon(kit::Icons::icon(symbol, text));
    }
}

// ---- context menus -----------------------------------------------------------------------------------

void TimelineView::contextMenuRequested(kit::TableView& table, kit::IndexPath, const QPoint& globalPosition) {
    showContextMenu(table.viewport()->mapFromGlobal(globalPosition), globalPosition);
}

QMenu* TimelineView::showContextMenu(const QPoint& viewportPoint, const QPoint& globalPosition) {
    const std::optional<kit::IndexPath> path = tableView_->indexPathAt(viewportPoint);
    if (!path || path->row >= controller_->count())
        return nullptr;
    auto* cell = dynamic_cast<status::StatusTableViewCell*>(tableView_->cellForRow(*path));
    if (!cell || !delegate())
        return nullptr;
    const QPoint inCell = cell->mapFrom(tableView_->viewport(), viewportPoint);
    const std::optional<status::ContextMenuItem> item = cell->contextMenuItem(controller_->statusAt(path->row), inCell);
    if (!item)
        return nullptr;
    QMenu* menu = delegate()->contextMenu(this, *item);
    if (!menu)
        return nullptr;
    QWidget* preview = delegate()->previewController(this, *item);
    if (!preview) {
        delete menu;
        return nullptr;
    }
    applyMenuTheme(menu);
    auto* presenter = new kit::PreviewMenu(menu, preview, this);
    presenter->setPalette(menuPalette_);
    QPointer<TimelineView> weak(this);
    connect(presenter, &kit::PreviewMenu::committed, this, [weak](QWidget* committed) {
        if (!weak || !weak->delegate()) {
            delete committed;
            return;
        }
        weak->delegate()->commitPreview(weak, committed);
        emit weak->previewCommitted(committed);
    });
    presenter->popup(globalPosition);
    return menu;
}

// ---- search field ---------------------------------------------------------------------------------------

void TimelineView::searchTextChanged(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        controller_->setSearchQuery(trimmed);
        return;
    }
    saveLastRead();
    controller_->setSearchQuery(std::nullopt);
}

void TimelineView::dismissSearch() {
    searchField_->clear();
    saveLastRead();
    controller_->setSearchQuery(std::nullopt);
}

} // namespace nuvra::timeline_screens
