#pragma once

#include "app/ResponderTheme.h"
#include "kit/CollectionView.h"
#include "kit/WaterfallLayout.h"
#include "model/Account.h"
#include "model/Column.h"
#include "model/ColumnType.h"
#include "model/MediaEntity.h"
#include "model/Status.h"
#include "status/RowRoutes.h"
#include "status/WeakDelegate.h"
#include "timelines/TimelineController.h"
#include "timelines/TimelineListView.h"

#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QMenu;

namespace nuvra::kit {
class LoadingCover;
}

namespace nuvra::media {

// The root screen of a media column: one tile per picture, video or GIF of the statuses of the home
// timeline, a list or a saved search, newest first, in one column as wide as the column, each as tall
// as its picture's shape asks. A click on a tile opens its status; its context menu offers to like
// or unlike the status above the host's menu for the medium, beside the host's preview, and a click
// on the preview opens it. A timeline that can hide retweets has a "…" button whose menu switches
// them (kept in the column). The last tile shown asks the timeline for its next page. Until the
// timeline first answers a spinner turns; a timeline without media says so. Main thread only.
class MediaTimelineView : public QWidget,
                          public timelines::TimelineListView,
                          public kit::CollectionViewDataSource,
                          public kit::CollectionViewDelegate,
                          public kit::WaterfallLayoutDelegate,
                          public app::ResponderTheme {
    Q_OBJECT
public:
    struct Entity {
        model::MediaEntity entity;
        model::Status status;
    };

    MediaTimelineView(const model::Account& account, const model::MediaTimeline& mediaTimeline,
                      std::optional<model::Column> column, QWidget* parent = nullptr);
    // Over a timeline controller made elsewhere (tests, benches); the screen owns it from now.
    MediaTimelineView(const model::Account& account,
                      std::function<std::shared_ptr<timelines::TimelineController>(timelines::TimelineListView*)> make,
                      QWidget* parent = nullptr);
    ~MediaTimelineView() override;

    void setRoutes(status::RowRoutes* routes) { routes_.set(routes); }
    status::RowRoutes* routes() const { return routes_.get(); }

    QString title() const { return title_; }
    const model::Account& account() const { return account_; }
    timelines::TimelineController* controller() const { return controller_.get(); }
    kit::CollectionView* collectionView() const { return collectionView_; }
    const std::vector<Entity>& items() const { return items_; }
    bool isLoading() const;
    QLabel* emptyLabel() const { return emptyLabel_; }

    // timelines::TimelineListView
    void reload(bool initial) override;
    void update(const QList<int>& deletions, const QList<int>& insertions, const QList<int>& modifications) override;
    void reloadAnimated() override {}
    void endRefreshing() override {}
    void scrollToRow(int) override {}
    bool scrollToLastUnread() override;

    // kit::CollectionViewDataSource
    int numberOfItems(const kit::CollectionView& view, int section) const override;
    kit::CollectionViewCell* cellForItem(kit::CollectionView& view, kit::IndexPath path) override;
    // kit::CollectionViewDelegate
    void didSelectItem(kit::CollectionView& view, kit::IndexPath path) override;
    void willDisplayCell(kit::CollectionView& view, kit::CollectionViewCell* cell, kit::IndexPath path) override;
    void contextMenuRequested(kit::CollectionView& view, kit::IndexPath path, const QPoint& globalPosition) override;
    // kit::WaterfallLayoutDelegate
    QSizeF sizeForItemAtIndexPath(kit::CollectionView& view, kit::WaterfallLayout& layout,
                                  kit::IndexPath path) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

    // The bar's right items: the "…" button when the timeline can hide retweets, else none.
    QList<QWidget*> moreButtons();
    // The "…" menu at the sender: the column's title, the retweet switch, "Cancel". Deletes itself
    // when closed.
    QMenu* moreMenu(QWidget* sender);
    QList<QAction*> moreMenuActions(QMenu* menu);
    // The tile's context menu (the like action, then the host's items) with the host's preview
    // beside it, popped up at the global position; none when the host offers no menu or preview.
    QMenu* showContextMenu(kit::IndexPath path, const QPoint& globalPosition);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUp();
    void setupNavigationItems();
    void setShowRetweets(bool value);
    void rebuild();
    std::optional<status::ContextMenuItem> contextMenuItem(kit::IndexPath path) const;

    model::Account account_;
    std::optional<model::Column> column_;
    QString title_;
    std::shared_ptr<timelines::TimelineController> controller_;
    kit::CollectionView* collectionView_;
    kit::LoadingCover* loadingView_;
    QLabel* emptyLabel_;
    QPalette menuPalette_;
    status::WeakDelegate<status::RowRoutes> routes_;
    std::vector<Entity> items_;
    bool loaded_ = false;
    bool answered_ = false;
    int loadingMoreAt_ = -1;
};

} // namespace nuvra::media
