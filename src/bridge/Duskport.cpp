/*
 * Applies desktop window operations that the application asks for by QWindow. Where the work needs
 * the widget, the window is first mapped back to its top-level widget, and a window without one is
 * handled apart or left alone. Close decisions go through event-filter proxies kept in a list of
 * guarded pointers, and announcements are passed on as a signal that the sidebar views listen to.
 */
#include "Duskport.h"

#include "SidebarEffectView.h"
#include "WindowDelegateProxy.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <QWindow>

namespace nuvra::bridge {

namespace {

// The top-level widget a desktop window shows, found at run time.
QWidget* widgetOf(QWindow* window) {
    // Needed for more than safety: a top-level widget not yet shown has a null windowHandle() and
    // would match a null window.
    if (!window)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

} // namespace

void Duskport::setWindowBackground(QWindow* window) {
    QWidget* content = widgetOf(window);
    if (!content)
        return;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* effect = new SidebarEffectView(this, content);
    effect->show();
    // Moves the view beneath its siblings, so it is painted first and the content appears over it.
    effect->lower();
}

void Duskport::hideSemaphoreButtons(QWindow* window) {
    if (!window)
        return;
    Qt::WindowFlags flags = window->flags();
    // CustomizeWindowHint turns off the default title bar hints, so the title has to be asked for
    // explicitly.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    window->setFlags(flags);
}

void Duskport::close(QWindow* window) {
    if (!window)
        return;
    // WindowDelegateProxy::eventFilter reads this property and lets the close pass without asking
    // the delegate. It must be set before the close event is sent.
    window->setProperty(WindowDelegateProxy::kForceCloseProperty, true);
    if (QWidget* widget = widgetOf(window))
        widget->close();
    else
        window->close();
    if (window)
        window->setProperty(WindowDelegateProxy::kForceCloseProperty, QVariant());
}

void Duskport::setDelegate(QWindow* window, QObject* delegate) {
    if (!window)
        return;
    // Proxies that went with their windows leave null entries, which are cleared here.
    windowDelegateProxies_.removeAll(nullptr);
    // The newest proxy answers: earlier ones of the window step aside.
    for (WindowDelegateProxy* proxy : std::as_const(windowDelegateProxies_))
        window->removeEventFilter(proxy);
    // The constructor installs the proxy as the window's event filter, so this must follow the
    // loop above.
    auto* proxy = new WindowDelegateProxy(window, delegate);
    proxy->setParent(this);
    // With the proxy as context, the connection disappears if removeDelegate deletes the proxy
    // first.
    connect(window, &QObject::destroyed, proxy, [proxy] { delete proxy; });
    windowDelegateProxies_.append(proxy);
}

void Duskport::removeDelegate(QObject* delegate) {
    // Going backwards keeps the indexes still to be visited valid: removing entry 2 of 3 leaves
    // entries 1 and 0 in place. Null entries are dropped on the way, and deleting null does
    // nothing.
    for (qsizetype i = windowDelegateProxies_.size() - 1; i >= 0; --i) {
        WindowDelegateProxy* proxy = windowDelegateProxies_[i];
        if (!proxy || proxy->delegate() == delegate) {
            windowDelegateProxies_.removeAt(i);
            delete proxy;
        }
    }
}

int Duskport::proxyCount() const {
    // Entries can be null until the next setDelegate or removeDelegate, so the size of the list
    // would count too many.
    return int(std::count_if(windowDelegateProxies_.cbegin(), windowDelegateProxies_.cend(),
                             [](const QPointer<WindowDelegateProxy>& proxy) { return !proxy.isNull(); }));
}

void Duskport::setWindowAppearance(QWindow* window, bool light) {
    QWidget* widget = widgetOf(window);
    if (!widget)
        return;
    window->setProperty("appearance", light ? QStringLiteral("light") : QStringLiteral("dark"));
    // The window's frame controls (scroll bars, menus) take the light or dark standard colours.
    QPalette palette = widget->palette();
    const QColor base = light ? QColor(250, 250, 250) : QColor(36, 36, 38);
    const QColor text = light ? QColor(20, 20, 20) : QColor(235, 235, 235);
    // Only these four roles change; the rest of the copied palette is put back as it was.
    palette.setColor(QPalette::Button, base);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    widget->setPalette(palette);
}

void Duskport::setWindowSize(QWindow* window, const QSize& size) {
    if (!window)
        return;
    // Read before resizing and restored after, so that a change of size does not move the window.
    const QPoint origin = window->position();
    window->resize(size);
    window->setPosition(origin);
}

void Duskport::showCharacterPalette(QObject*) {
    // Tried in this order, and the first one found is started detached, so it outlives the
    // application. With none installed nothing happens.
    for (const QString& program :
         {QStringLiteral("gnome-characters"), QStringLiteral("gucharmap"), QStringLiteral("kcharselect")}) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty()) {
            QProcess::startDetached(path, {});
            return;
        }
    }
}

void Duskport::postNotification(const QString& name, const QVariantMap& userInfo) {
    emit notificationPosted(name, userInfo);
}

} // namespace nuvra::bridge
