#pragma once

#include "app/ResponderTheme.h"
#include "kit/LoadingContainer.h"
#include "kit/TableView.h"
#include "model/Account.h"
#include "model/User.h"
#include "status/RowRoutes.h"
#include "status/StatusRowRouter.h"
#include "timelines/TimelineController.h"
#include "timelines/TimelineListView.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace nuvra::users {

// A table of statuses about one user: their mentions, their likes, or a tab of their tweets, from
// any timeline source. A spinner until the source's first rows, then the rows or the empty text; a
// failed first load shows the error with "Try Again", a failed later page a red banner. Rows added
// above keep the reader's row in place; the next page is asked for ten rows before the end. What
// the rows ask goes through its router to the routes. Main thread only.
class UserTimelineView : public kit::LoadingContainer,
                         public timelines::TimelineListView,
                         public kit::TableViewDataSource,
                         public app::ResponderTheme {
    Q_OBJECT
public:
    enum class Kind { home, mentions, likes };
    using SourceFactory = std::function<std::shared_ptr<timelines::TimelineController>(timelines::TimelineListView*)>;

    UserTimelineView(const model::Account& account, const model::User& user, Kind kind, const QString& emptyText,
                     QWidget* parent = nullptr);
    UserTimelineView(const model::Account& account, const SourceFactory& makeSource, const QString& emptyText,
                     QWidget* parent = nullptr);
    ~UserTimelineView() override;

    status::RowRoutes* routes() const { return router_->routes(); }
    void setRoutes(status::RowRoutes* routes) { router_->setRoutes(routes); }
    status::StatusRowRouter* rowRouter() const { return router_; }

    timelines::TimelineController* controller() const { return controller_.get(); }
    kit::TableView* tableView() const { return table_; }
    QString title() const { return title_; }

    // timelines::TimelineListView
    void reload(bool initial) override;
    void update(const QList<int>& deletions, const QList<int>& insertions, const QList<int>& modifications) override;
    void reloadAnimated() override { updateEmptyState(); }
    void endRefreshing() override {}
    void scrollToRow(int row) override;
    bool scrollToLastUnread() override { return false; }
    void loadFailed(const QString& message) override;
    void updateEmptyState();

    // kit::TableViewDataSource
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void load() override;

private:
    UserTimelineView(const model::Account& account, const QString& emptyText, QWidget* parent);
    void setSource(std::shared_ptr<timelines::TimelineController> controller);

    model::Account account_;
    std::shared_ptr<timelines::TimelineController> controller_;
    kit::TableView* table_;
    status::StatusRowRouter* router_;
    QString emptyText_;
    QString title_;
    bool delivered_ = false;
};

} // namespace nuvra::users
