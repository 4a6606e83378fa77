#include "timeline_screens/BookmarksViewController.h"

#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "kit/Icons.h"
#include "kit/NavigationItem.h"
#include "status/StatusLink.h"
#include "store/Realm.h"
#include "timeline_screens/BookmarkCells.h"
#include "timeline_screens/ToolbarAvatarView.h"
#include "platform/Guarded.h"

#include <QMenu>
#include <QShortcut>
#include <QToolButton>

namespace nuvra::timeline_screens {

BookmarksViewController::BookmarksViewController(const model::Account& account, bool docked, QWidget* parent)
    : QWidget(parent),
      account_(account),
      docked_(docked),
      tableView_(new kit::TableView(this)),
      router_(nullptr),
      loadingView_(new kit::LoadingCover(this)),
      emptyView_(new kit::EmptyStateView(this)) {
    platform::assertMainThread("BookmarksViewController");
    setObjectName(QStringLiteral("BookmarksViewController"));
    router_ = new status::StatusRowRouter(
        tableView_, account_,
        [this](kit::IndexPath path) -> std::optional<model::Status> {
            const model::Bookmark bookmark = bookmarkAt(path.row);
            if (bookmark.isNull() || bookmark.status().isNull())
                return std::nullopt;
            return bookmark.status();
        },
        this);
    router_->setMenuTheme([this](QMenu* menu) { menu->setPalette(menuPalette_); });

    if (const store::RealmRef realm = store::Realm::openDefault())
        bookmarks_ = model::Bookmark::shownOfAccount(*realm, account_.id());

    emptyView_->showMessage(tr("No bookmarks"));
    emptyView_->hide();
    tableView_->setAccessibleName(tr("Bookmarks"));
    tableView_->registerCell(QString(status::StatusTableViewCell::kIdentifier),
                             [] { return new BookmarkStatusTableViewCell(); });
    tableView_->registerCell(QString(BookmarkUrlViewCell::kIdentifier), [] { return new BookmarkUrlViewCell(); });
    tableView_->setEstimatedRowHeight(kEstimatedRowHeight);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    setupNavigationItems();
    // Delete removes the selected row, as a swipe does.
    for (const QKeySequence& key : {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)})
        new QShortcut(key, tableView_, this, &BookmarksViewController::removeSelectedRow,
                      Qt::WidgetWithChildrenShortcut);
    loadingView_->show();
    loadingView_->raise();

    if (!bookmarks_.isNull())
        token_ = bookmarks_.observe(
            platform::guarded(this, [this](const store::CollectionChange& change) { handleChange(change); }));
    registerForThemeChanges();
    registerForTextSizeChanges();
}

BookmarksViewController::~BookmarksViewController() {
    token_.invalidate();
    // The page fetches end with the screen: nothing they would bring is shown any more.
    for (const timelines::bookmarks::PageFetch& fetch : std::as_const(operationsInProgress_))
        fetch.cancel();
    delete tableView_;
    tableView_ = nullptr;
}

void BookmarksViewController::setupNavigationItems() {
    kit::NavigationItem* item = kit::NavigationItem::of(this);
    item->setTitle(tr("Bookmarks"));
    item->setBackTitle(docked_ ? std::optional<QString>(QString()) : std::nullopt);
    if (!docked_) {
        auto* avatar = new ToolbarAvatarView;
        avatar->setObjectName(QStringLiteral("avatarButton"));
        avatar->setAccessibleName(tr("Accounts"));
        avatar->avatar()->setImage(account_.profileImageUrl());
        connect(avatar, &ToolbarAvatarView::tapped, this, [this] {
            if (status::ScreenRoutes* r = screenRoutes())
                r->showMenu();
        });
        item->setLeftItems({avatar});
    }
    auto* clear = new QToolButton;
    clear->setObjectName(QStringLiteral("clearBookmarksButton"));
    clear->setAutoRaise(true);
    clear->setAccessibleName(tr("Clear all bookmarks"));
    clear->setToolTip(tr("Clear all bookmarks"));
    connect(clear, &QToolButton::clicked, this, [this, clear] { deleteAll(clear); });
    clearButton_ = clear;
    item->setRightItems({clear});
}

model::Bookmark BookmarksViewController::bookmarkAt(int row) const {
    if (bookmarks_.isNull() || row < 0 || row >= bookmarks_.count())
        return {};
    return model::Bookmark(bookmarks_.at(row));
}

// ---- the store's changes ---------------------------------------------------------------------------

void BookmarksViewController::handleChange(const store::CollectionChange& change) {
    if (change.kind == store::CollectionChange::Kind::Error) {
        qCWarning(lcTimelines) << "bookmarks could not be read:" << change.error;
        loadingView_->hide();
        emptyView_->showError(tr("Bookmarks could not be read."));
        emptyView_->show();
        return;
    }
    if (change.kind == store::CollectionChange::Kind::Initial || !delivered_) {
        delivered_ = true;
        tableView_->reloadData();
    } else {
        kit::TableViewUpdates updates;
        for (int row : change.deletions)
            updates.deletions.append({0, row});
        for (int row : change.insertions)
            updates.insertions.append({0, row});
        for (int row : change.modifications)
            updates.reloads.append({0, row});
        tableView_->performBatchUpdates(updates);
    }
    updateEmptyState();
}

void BookmarksViewController::updateEmptyState() {
    loadingView_->hide();
    const bool empty = bookmarks_.isNull() || bookmarks_.isEmpty();
    if (empty)
        emptyView_->showMessage(tr("No bookmarks"));
    emptyView_->setVisible(empty);
    emptyView_->raise();
}

// ---- rows ---------------------------------------------------------------------------------------------

int BookmarksViewController::numberOfRows(const kit::TableView&, int) const {
    return delivered_ && !bookmarks_.isNull() ? int(bookmarks_.count()) : 0;
}

QString BookmarksViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    const model::Bookmark bookmark = bookmarkAt(path.row);
    return bookmark.isNull() ? QString::number(path.row) : QString::number(bookmark.object().rowId());
}

void BookmarksViewController::removeBookmark(const model::Bookmark& bookmark) {
    if (bookmark.isNull() || !bookmark.object().isValid())
        return;
    if (const store::MaybeError error = timelines::bookmarks::deleteBookmark(bookmark))
        qCWarning(lcTimelines) << "the bookmark could not be removed:" << error->message;
}

void BookmarksViewController::removeSelectedRow() {
    const std::optional<kit::IndexPath> selected = tableView_->selectedRow();
    if (!selected)
        return;
    const model::Bookmark bookmark = bookmarkAt(selected->row);
    // The selection moves on to the row that takes the removed one's place (or the one above it at
    // the end), so the next Delete goes on down the list.
    const int rows = tableView_->numberOfRows(0);
    if (rows > 1)
        tableView_->selectRow(kit::IndexPath{0, selected->row + 1 < rows ? selected->row + 1 : selected->row - 1});
    removeBookmark(bookmark);
}

kit::TableViewCell* BookmarksViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    const model::Bookmark bookmark = bookmarkAt(path.row);
    const auto remove = platform::guarded(this, [this, bookmark] { removeBookmark(bookmark); });
    if (const model::Status status = bookmark.status(); !status.isNull()) {
        auto* cell = static_cast<BookmarkStatusTableViewCell*>(
            table.dequeueReusableCell(QString(status::StatusTableViewCell::kIdentifier)));
        cell->setStatusDelegate(router_);
        cell->configure(status);
        cell->onMarkAsRead = remove;
        return cell;
    }
    auto* cell =
        static_cast<BookmarkUrlViewCell*>(table.dequeueReusableCell(QString(BookmarkUrlViewCell::kIdentifier)));
    const model::BookmarkUrl url = bookmark.url();
    cell->configure(url);
    cell->onMarkAsRead = remove;
    fetchTitleIfNeeded(url);
    return cell;
}

void BookmarksViewController::fetchTitleIfNeeded(const model::BookmarkUrl& url) {
    if (url.isNull() || url.loaded() || url.failed())
        return;
    const qint64 rowId = url.object().rowId();
    // Once per link: a fetch whose outcome could not be stored is not repeated on every redraw.
    if (operationsInProgress_.contains(rowId) || askedFor_.contains(rowId))
        return;
    askedFor_.insert(rowId);
    operationsInProgress_.insert(rowId, {});
    const auto ended = platform::guarded(this, [this, rowId] { operationsInProgress_.remove(rowId); });
    const timelines::bookmarks::PageFetch fetch =
        timelines::bookmarks::fetchPageDetails(url, [ended] { platform::runOnMainNowOrLater(ended); });
    // A fetch that ended at once (an address that is no web address) has removed its entry already.
    if (const auto entry = operationsInProgress_.find(rowId); entry != operationsInProgress_.end())
        *entry = fetch;
}

void BookmarksViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
    const model::Bookmark bookmark = bookmarkAt(path.row);
    if (bookmark.isNull())
        return;
    if (!bookmark.status().isNull()) {
        router_->selectRow(path);
        return;
    }
    const model::BookmarkUrl url = bookmark.url();
    if (url.isNull())
        return;
    const std::optional<status::StatusLink> link = status::StatusLink::fromValue(url.url());
    if (link && link->kind == status::StatusLink::Kind::web && routes())
        routes()->didSelectLink(*link);
    Q_UNUSED(table);
}

void BookmarksViewController::contextMenuRequested(kit::TableView& table, kit::IndexPath path,
                                                   const QPoint& globalPosition) {
    if (!bookmarkAt(path.row).status().isNull())
        router_->contextMenuRequested(table, path, globalPosition);
}

void BookmarksViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* layer :
         {static_cast<QWidget*>(tableView_), static_cast<QWidget*>(loadingView_), static_cast<QWidget*>(emptyView_)})
        layer->setGeometry(rect());
}

void BookmarksViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    tableView_->selectRow(std::nullopt);
}

// ---- clearing ----------------------------------------------------------------------------------------

QMenu* BookmarksViewController::deleteAll(QWidget* sender) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("clearBookmarksMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setPalette(menuPalette_);
    menu->addAction(tr("Cancel"));
    QAction* clear = menu->addAction(tr("Clear all bookmarks"));
    clear->setObjectName(QStringLiteral("clearAllBookmarks"));
    const QString accountId = account_.id();
    connect(clear, &QAction::triggered, this, [accountId] {
        if (const store::MaybeError error = timelines::bookmarks::deleteAllBookmarks(accountId))
            qCWarning(lcTimelines) << "bookmarks could not be cleared:" << error->message;
    });
    const QPoint at = sender ? sender->mapToGlobal(QPoint(0, sender->height())) : mapToGlobal(rect().center());
    menu->popup(at);
    return menu;
}

// ---- look ---------------------------------------------------------------------------------------------

void BookmarksViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    theme.applyListPalette(tableView_, theme.secondaryBackground(), tint);
    QPalette empty = emptyView_->palette();
    empty.setColor(QPalette::Window, theme.secondaryBackground());
    empty.setColor(QPalette::WindowText, theme.secondaryTextColor());
    emptyView_->setPalette(empty);
    menuPalette_ = theme.menuPalette(tint);
    if (auto* button = qobject_cast<QToolButton*>(clearButton_))
        button->setIcon(kit::Icons::icon(QStringLiteral("Mark All Read"), theme.primaryTextColor()));
}

void BookmarksViewController::onTextSizeChange(double) {
    if (!bookmarks_.isNull() && !bookmarks_.isEmpty() && loadingView_->isHidden())
        tableView_->reloadData();
}

} // namespace nuvra::timeline_screens
