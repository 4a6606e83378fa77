#pragma once

#include "app/ResponderTheme.h"
#include "app/UnreadBadge.h"
#include "model/Account.h"
#include "model/Column.h"
#include "platform/Scheduler.h"
#include "kit/ActivityIndicator.h"
#include "kit/EmptyStateView.h"
#include "kit/LoadingCover.h"
#include "kit/NavigationItem.h"
#include "kit/RefreshControl.h"
#include "kit/TableView.h"
#include "kit/TextLayoutAhead.h"
#include "status/RowRoutes.h"
#include "status/ScreenRoutes.h"
#include "status/StatusRowRouter.h"
#include "status/WeakDelegate.h"
#include "timelines/FirstDeliveryPlan.h"
#include "timelines/TableScrollState.h"
#include "timelines/TimelineController.h"
#include "timelines/TimelineListView.h"
#include "timeline_screens/RefreshNotice.h"
#include "timeline_screens/TimelineKind.h"
#include "timeline_screens/UnreadCount.h"
#include "timeline_screens/ToolbarAvatarView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace nuvra::status {
class StatusTableViewCell;
struct StatusCellFrames;
} // namespace nuvra::status

namespace nuvra::timeline_screens {

// The screen of one column of statuses (home, mentions, likes, a list, a saved search, or search
// results): a table of status cells fed by the timeline controller it builds for its kind. It keeps
// the reader's place through every reload (inserted rows never move the status under the reader's
// eye), saves the place and the last-read status into the column, counts the unread statuses above
// the last-read one on a badge, loads older statuses at the bottom, filters the column by a search
// field. What its rows ask goes through its status row router to the routes (the column's
// navigation host); the account avatar's tap goes to its screen routes. The view's first show
// loads the controller. Main thread only.
class TimelineView : public QWidget,
                     public timelines::TimelineListView,
                     public kit::TableViewDataSource,
                     public kit::TableViewDataSourcePrefetching,
                     public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kEstimatedRowHeight = 160;
    static constexpr int kFooterHeight = kit::LoadMoreFooter::kDefaultHeight;

    // column: the stored column whose place the view keeps (none for search results).
    TimelineView(const model::Account& account, const TimelineKind& kind, std::optional<model::Column> column,
                 bool docked, const QString& emptyText, QWidget* parent = nullptr);
    ~TimelineView() override;

    // Once scrolling has rested this long, the reader's place is written (store and reading
    // position), so a crash loses no more of it than that.
    static constexpr std::chrono::milliseconds kPlaceSettleDelay{2000};

    // Where the screen's own asks go (the account avatar's tap); held weakly when a QObject.
    status::ScreenRoutes* screenRoutes() const { return screenRoutes_.get(); }
    void setScreenRoutes(status::ScreenRoutes* routes) { screenRoutes_.set(routes); }
    // Where the rows' taps, actions and context menus go; held weakly when a QObject.
    status::RowRoutes* routes() const { return rowRouter_->routes(); }
    void setRoutes(status::RowRoutes* routes) { rowRouter_->setRoutes(routes); }
    status::StatusRowRouter* rowRouter() const { return rowRouter_; }

    timelines::TimelineController* controller() const { return controller_.get(); }
    const model::Account& account() const { return account_; }
    const std::optional<model::Column>& column() const { return column_; }
    bool docked() const { return docked_; }
    kit::TableView* tableView() const { return tableView_; }
    app::UnreadBadge* unreadCounter() const { return unreadCounter_; }
    // The quiet line above the rows while the column's refreshes fail.
    RefreshNotice* refreshNotice() const { return refreshNotice_; }
    int lastUnreadRow() const { return lastUnreadRow_; }
    const std::optional<QString>& lastUnreadId() const { return lastUnreadId_; }
    // Whether the rows' first delivery has come and the view shows what it brought.
    bool showsFirstDelivery() const { return firstDelivery_.firstDeliveryShown(); }
    kit::LoadingCover* loadingView() const { return loadingView_; }
    kit::EmptyStateView* emptyView() const { return emptyView_; }
    kit::ActivityIndicator* loadingMoreIndicator() const { return loadingMoreIndicator_; }
    QLineEdit* searchField() const { return searchField_; }
    QString title() const { return title_; }
    // A new title for the bar, the table and the view's window title (a list renamed meanwhile).
    void setTitle(const QString& title);

    // timelines::TimelineListView
    void reload(bool initial) override;
    void update(const QList<int>& deletions, const QList<int>& insertions, const QList<int>& modifications) override;
    void reloadAnimated() override;
    void endRefreshing() override;
    void refreshTroubleDidChange() override;
    void scrollToRow(int row) override;
    bool scrollToLastUnread() override;

    // The table has no refresh control unless its owner gives it one: then pulling the rows down
    // at the top refreshes the column, and the control ends a second after the refresh has.
    void setRefreshControl(kit::RefreshControl* control);
    kit::RefreshControl* refreshControl() const { return refreshControl_; }

    void refresh();
    // The reader's place, when the column has one to keep.
    std::optional<timelines::TableScrollState> placeToSave() const;
    void saveLastRead();
    // For a hide or a close: the place is taken now and written on the next turn. The write delivers
    // the store's pending changes to every other column at once, and a window in the middle of hiding
    // or tearing down its widgets must not have its other columns re-lay out then.
    void saveLastReadOnNextTurn();
    std::optional<timelines::TableScrollState> scrollState() const;
    // Reads the rows again at the place the plan restores, then restores the rest of it (the last
    // read row, the badge).
    void reloadRowsAt(const std::optional<timelines::TableScrollState>& state);
    void restorePosition(const timelines::ScrollRestore& plan);
    void updateUnreadCounter(int row);
    void updateEmptyState();

    // Navigation items and the more-menu.
    virtual QList<QWidget*> moreButtons();
    virtual QWidget* avatarButton();
    virtual void setupNavigationItems();
    // The more-menu's actions, parented to `menu`.
    virtual QList<QAction*> moreMenuActions(QMenu* menu);
    // Shows the more-menu at the sender; the menu deletes itself when closed.
    QMenu* moreMenu(QWidget* sender);
    void setShowRetweets(bool value);

    // Where row `row` of before a change set is after it (deletions by old index, insertions by new
    // index); a deleted row gives the row that took its place.
    static int rowAfterChanges(int row, const QList<int>& deletions, const QList<int>& insertions);
    // Of rows changed in place: those on screen that changed only in their liked or retweeted
    // state animate their marks; returns the others, to be drawn again.
    QList<int> animateMarks(const QList<int>& modifications);

    // TableViewDataSource
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    // TableViewDataSourcePrefetching: texts of rows about to show are measured on worker threads.
    void prefetchRows(kit::TableView& table, const QList<kit::IndexPath>& paths) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

    // Colours of the menus the view opens (the more-menu, context menus and their previews).
    const QPalette& menuPalette() const { return menuPalette_; }
    // Gives a menu this view's theme: colours, and its actions' symbols drawn in the text colour.
    void applyMenuTheme(QMenu* menu) const;

signals:
    // The first delivery's rows (or its empty state) are being shown: the frame that paints them is
    // the next one. Once.
    void firstDeliveryShown();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareCellsForFirstRows();
    static std::shared_ptr<timelines::TimelineController>
    makeController(const TimelineKind& kind, const model::Account& account, timelines::TimelineListView* view);
    void viewDidLoad();
    kit::NavigationItem* itemOfShownScreen();
    void layoutRows();
    void didScroll();
    // Writes the place after delay, or waits on while the scrolling has not rested long enough.
    void settlePlaceAfter(std::chrono::milliseconds delay);
    std::optional<timelines::TableScrollState> storedPosition() const;
    void searchTextChanged(const QString& text);
    void dismissSearch();
    void crossDissolveEmptyState();
    void prefetchQueuedRows();
    // The text a row's cell shows, in the cells' attributes, its style and its width in a row's frames.
    kit::AttributedText rowText(int row) const;
    kit::TextLayoutStyle rowTextStyle() const;
    static int rowTextWidth(const status::StatusCellFrames& frames);
    bool layOutArrivingTextsFirst(bool initial);
    void reloadRows(bool initial);
    // Whether the data source's first rows hold the reader's saved place: the top of the timeline,
    // and the last-read row if there is one.
    bool savedPlaceIsAmongFirstRows() const;
    void holdWholeForFirstFrame(QWidget* shownIn);
    void reloadWholeAfterFirstRows();
    void applicationStateChanged(Qt::ApplicationState state);

    status::WeakDelegate<status::ScreenRoutes> screenRoutes_;
    std::shared_ptr<timelines::TimelineController> controller_;
    model::Account account_;
    bool docked_;
    kit::TableView* tableView_;
    status::StatusRowRouter* rowRouter_;
    QWidget* searchBar_;
    QLineEdit* searchField_;
    QWidget* unreadHolder_;
    app::UnreadBadge* unreadCounter_;
    RefreshNotice* refreshNotice_;
    UnreadCount unreadCount_;
    int lastUnreadRow_ = 0;
    std::optional<QString> lastUnreadId_;
    platform::Timer placeSettle_;
    QDateTime lastScrolledAt_;
    kit::LoadingCover* loadingView_;
    kit::EmptyStateView* emptyView_;
    QString emptyText_;
    kit::ActivityIndicator* loadingMoreIndicator_;
    kit::LoadMoreFooter* footer_;
    std::optional<model::Column> column_;
    QString title_;
    bool loaded_ = false;
    bool wentToBackground_ = false;
    bool loadingMore_ = false;
    // Where the rows' first delivery stands: first rows shown, the whole held for the window's
    // first frame, the rows given to the table.
    timelines::FirstDeliveryPlan firstDelivery_;
    Qt::ApplicationState applicationState_ = Qt::ApplicationActive;
    QPointer<QWidget> doubleTapBar_;
    std::unique_ptr<status::StatusTableViewCell> prototype_;
    // Row ids the table asked to get ready, not yet handed to the text workers.
    QStringList prefetchQueue_;
    bool prefetchScheduled_ = false;
    // Where the texts of rows arriving all at once (a search's reply) are laid out before the
    // table takes them; none for timelines whose rows come from the store.
    kit::TextLayoutAhead* arrivingTexts_ = nullptr;
    bool textSizeRemeasureQueued_ = false; // a text-size change waits for its rows to hear it too
    QPalette menuPalette_;
    QPointer<kit::RefreshControl> refreshControl_;
    QColor tint_;
};

} // namespace nuvra::timeline_screens
