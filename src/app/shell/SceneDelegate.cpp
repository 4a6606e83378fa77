/*
 * Creates a scene's window with its menu bar filled, and deletes that window along with the
 * delegate.
 */
#include "app/shell/SceneDelegate.h"

#include "app/shell/MenuBuilder.h"

namespace nuvra::app::shell {

SceneDelegate::~SceneDelegate() {
    if (window_)
        delete window_.data();
}

MacWindow* SceneDelegate::makeWindow() {
    window_ = new MacWindow();
    buildMenu(window_->menuBar());
    return window_;
}

} // namespace nuvra::app::shell
