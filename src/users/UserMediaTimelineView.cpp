/*
 * Lays out a user's media as a waterfall of tiles, filled from a loader that is shared with its
 * other holders. The first show starts the loading; pages then arrive through observers and are
 * appended to media_, which the collection reads for counts, sizes and cells. Building a tile near
 * the end asks the loader for more. Taps and context menus look the tile up in media_ by index and
 * go out through the routes.
 */
#include "users/UserMediaTimelineView.h"

#include "users/MediaPreviewCell.h"
#include "platform/Guarded.h"
#include "status/ContextMenuWithPreview.h"

#include <QResizeEvent>

namespace nuvra::users {

UserMediaTimelineView::UserMediaTimelineView(const std::shared_ptr<UserTweetsLoader>& loader, QWidget* parent)
    : QWidget(parent), loader_(loader), emptyView_(new kit::EmptyStateView(this)) {
    setObjectName(QStringLiteral("UserMediaTimelineView"));
    auto layout = std::make_unique<kit::WaterfallLayout>();
    layout->setColumnCount(kColumnCount);
    layout->setSectionInset(QMarginsF(8, 8, 8, 8));
    collection_ = new kit::CollectionView(std::move(layout), this);
    collection_->setAccessibleName(tr("Media"));
    collection_->setFrameShape(QFrame::NoFrame);
    collection_->registerCell(QString(MediaPreviewCell::kIdentifier), [] { return new MediaPreviewCell(); });
    collection_->setDataSource(this);
    collection_->setDelegate(this);
    emptyView_->hide();
    // First and later pages take the same path, since both only add tiles. The loader is shared
    // and can outlive this view, which is why the callbacks go through platform::guarded.
    loader_->addLoadObserver(
        platform::guarded(this, [this](const std::vector<model::Status>& page) { collectMedia(page); }));
    loader_->addMoreObserver(
        platform::guarded(this, [this](const std::vector<model::Status>& page) { collectMedia(page); }));
    loader_->addFailureObserver(platform::guarded(this, [this](const QString& message) {
        // A failure while tiles are shown stays silent; the error panel would otherwise cover
        // media that is already there.
        if (!media_.empty())
            return;
        emptyView_->showError(message);
        emptyView_->show();
        emptyView_->raise();
    }));
    connect(emptyView_, &kit::EmptyStateView::tryAgain, this, [this] {
        // Hidden before the loader is asked, so that a failure reported during the call can show
        // the panel again.
        emptyView_->hide();
        loader_->load();
        loader_->loadMore();
    });
    registerForThemeChanges();
}

UserMediaTimelineView::~UserMediaTimelineView() {
    delete collection_;
    collection_ = nullptr;
}

// The width is always 1, so only the proportion counts: a ratio of 2 gives a height of 0.5, a
// ratio of 0.5 gives 2. A ratio of 0 or less would give no usable height and falls back to a
// square.
QSizeF UserMediaTimelineView::tileSize(const model::MediaEntity& entity) {
    const double ratio = entity.aspectRatio();
    return ratio > 0 ? QSizeF(1, 1 / ratio) : QSizeF(1, 1);
}

void UserMediaTimelineView::collectMedia(const std::vector<model::Status>& statuses) {
    const std::vector<ProfileMedia> added = ProfileController::collectMedia(statuses);
    // Tiles are only appended, so an index handed out earlier still names the same medium.
    media_.insert(media_.end(), added.begin(), added.end());
    emptyView_->hide();
    collection_->reloadData();
}

void UserMediaTimelineView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loaded_) {
        // Set before the call, so a later show does not load again. A tab that is never opened
        // starts no loading from here.
        loaded_ = true;
        loader_->load();
    }
}

void UserMediaTimelineView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    collection_->setGeometry(rect());
    emptyView_->setGeometry(rect());
}

int UserMediaTimelineView::numberOfItems(const kit::CollectionView&, int) const {
    return int(media_.size());
}

kit::CollectionViewCell* UserMediaTimelineView::cellForItem(kit::CollectionView& view, kit::IndexPath path) {
    auto* cell = static_cast<MediaPreviewCell*>(view.dequeueReusableCell(QString(MediaPreviewCell::kIdentifier)));
    cell->configure(media_.at(size_t(path.row)).first);
    // With 20 tiles, rows 17, 18 and 19 each ask while the loader has more; with three or fewer,
    // the first tile asks already.
    if (path.row >= int(media_.size()) - kPagingDistance && loader_->hasMore())
        loader_->loadMore();
    return cell;
}

void UserMediaTimelineView::didSelectItem(kit::CollectionView& view, kit::IndexPath path) {
    view.selectItem(std::nullopt);
    if (path.row >= int(media_.size()))
        return;
    if (status::RowRoutes* routes = routes_.get())
        routes->didSelectMedia(media_[size_t(path.row)].first, media_[size_t(path.row)].second);
}

std::optional<status::ContextMenuItem> UserMediaTimelineView::contextMenuItem(kit::IndexPath path) const {
    if (path.row < 0 || path.row >= int(media_.size()))
        return std::nullopt;
    // The menu is tied to a live cell, so a tile the collection has no cell for gets none.
    auto* cell = qobject_cast<MediaPreviewCell*>(collection_->cellForItem(path));
    if (!cell)
        return std::nullopt;
    const model::MediaEntity& entity = media_[size_t(path.row)].first;
    std::optional<QPixmap> picture;
    // A picture that has not arrived is passed as absent, not as a null pixmap.
    if (!cell->image()->pixmap().isNull())
        picture = cell->image()->pixmap();
    const auto type = entity.type();
    if (type == model::MediaEntity::Type::video || type == model::MediaEntity::Type::animatedGif)
        return status::ContextMenuItem{status::ContextMenuItem::VideoEntity{cell, entity, picture}};
    if (type == model::MediaEntity::Type::youtube) {
        const QUrl url(entity.expandedUrl(), QUrl::StrictMode);
        // An address without a scheme, such as "watch/1", parses as valid but relative, so
        // validity alone is not enough.
        if (!url.isValid() || url.isRelative())
            return std::nullopt;
        return status::ContextMenuItem{
            status::ContextMenuItem::Url{cell, QPoint(cell->width() / 2, cell->height() / 2), url}};
    }
    // Any type not handled above is treated as an image: a list of one, opened at index 0.
    return status::ContextMenuItem{status::ContextMenuItem::ImageEntity{cell, 0, {entity}, picture}};
}

void UserMediaTimelineView::contextMenuRequested(kit::CollectionView&, kit::IndexPath path,
                                                 const QPoint& globalPosition) {
    if (const std::optional<status::ContextMenuItem> item = contextMenuItem(path))
        status::showContextMenuWithPreview(routes_, *item, collection_, globalPosition, menuPalette_);
}

QSizeF UserMediaTimelineView::sizeForItemAtIndexPath(kit::CollectionView&, kit::WaterfallLayout&, kit::IndexPath path) {
    // A path past the end gets a square, so the layout still has a size to work with.
    if (path.row >= int(media_.size()))
        return {1, 1};
    return tileSize(media_[size_t(path.row)].first);
}

void UserMediaTimelineView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    // Kept because context menus are opened later, when no theme is at hand.
    menuPalette_ = theme.menuPalette(tint);
    theme.applyListPalette(this, theme.secondaryBackground(), tint);
    theme.applyListPalette(collection_, theme.secondaryBackground(), tint);
    theme.applyListPalette(emptyView_, theme.secondaryBackground(), tint);
}

} // namespace nuvra::users
