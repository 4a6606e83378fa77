/*
 * Joins the column area to the sliding menu. The columns' callbacks open the menu or send a chosen
 * account to the layout's delegate, and each choice in the menu closes it and ends in showColumn,
 * with lists and saved searches first turned into a column type.
 */
#include "layout/TabletLayoutViewController.h"

#include "layout/ColumnLayoutViewController.h"
#include "platform/DispatchQueue.h"
#include "platform/Guarded.h"

namespace nuvra::layout {

TabletLayoutViewController::TabletLayoutViewController(const model::Account& account, QWidget* parent)
    : SlidingMenuLayout(account, kDefaultMenuWidth, parent),
      columnsViewController_(new ColumnLayoutViewController(account)) {
    setObjectName(QStringLiteral("tabletLayout"));
    columnsViewController_->didTapMenu = platform::guarded(this, [this] { openMenu(); });
    columnsViewController_->didSelectAccount = platform::guarded(this, [this](const model::Account& chosen) {
        // The switch is queued rather than made inside the callback, so the code that reported the
        // choice can return first. The lambda holds its own copy of the account, and the delegate
        // is looked up only when the queued call runs.
        platform::DispatchQueue::main().async(platform::guarded(this, [this, chosen] {
            if (accountDelegate())
                accountDelegate()->switchAccount(chosen);
        }));
    });
    setContent(columnsViewController_);
}

void TabletLayoutViewController::menuDidSelectColumnType(MenuViewController*, const model::ColumnType& type) {
    closeMenu();
    columnsViewController_->showColumn(type);
}

void TabletLayoutViewController::menuDidSelectList(MenuViewController*, const model::TwitterList& list) {
    closeMenu();
    columnsViewController_->showColumn(model::ColumnType::ofList(list));
}

void TabletLayoutViewController::menuDidSelectSavedSearch(MenuViewController*,
                                                          const model::TwitterSavedSearch& search) {
    closeMenu();
    columnsViewController_->showColumn(model::ColumnType::ofSavedSearch(search));
}

} // namespace nuvra::layout
