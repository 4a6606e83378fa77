#pragma once

#include "app/ResponderTheme.h"
#include "kit/LoadingContainer.h"
#include "kit/TableView.h"
#include "model/Account.h"
#include "status/RowRoutes.h"
#include "status/UserTableViewCell.h"
#include "status/WeakDelegate.h"
#include "timelines/UserListController.h"
#include "users/UserListType.h"

#include <QWidget>

#include <memory>

namespace nuvra::users {

// The one table of users: a search's people, followers, followed accounts, a list's members or a
// status's retweeters, each from its own source. It covers the rows with a spinner until the
// source's first answer, then shows the users or "No users"; a failed load shows the error with
// "Try Again", which asks again (the users already listed stay, with no error). The next page is asked for when the last row is
// built. A tapped row, and a link in a row's description, go to the routes. Main thread only.
class UserListView : public kit::LoadingContainer,
                     public timelines::UserListDisplay,
                     public kit::TableViewDataSource,
                     public kit::TableViewDelegate,
                     public status::UserTableViewCellDelegate,
                     public app::ResponderTheme {
    Q_OBJECT
public:
    UserListView(const model::Account& account, const UserListType& type, QWidget* parent = nullptr);
    ~UserListView() override;

    status::RowRoutes* routes() const { return routes_.get(); }
    // Held weakly when the routes are a QObject.
    void setRoutes(status::RowRoutes* routes) { routes_.set(routes); }

    timelines::UserListController* controller() const { return controller_.get(); }
    kit::TableView* tableView() const { return tableView_; }
    QString title() const { return title_; }

    // timelines::UserListDisplay
    void reload() override;
    void loadFailed(const QString& message) override;
    void updateEmptyState();

    // kit::TableViewDataSource
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    // kit::TableViewDelegate
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

    // status::UserTableViewCellDelegate
    void didSelectLink(const status::StatusLink& link) override;
    void didLongPressLink(const status::StatusLink& link, QWidget* view, const QPoint& point) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    // The first page, or the next one when users are listed already.
    void load() override;

private:
    static std::shared_ptr<timelines::UserListController>
    makeController(const model::Account& account, const UserListType& type, timelines::UserListDisplay* view);

    model::Account account_;
    status::WeakDelegate<status::RowRoutes> routes_;
    std::shared_ptr<timelines::UserListController> controller_;
    kit::TableView* tableView_;
    QString title_;
    bool failed_ = false;
};

} // namespace nuvra::users
