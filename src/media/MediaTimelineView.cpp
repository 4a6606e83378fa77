/*
 * Flattens the statuses of a timeline into a list of media tiles and serves that list to a
 * collection view. Whatever the controller reports through reload() or update() ends in rebuild(),
 * which refills items_ and reloads the view; the data source and delegate methods then look tiles
 * up in items_ by row. Loading starts when the screen is first shown and goes on page by page as
 * the last tile appears. Taps on tiles and links leave through routes_, which may be unset. The
 * controller may be null too, so its users check it first.
 */
#include "media/MediaTimelineView.h"

#include "kit/Icons.h"
#include "kit/ImageView.h"
#include "kit/LoadingCover.h"
#include "kit/NavigationItem.h"
#include "media/MediaViewCell.h"
#include "status/ColumnMoreMenu.h"
#include "status/ContextMenuItem.h"
#include "status/ContextMenuWithPreview.h"
#include "status/StatusLink.h"
#include "store/Realm.h"
#include "timelines/PersistedTimelineController.h"
#include "timelines/StatusToggles.h"
#include "timelines/TimelineAccount.h"
#include "timelines/TwitterSavedSearchController.h"

#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

namespace nuvra::media {

namespace {

std::unique_ptr<kit::WaterfallLayout> oneColumn() {
    auto layout = std::make_unique<kit::WaterfallLayout>();
    layout->setColumnCount(1);
    // The margins run left, top, right, bottom: tiles touch both sides, with 12 of space above the
    // first and below the last.
    layout->setSectionInset(QMarginsF(0, 12, 0, 12));
    return layout;
}

} // namespace

MediaTimelineView::MediaTimelineView(const model::Account& account, const model::MediaTimeline& mediaTimeline,
                                     std::optional<model::Column> column, QWidget* parent)
    : QWidget(parent),
      account_(account),
      column_(std::move(column)),
      collectionView_(new kit::CollectionView(oneColumn(), this)),
      loadingView_(new kit::LoadingCover(this)),
      emptyLabel_(new QLabel(tr("No tweets"), this)) {
    switch (mediaTimeline.kind()) {
    case model::MediaTimeline::Kind::list:
        controller_ = timelines::TwitterListController::create(account, mediaTimeline.list(), this);
        title_ = mediaTimeline.list().name();
        break;
    case model::MediaTimeline::Kind::savedSearch:
        controller_ = timelines::TwitterSavedSearchController::create(account, mediaTimeline.savedSearch(), this);
        title_ = mediaTimeline.savedSearch().name();
        break;
    case model::MediaTimeline::Kind::timeline:
        controller_ = timelines::HomeTimelineController::create(account, this);
        title_ = tr("Timeline");
        break;
    }
    setUp();
}

MediaTimelineView::MediaTimelineView(
    const model::Account& account,
    std::function<std::shared_ptr<timelines::TimelineController>(timelines::TimelineListView*)> make, QWidget* parent)
    : QWidget(parent),
      account_(account),
      collectionView_(new kit::CollectionView(oneColumn(), this)),
      loadingView_(new kit::LoadingCover(this)),
      emptyLabel_(new QLabel(tr("No tweets"), this)) {
    // The factory may return null, which leaves an empty title and a screen that never loads.
    // column_ stays empty on this path, so a retweet switch changes the controller alone.
    controller_ = make(this);
    title_ = controller_ ? controller_->title() : QString();
    setUp();
}

MediaTimelineView::~MediaTimelineView() {
    // The collection view is a child, deleted by the QWidget base after this class's own members
    // are gone. Unhooking it here keeps it from calling back into a half-destroyed screen. The
    // controller is shared and may outlive the screen, so it is told to stop as well.
    collectionView_->setDataSource(nullptr);
    collectionView_->setDelegate(nullptr);
    if (controller_)
        controller_->stopObserving();
}

// Both constructors call this last, because the title and the "…" button are read from title_ and
// controller_.
void MediaTimelineView::setUp() {
    setObjectName(QStringLiteral("MediaTimelineView"));
    setAccessibleName(title_);
    setupNavigationItems();
    // The cell maker is registered before the data source is set, because cellForItem() asks for
    // cells under this name.
    collectionView_->registerCell(QStringLiteral("cell"), [this] {
        auto* cell = new MediaViewCell;
        connect(cell, &MediaViewCell::linkTapped, this, [this](const QString& value) {
            const std::optional<status::StatusLink> link = status::StatusLink::fromValue(value);
            // The routes are read at the time of the tap, so they may be set or replaced after the
            // cell was made. A value that gives no link is ignored.
            if (status::RowRoutes* routes = routes_.get(); routes && link)
                routes->didSelectLink(*link);
        });
        return cell;
    });
    collectionView_->setDelegate(this);
    collectionView_->setDataSource(this);
    collectionView_->setAccessibleName(title_);
    emptyLabel_->setAlignment(Qt::AlignCenter);
    emptyLabel_->hide();
    loadingView_->show();
    registerForThemeChanges();
}

void MediaTimelineView::setupNavigationItems() {
    kit::NavigationItem* item = kit::NavigationItem::of(this);
    item->setTitle(title_);
    item->setBackTitle(QString());
    item->setLeftItems({});
    item->setRightItems(moreButtons());
}

QList<QWidget*> MediaTimelineView::moreButtons() {
    if (!controller_ || !controller_->canToggleRetweets())
        return {};
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("moreButton"));
    button->setAutoRaise(true);
    button->setIcon(kit::Icons::icon(QStringLiteral("ellipsis"), palette().color(QPalette::ButtonText)));
    button->setAccessibleName(tr("More"));
    connect(button, &QToolButton::clicked, this, [this, button] { moreMenu(button); });
    return {button};
}

QList<QAction*> MediaTimelineView::moreMenuActions(QMenu* menu) {
    // The state is read once, when the menu is built, and captured. The action thus does what its
    // label said, even if the controller changes while the menu is open.
    const bool showing = controller_ && controller_->showRetweets();
    auto* action = new QAction(showing ? tr("Hide Retweets") : tr("Show Retweets"), menu);
    connect(action, &QAction::triggered, this, [this, showing] { setShowRetweets(!showing); });
    return {action};
}

QMenu* MediaTimelineView::moreMenu(QWidget* sender) {
    return status::popUpColumnMoreMenu(
        this, sender, column_, [this](QMenu* menu) { return moreMenuActions(menu); },
        [this](QMenu* menu) { menu->setPalette(menuPalette_); });
}

void MediaTimelineView::setShowRetweets(bool value) {
    if (!controller_)
        return;
    // The controller switches first and in any case. The column is written only if there is one,
    // its stored object is still valid and the realm opens; otherwise the choice is not kept in
    // the column.
    controller_->setShowRetweets(value);
    if (column_ && column_->object().isValid()) {
        if (const store::RealmRef realm = store::Realm::openDefault())
            realm->safeWrite(controller_->notificationTokens().value_or(store::TokenList{}),
                             [&] { column_->setShowRetweets(value); });
    }
}

bool MediaTimelineView::isLoading() const {
    // isHidden() tells only whether the cover itself was hidden. isVisible() would also be false
    // while the screen is not yet shown, and a waiting timeline would then pass for a loaded one.
    return !loadingView_->isHidden();
}

void MediaTimelineView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the screen comes back, so the flag limits load() to the
    // first one.
    if (!loaded_ && controller_) {
        loaded_ = true;
        controller_->load();
    }
}

void MediaTimelineView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    collectionView_->setGeometry(rect());
    loadingView_->setGeometry(rect());
    emptyLabel_->setGeometry(rect());
}

// Each medium becomes a tile of its own: a status with two pictures, one without media and a
// retweet of a video give three tiles. A retweet's media come from the status it carries, but the
// tile keeps the retweet itself, which is what likes and taps act on.
void MediaTimelineView::rebuild() {
    items_.clear();
    if (controller_) {
        for (int i = 0; i < controller_->count(); ++i) {
            const model::Status status = controller_->statusAt(i);
            const model::Status shown = status.retweetedStatus() ? status.retweetedStatus() : status;
            for (const model::MediaEntity& entity : shown.mediaEntities())
                items_.push_back({entity, status});
        }
    }
    answered_ = true;
    // Lets the last tile ask again. If row 9 asked and the new page held no media, row 9 is still
    // the last one and would otherwise never ask for the page after it.
    loadingMoreAt_ = -1;
    loadingView_->hide();
    emptyLabel_->setVisible(items_.empty());
    collectionView_->reloadData();
}

void MediaTimelineView::reload(bool) {
    rebuild();
}

void MediaTimelineView::update(const QList<int>&, const QList<int>&, const QList<int>&) {
    // The changed rows can't be applied one by one, since a status may stand for several tiles or
    // for none.
    rebuild();
}

bool MediaTimelineView::scrollToLastUnread() {
    if (items_.empty())
        return false;
    // The top of the list stands in for the last unread position; false tells the caller that
    // there was nothing to scroll.
    collectionView_->setContentOffset(QPoint(0, 0));
    return true;
}

int MediaTimelineView::numberOfItems(const kit::CollectionView&, int) const {
    return int(items_.size());
}

kit::CollectionViewCell* MediaTimelineView::cellForItem(kit::CollectionView& view, kit::IndexPath path) {
    // The cast holds because setUp() registers only MediaViewCell under this name.
    auto* cell = static_cast<MediaViewCell*>(view.dequeueReusableCell(QStringLiteral("cell")));
    if (path.row >= 0 && path.row < int(items_.size()))
        cell->configure(items_[path.row].entity, items_[path.row].status);
    return cell;
}

QSizeF MediaTimelineView::sizeForItemAtIndexPath(kit::CollectionView&, kit::WaterfallLayout&, kit::IndexPath path) {
    if (path.row < 0 || path.row >= int(items_.size()))
        return {1, 1};
    const double ratio = items_[path.row].entity.aspectRatio();
    if (ratio <= 0)
        return {1, 1};
    const QScreen* screen = this->screen();
    const double screenWidth = screen ? screen->geometry().width() : 1024;
    // The size is a proportion, with the width as 1: a picture of ratio 2 gives a height of 0.5.
    // The lower bound is 64 points at full screen width, so on a screen 1920 wide a ratio of 40
    // gives 0.033 instead of 0.025. A picture without a usable ratio was made square above.
    return {1, std::max(1 / ratio, 64 / screenWidth)};
}

void MediaTimelineView::willDisplayCell(kit::CollectionView&, kit::CollectionViewCell*, kit::IndexPath path) {
    // The last tile asks once for the next page; new tiles come through update().
    if (path.row + 1 == int(items_.size()) && controller_ && controller_->hasMore() && loadingMoreAt_ != path.row) {
        // Set before the call: should the controller answer from within loadMore(), rebuild()
        // resets the mark, and setting it afterwards would put the old row back.
        loadingMoreAt_ = path.row;
        controller_->loadMore([] {});
    }
}

void MediaTimelineView::didSelectItem(kit::CollectionView& view, kit::IndexPath path) {
    // A tile works as a button, so it doesn't stay selected.
    view.selectItem(std::nullopt);
    if (path.row < 0 || path.row >= int(items_.size()))
        return;
    if (status::RowRoutes* routes = routes_.get())
        routes->didSelectStatus(items_[path.row].status);
}

std::optional<status::ContextMenuItem> MediaTimelineView::contextMenuItem(kit::IndexPath path) const {
    if (path.row < 0 || path.row >= int(items_.size()))
        return std::nullopt;
    const Entity& item = items_[size_t(path.row)];
    // The menu item is built around the tile's cell, so a row that has no cell at the moment gets
    // no menu.
    auto* cell = qobject_cast<MediaViewCell*>(collectionView_->cellForItem(path));
    if (!cell)
        return std::nullopt;
    // Stays empty while the tile has no picture, for instance before it has loaded.
    std::optional<QPixmap> picture;
    if (!cell->image()->pixmap().isNull())
        picture = cell->image()->pixmap();
    const auto type = item.entity.type();
    if (type == model::MediaEntity::Type::video || type == model::MediaEntity::Type::animatedGif)
        return status::ContextMenuItem{status::ContextMenuItem::VideoEntity{cell, item.entity, picture}};
    if (type == model::MediaEntity::Type::youtube) {
        const QUrl url(item.entity.expandedUrl(), QUrl::StrictMode);
        // Only an absolute address can be offered; anything else means no menu for this tile.
        if (!url.isValid() || url.isRelative())
            return std::nullopt;
        return status::ContextMenuItem{
            status::ContextMenuItem::Url{cell, QPoint(cell->width() / 2, cell->height() / 2), url}};
    }
    const model::Status shown = item.status.retweetedStatus() ? item.status.retweetedStatus() : item.status;
    QList<model::MediaEntity> entities;
    int index = 0;
    // An image item carries all the media of its status, with the index of the tile's own. The row
    // can't serve as that index because it counts across statuses, so the entity is found by its
    // id: the second of three gives 1. If no id matches, the index stays 0.
    for (const model::MediaEntity& entity : shown.mediaEntities()) {
        if (entity.id() == item.entity.id())
            index = int(entities.size());
        entities.append(entity);
    }
    return status::ContextMenuItem{status::ContextMenuItem::ImageEntity{cell, index, entities, picture}};
}

void MediaTimelineView::contextMenuRequested(kit::CollectionView&, kit::IndexPath path, const QPoint& globalPosition) {
    showContextMenu(path, globalPosition);
}

QMenu* MediaTimelineView::showContextMenu(kit::IndexPath path, const QPoint& globalPosition) {
    const std::optional<status::ContextMenuItem> item = contextMenuItem(path);
    if (!item)
        return nullptr;
    // The like goes above the host's items. It acts on the listed status (the retweet itself for a
    // retweet), whose mark the heart shows.
    const model::Status status = items_[size_t(path.row)].status;
    const timelines::TimelineAccount account = timelines::TimelineAccount::of(account_);
    return status::showContextMenuWithPreview(
        routes_, *item, collectionView_, globalPosition, menuPalette_, [&](QMenu* menu) {
            const bool liked = status.likedByMe();
            const QList<QAction*> hostActions = menu->actions();
            // Taken before the insertion below, so it is the host's first action. With no host
            // actions it is null; insertAction() then appends the like, and no separator is added.
            QAction* first = hostActions.isEmpty() ? nullptr : hostActions.first();
            auto* like = new QAction(liked ? tr("Remove Like") : tr("Like"), menu);
            like->setObjectName(QStringLiteral("likeAction"));
            like->setProperty("symbol", liked ? QStringLiteral("heart.fill") : QStringLiteral("heart"));
            // The handler runs when the user picks the action, after this method has returned, so
            // it holds copies of the status and the account. The enclosing callback captures by
            // reference and must run before showContextMenuWithPreview() returns.
            connect(like, &QAction::triggered, menu, [status, account] {
                timelines::toggleLike(status, account, [](bool, const std::optional<model::Status>&) {});
            });
            menu->insertAction(first, like);
            if (first)
                menu->insertSeparator(first);
        });
}

void MediaTimelineView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    // Menus are built on demand, so the palette is kept for the next one to be opened.
    menuPalette_ = theme.menuPalette(tint);
    QPalette palette = collectionView_->palette();
    palette.setColor(QPalette::Base, theme.secondaryBackground());
    palette.setColor(QPalette::Window, theme.secondaryBackground());
    collectionView_->setPalette(palette);
    collectionView_->viewport()->setAutoFillBackground(true);
    emptyLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryTextColor().name()));
}

} // namespace nuvra::media
