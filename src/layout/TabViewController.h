#pragma once

#include "layout/NavigationHostViewController.h"
#include "model/Column.h"
#include "model/ColumnType.h"
#include "platform/NotificationCenter.h"

#include <functional>

namespace nuvra::layout {

// One tab of the phone layout: a docked navigation host for one stored column, its root screen
// built by the column factory. A screen's request for the menu goes to didTapMenu (nothing when
// unset). When the status-cell layout changes the tab drops its stack and builds its column's
// screen anew. Main thread only.
class TabViewController : public NavigationHostViewController {
    Q_OBJECT
public:
    TabViewController(const model::Account& account, const model::Column& column, QWidget* parent = nullptr);

    std::function<void()> didTapMenu;

    const model::ColumnType& columnType() const { return columnType_; }
    const model::Column& column() const { return column_; }

    void showMenu() override;
    void reloadRoot();

private:
    model::Column column_;
    model::ColumnType columnType_;
    platform::NotificationToken layoutObservation_;
};

} // namespace nuvra::layout
