#pragma once

#include "app/AccountDelegate.h"

#include <functional>

class QWidget;

namespace nuvra::app {

// How a sidebar opens the account selector. The selector is built above the sidebars (it shows
// account pictures), so the application installs the presenter at launch; until one is installed
// nothing opens. Main thread only.
namespace AccountSelectorPresentation {

// Asks `delegateOf` for the account delegate at the moment of a choice, so a choice made after the
// sidebar went away does nothing.
using DelegateSource = std::function<AccountDelegate*()>;
// Presents the selector anchored under `anchor` and returns the presenting widget (a popover, or a
// bottom sheet in a compact window), which deletes itself when closed.
using Presenter = std::function<QWidget*(QWidget* anchor, DelegateSource delegateOf)>;

void setPresenter(Presenter presenter);
// Nullptr when no presenter is installed.
QWidget* present(QWidget* anchor, DelegateSource delegateOf);

} // namespace AccountSelectorPresentation

} // namespace nuvra::app

// namespace AccountSelectorPresentation
