#pragma once

#include "app/AccountDelegate.h"
#include "model/Account.h"

#include <QPointer>

class QMenu;
class QWidget;

namespace nuvra::layout {

// The account chooser a sidebar's account header or avatar opens, anchored under the clicked view:
// the stored accounts (choosing one switches to it), "Add Account" and a "Remove Account" menu.
// Each choice asks the delegate that `delegateOf` gives at that moment, and does nothing when the
// sidebar is gone or has none. Returns the open menu, which deletes itself when closed.
QMenu* showAccountSelector(QWidget* anchor, const model::Account& current,
                           std::function<AccountDelegate*()> delegateOf);

}  // namespace nuvra::layout
