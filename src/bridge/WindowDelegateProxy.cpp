/*
 * Stands between a window and its close events and lets a delegate refuse them. A missing
 * delegate, or one that cannot answer, allows the close.
 */
#include "WindowDelegateProxy.h"

#include <QCloseEvent>
#include <QWindow>

namespace nuvra::bridge {

WindowDelegateProxy::WindowDelegateProxy(QWindow* window, QObject* delegate) : window_(window), delegate_(delegate) {
    if (window_)
        window_->installEventFilter(this);
}

WindowDelegateProxy::~WindowDelegateProxy() {
    if (window_)
        window_->removeEventFilter(this);
}

bool WindowDelegateProxy::windowShouldClose() const {
    if (!delegate_)
        return true;
    bool answer = true;
    // The method is looked up by name and returns false if it is not invokable. The direct call is
    // needed to have the answer at once.
    if (!QMetaObject::invokeMethod(delegate_, "windowShouldClose", Qt::DirectConnection, Q_RETURN_ARG(bool, answer)))
        return true;
    return answer;
}

bool WindowDelegateProxy::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close && !window_->property(kForceCloseProperty).toBool()) {
        if (!windowShouldClose()) {
            // Ignoring the event marks the close as refused; returning true keeps it from reaching
            // the window.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nuvra::bridge
