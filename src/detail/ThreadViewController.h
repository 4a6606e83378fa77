#pragma once

#include "app/ResponderTheme.h"
#include "kit/LoadingContainer.h"
#include "kit/TableView.h"
#include "model/Account.h"
#include "model/Status.h"
#include "status/RowRoutes.h"
#include "status/StatusRowRouter.h"
#include "timelines/TimelineAccount.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace nuvra::detail {

// One author's thread around a status: the author's own earlier tweets the status answers (from
// the 200 before it), the status, and the author's later tweets within four days that answer it or
// answer each other, all oldest first, under a header with the author, the time of the first tweet
// and the count. Read from the author's timeline only; never stored, never refreshed. A loading
// spinner stands in for the rows until the thread is built; a failed request for the earlier tweets
// shows its error with "Try Again". Rows report to the routes. Main thread only.
class ThreadViewController : public kit::LoadingContainer, public kit::TableViewDataSource, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr qint64 kLaterWindowSeconds = 4 * 24 * 60 * 60;
    static constexpr int kPageSize = 200;

    ThreadViewController(const model::Account& account, const model::Status& status, QWidget* parent = nullptr);

    status::RowRoutes* routes() const { return router_->routes(); }
    void setRoutes(status::RowRoutes* routes) { router_->setRoutes(routes); }
    status::StatusRowRouter* rowRouter() const { return router_; }

    // The focused status: the retweeted one when given a retweet.
    const model::Status& status() const { return status_; }
    const std::vector<model::Status>& thread() const { return thread_; }
    kit::TableView* tableView() const { return table_; }
    bool isBuilt() const { return built_; }

    // kit::TableViewDataSource: the header row, then one row a tweet.
    int numberOfSections(const kit::TableView&) const override { return 2; }
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void load() override;

private:
    void loadParents();
    void loadRecent();
    void loadRecentPage(const std::optional<QString>& maxId, std::vector<model::Status> collected);
    void buildThread(const std::vector<model::Status>& recent);
    std::optional<model::Status> statusAt(kit::IndexPath path) const;

    model::Account account_;
    timelines::TimelineAccount timelineAccount_;
    model::Status status_;
    std::vector<model::Status> thread_;
    kit::TableView* table_;
    status::StatusRowRouter* router_;
    bool built_ = false;
};

} // namespace nuvra::detail
