/*
 * Builds the account selector, connects its three choices to the sidebar's delegate and shows it
 * at the anchor. The callbacks hold their own copy of delegateOf, because they run after this
 * function has returned and usually after the selector has closed.
 */
#include "layout/AccountChooser.h"

#include "layout/AccountSelectorViewController.h"
#include "kit/PopoverPresentation.h"

namespace nuvra::layout {

QWidget* showAccountSelector(QWidget* anchor, const model::Account& current,
                             std::function<app::AccountDelegate*()> delegateOf) {
    if (!anchor)
        return nullptr;
    auto* selector = new AccountSelectorViewController();
    if (!current.isNull())
        selector->setCurrentAccount(current.id());
    selector->onAddAccount = [delegateOf] {
        if (app::AccountDelegate* delegate = delegateOf())
            delegate->addAccount();
    };
    selector->onSwitchAccount = [delegateOf](const model::Account& account) {
        if (app::AccountDelegate* delegate = delegateOf())
            delegate->switchAccount(account);
    };
    selector->onDeleteAccount = [delegateOf](const model::Account& account) {
        if (app::AccountDelegate* delegate = delegateOf())
            delegate->removeAccount(account);
    };
    // A popover, or a bottom sheet in a compact window.
    QWidget* presentation = kit::presentPopover(selector, anchor, anchor->rect());
    // Must be set before a choice is made: the selector closes this widget first and acts
    // afterwards, and without it would act with the panel still open.
    selector->setPresentation(presentation);
    return presentation;
}

} // namespace nuvra::layout
