#pragma once

#include "app/ResponderTheme.h"
#include "kit/CollectionView.h"
#include "kit/EmptyStateView.h"
#include "kit/WaterfallLayout.h"
#include "status/RowRoutes.h"
#include "status/WeakDelegate.h"
#include "users/ProfileController.h"
#include "users/UserTweetsLoader.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace nuvra::users {

// The "Media" tab of a profile's tweets: a tile for every medium of the user's statuses that are
// not retweets, in two waterfall columns, fed page by page by the shared loader; the next page is
// asked for three tiles before the end. A tapped tile opens its medium through the routes; its
// context menu is the routes' menu for the medium beside their preview, and a click on the preview
// opens it. Main thread only.
class UserMediaTimelineView : public QWidget,
                              public kit::CollectionViewDataSource,
                              public kit::CollectionViewDelegate,
                              public kit::WaterfallLayoutDelegate,
                              public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 2;
    static constexpr int kPagingDistance = 3;

    explicit UserMediaTimelineView(const std::shared_ptr<UserTweetsLoader>& loader, QWidget* parent = nullptr);
    ~UserMediaTimelineView() override;

    status::RowRoutes* routes() const { return routes_.get(); }
    void setRoutes(status::RowRoutes* routes) { routes_.set(routes); }

    const std::vector<ProfileMedia>& media() const { return media_; }
    kit::CollectionView* collectionView() const { return collection_; }
    kit::EmptyStateView* emptyView() const { return emptyView_; }

    // The tile's proportions: width 1, height 1 / aspect ratio (square without one).
    static QSizeF tileSize(const model::MediaEntity& entity);

    int numberOfItems(const kit::CollectionView& view, int section) const override;
    kit::CollectionViewCell* cellForItem(kit::CollectionView& view, kit::IndexPath path) override;
    void didSelectItem(kit::CollectionView& view, kit::IndexPath path) override;
    void contextMenuRequested(kit::CollectionView& view, kit::IndexPath path, const QPoint& globalPosition) override;
    QSizeF sizeForItemAtIndexPath(kit::CollectionView& view, kit::WaterfallLayout& layout,
                                  kit::IndexPath path) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

    // Adds the tiles of a page of the loader (as its observers do).
    void collectMedia(const std::vector<model::Status>& statuses);
    // What the tile's context menu is about; none without a tile there, or for a video-service link
    // that is no address.
    std::optional<status::ContextMenuItem> contextMenuItem(kit::IndexPath path) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<UserTweetsLoader> loader_;
    status::WeakDelegate<status::RowRoutes> routes_;
    kit::CollectionView* collection_;
    kit::EmptyStateView* emptyView_;
    std::vector<ProfileMedia> media_;
    QPalette menuPalette_;
    bool loaded_ = false;
};

} // namespace nuvra::users
