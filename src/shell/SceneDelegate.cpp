/*
 * Creates a scene's window with its frame and menu bar, and deletes it with the scene. The
 * QPointer reads null if the window was destroyed earlier, so it is not deleted twice.
 */
#include "shell/SceneDelegate.h"

#include "shell/MenuBuilder.h"

namespace nuvra::shell {

SceneDelegate::~SceneDelegate() {
    if (window_)
        delete window_.data();
}

DesktopWindow* SceneDelegate::makeWindow() {
    window_ = new DesktopWindow();
    window_->setRestoredFrame(restoredFrame_);
    buildMenu(window_->menuBar());
    return window_;
}

} // namespace nuvra::shell
