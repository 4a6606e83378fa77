/*
 * Ties the tabs to the sliding menu and to the window's account switch. Callbacks from the tabs
 * open the menu or pass on a picked account. Choices in the menu arrive as overrides, which close
 * it and hand the tabs a column type; lists and saved searches are first converted to one.
 */
#include "layout/PhoneLayoutViewController.h"

#include "layout/TabsViewController.h"
#include "platform/DispatchQueue.h"
#include "platform/Guarded.h"

namespace nuvra::layout {

PhoneLayoutViewController::PhoneLayoutViewController(const model::Account& account, QWidget* parent)
    : SlidingMenuLayout(account, kDefaultMenuWidth, parent), tabsViewController_(new TabsViewController(account)) {
    setObjectName(QStringLiteral("phoneLayout"));
    tabsViewController_->didTapMenu = platform::guarded(this, [this] { openMenu(); });
    // The inner closure copies the account, because the reference may no longer be valid when the
    // queued turn runs.
    tabsViewController_->didSelectAccount = platform::guarded(this, [this](const model::Account& chosen) {
        // On a later turn: the switch replaces this layout.
        platform::DispatchQueue::main().async(platform::guarded(this, [this, chosen] {
            // The delegate is looked up on the later turn, so the switch goes to whichever is set
            // then, or is dropped if there is none.
            if (accountDelegate())
                accountDelegate()->switchAccount(chosen);
        }));
    });
    setContent(tabsViewController_);
}

void PhoneLayoutViewController::menuDidRequestAccountChooser(MenuViewController*, QWidget* sourceView) {
    // The phone closes its menu as the selector opens.
    showAccountSelector(sourceView);
    closeMenu();
}

void PhoneLayoutViewController::menuDidSelectColumnType(MenuViewController*, const model::ColumnType& type) {
    closeMenu();
    tabsViewController_->showColumn(type);
}

void PhoneLayoutViewController::menuDidSelectList(MenuViewController*, const model::TwitterList& list) {
    closeMenu();
    tabsViewController_->showColumn(model::ColumnType::ofList(list));
}

void PhoneLayoutViewController::menuDidSelectSavedSearch(MenuViewController*, const model::TwitterSavedSearch& search) {
    closeMenu();
    tabsViewController_->showColumn(model::ColumnType::ofSavedSearch(search));
}

} // namespace nuvra::layout
