/*
 * Hosts one column as the root of a navigation stack and builds that root again when the status
 * cell layout changes. The column's type is remembered from construction, so a root can still be
 * made once the stored column is gone.
 */
#include "layout/TabViewController.h"

#include "layout/ColumnViewControllerFactory.h"
#include "platform/DispatchQueue.h"
#include "status/StatusTableViewCell.h"
#include "platform/Guarded.h"

namespace nuvra::layout {

TabViewController::TabViewController(const model::Account& account, const model::Column& column, QWidget* parent)
    : NavigationHostViewController(account, true, EventBanner::own, parent),
      column_(column),
      columnType_(column.columnType().value_or(model::ColumnType::plain(model::ColumnType::Kind::hometimeline))) {
    NavigationStack::push(makeColumnViewController(*this, columnType_, column_, account, {}), false);
    layoutObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        QString(status::StatusTableViewCell::kLayoutChangeNotification), nullptr, platform::DispatchQueue::main(),
        platform::guarded(this, [this](const platform::Notification&) { reloadRoot(); }));
}

void TabViewController::showMenu() {
    if (didTapMenu)
        didTapMenu();
}

// Pushed screens are dropped first, then the root is replaced. A valid column supplies its current
// type; a null or deleted one is not passed on, and columnType_ stands in.
void TabViewController::reloadRoot() {
    popToRoot(false);
    const bool stored = !column_.isNull() && column_.object().isValid();
    const model::ColumnType type = stored ? column_.columnType().value_or(columnType_) : columnType_;
    setRoot(makeColumnViewController(*this, type, stored ? std::optional(column_) : std::nullopt, account(), {}));
}

} // namespace nuvra::layout
