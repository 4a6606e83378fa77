#pragma once

#include "app/ResponderTheme.h"
#include "model/Account.h"
#include "model/Bookmark.h"
#include "status/RowRoutes.h"
#include "status/ScreenRoutes.h"
#include "status/StatusRowRouter.h"
#include "status/WeakDelegate.h"
#include "store/Results.h"
#include "kit/EmptyStateView.h"
#include "kit/LoadingCover.h"
#include "kit/TableView.h"
#include "timelines/BookmarkStore.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class QMenu;

namespace nuvra::timeline_screens {

// The root screen of a bookmarks column: the account's bookmarks, newest first, a status as its
// status row and a link as its page's title and host. A swipe either way, or Delete on the selected
// row, removes a row, the bar's button clears the list after asking, and choosing a row opens the
// status or the link. The list follows the store, so a bookmark made anywhere shows at once. The
// screen fetches the page title of a link that has none yet: once per link, one fetch at a time per
// link, cancelled when the screen closes. What its status rows ask goes to its routes; the avatar's
// tap to its screen routes. Main thread only.
class BookmarksViewController : public QWidget,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate,
                                public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kEstimatedRowHeight = 160;

    BookmarksViewController(const model::Account& account, bool docked, QWidget* parent = nullptr);
    ~BookmarksViewController() override;

    // Where the account avatar's tap goes; held weakly when a QObject.
    status::ScreenRoutes* screenRoutes() const { return screenRoutes_.get(); }
    void setScreenRoutes(status::ScreenRoutes* routes) { screenRoutes_.set(routes); }
    status::RowRoutes* routes() const { return router_->routes(); }
    void setRoutes(status::RowRoutes* routes) { router_->setRoutes(routes); }

    const model::Account& account() const { return account_; }
    bool docked() const { return docked_; }
    kit::TableView* tableView() const { return tableView_; }
    kit::LoadingCover* loadingView() const { return loadingView_; }
    kit::EmptyStateView* emptyView() const { return emptyView_; }
    QWidget* clearButton() const { return clearButton_; }
    const store::Results& bookmarks() const { return bookmarks_; }
    // Page fetches running, by the link's row.
    int fetchesInProgress() const { return int(operationsInProgress_.size()); }

    // The confirmation sheet of "Clear all bookmarks", shown at the sender.
    QMenu* deleteAll(QWidget* sender);

    // kit::TableViewDataSource
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    // kit::TableViewDelegate
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;
    void contextMenuRequested(kit::TableView& table, kit::IndexPath path, const QPoint& globalPosition) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    model::Bookmark bookmarkAt(int row) const;
    void removeBookmark(const model::Bookmark& bookmark);
    void removeSelectedRow();
    void handleChange(const store::CollectionChange& change);
    void updateEmptyState();
    void setupNavigationItems();
    void fetchTitleIfNeeded(const model::BookmarkUrl& url);

    status::WeakDelegate<status::ScreenRoutes> screenRoutes_;
    model::Account account_;
    bool docked_;
    kit::TableView* tableView_;
    status::StatusRowRouter* router_;
    kit::LoadingCover* loadingView_;
    kit::EmptyStateView* emptyView_;
    QWidget* clearButton_ = nullptr;
    store::Results bookmarks_;
    store::NotificationToken token_;
    // Page fetches in flight by the link's row id, and every link asked for once already.
    QHash<qint64, timelines::bookmarks::PageFetch> operationsInProgress_;
    QSet<qint64> askedFor_;
    QPalette menuPalette_;
    bool delivered_ = false;
};

} // namespace nuvra::timeline_screens
