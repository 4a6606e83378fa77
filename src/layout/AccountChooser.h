#pragma once

#include "app/AccountDelegate.h"
#include "model/Account.h"

#include <functional>

class QWidget;

namespace nuvra::layout {

// The account selector a sidebar's account header or avatar opens, anchored under the clicked
// view: every stored account (choosing one switches to it, its remove button removes it) and "Add
// account". Each choice asks the delegate that `delegateOf` gives at that moment, and does nothing
// when the sidebar is gone or has none. Returns the open popover (a bottom sheet in a compact
// window), which deletes itself when closed. `current` is marked in the list, and the keys start
// on it.
QWidget* showAccountSelector(QWidget* anchor, const model::Account& current,
                             std::function<app::AccountDelegate*()> delegateOf);

} // namespace nuvra::layout
