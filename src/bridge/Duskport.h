#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QWindow;

namespace nuvra::bridge {

class WindowDelegateProxy;

// The bridge's principal object. The application finds it by its class name and invokes its
// operations by name, always on the main thread; every operation returns nothing. The window
// arguments are the desktop windows (QWindow) that host the application's windows.
class Duskport : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Duskport.Duskport")
public:
    // Puts a sidebar-material view behind the content of the window's widget and makes the window
    // non-opaque. Each call adds another view, behind the earlier ones.
    Q_INVOKABLE void setWindowBackground(QWindow* window);
    // Hides the minimise, maximise and close buttons of the title bar.
    Q_INVOKABLE void hideSemaphoreButtons(QWindow* window);
    // Closes the window at once; its delegate is not asked.
    Q_INVOKABLE void close(QWindow* window);
    // The delegate (answering windowShouldClose()) decides whether a user's close goes ahead; the
    // bridge holds a proxy for it, and the proxy holds the delegate weakly.
    Q_INVOKABLE void setDelegate(QWindow* window, QObject* delegate);
    // Drops every proxy of the delegate; its windows then close freely.
    Q_INVOKABLE void removeDelegate(QObject* delegate);
    // Light or dark for the window's own controls.
    Q_INVOKABLE void setWindowAppearance(QWindow* window, bool light);
    Q_INVOKABLE void setWindowSize(QWindow* window, const QSize& size);
    // Opens the desktop's character picker, when one is installed.
    Q_INVOKABLE void showCharacterPalette(QObject* sender);

    // Announcements the application relays to the bridge ("it.orbeck.ios.nuvra.theme_changed").
    Q_INVOKABLE void postNotification(const QString& name, const QVariantMap& userInfo);

    int proxyCount() const;

signals:
    void notificationPosted(const QString& name, const QVariantMap& userInfo);

private:
    // The bridge's children; a proxy goes with its window.
    QList<QPointer<WindowDelegateProxy>> windowDelegateProxies_;
};

} // namespace nuvra::bridge
