#pragma once

#include "app/Themed.h"
#include "model/Account.h"
#include "status/RowRoutes.h"
#include "status/WeakDelegate.h"
#include "kit/TableView.h"
#include "timelines/UserSearchController.h"

#include <QWidget>

#include <memory>

namespace nuvra::layout {

// The people found for a query, as the People segment of the search results: one user row each,
// 20 a page, the next page asked for when the last row shows. Choosing a row opens the user
// through the routes. Loads when first shown. Main thread only.
class PeopleSearchView : public QWidget,
                         public timelines::UserListDisplay,
                         public kit::TableViewDataSource,
                         public kit::TableViewDelegate,
                         public app::ResponderTheme {
    Q_OBJECT
public:
    PeopleSearchView(const model::Account& account, const QString& query, QWidget* parent = nullptr);
    ~PeopleSearchView() override;

    void setRoutes(status::RowRoutes* routes) { routes_.set(routes); }
    status::RowRoutes* routes() const { return routes_.get(); }
    kit::TableView* tableView() const { return tableView_; }
    timelines::UserSearchController* controller() const { return controller_.get(); }

    // timelines::UserListDisplay
    void reload() override;
    // kit::TableViewDataSource
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    // kit::TableViewDelegate
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    kit::TableView* tableView_;
    std::shared_ptr<timelines::UserSearchController> controller_;
    status::WeakDelegate<status::RowRoutes> routes_;
    bool loaded_ = false;
};

} // namespace nuvra::layout
