/*
 * Loads the desktop plug-in, keeps its object in one shared record and forwards window operations
 * to it by method name. Calls about a window first resolve its QWindow; all then pass through
 * invoke(), which checks the main thread and does nothing without a matching bridge object. load()
 * also subscribes to appearance announcements, which are forwarded until unload() drops the token.
 */
#include "app/DesktopBridge.h"

#include "app/ThemeNotifications.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/PluginFolder.h"
#include "platform/PluginTrust.h"

#include <QFile>
#include <QPluginLoader>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace nuvra::app {

namespace {

// The qualified name, as the object's meta-object reports it; the plug-in metadata carries the
// unqualified one.
constexpr const char* kBridgeClassName = "nuvra::bridge::Duskport";
// What the bridge's metadata names, read before the library is loaded.
constexpr const char* kBridgeInterface = "Duskport.Duskport";
constexpr const char* kBridgeMetaClassName = "Duskport";

// The loader, the object it gave and the subscription that feeds it, set and dropped together. The
// object is held by QPointer, so it reads as null once deleted.
struct LoadedBridge {
    std::unique_ptr<QPluginLoader> loader;
    QPointer<QObject> instance;
    platform::NotificationToken appearanceObservation;
};

LoadedBridge& loaded() {
    static LoadedBridge bridge;
    return bridge;
}

// The bridge object, looked up by its class name at every call.
QObject* bridgeClass() {
    QObject* instance = loaded().instance;
    if (!instance || qstrcmp(instance->metaObject()->className(), kBridgeClassName) != 0)
        return nullptr;
    return instance;
}

// The direct connection runs the method before returning, so the arguments need to live only for
// the call. Name and argument types are matched at run time, so each Q_ARG type must be exactly
// the one the bridge declares. The result is ignored: a bridge without the operation is no error.
template <typename... Args>
void invoke(const char* name, Args... arguments) {
    platform::assertMainThread("DesktopBridge");
    if (QObject* bridge = bridgeClass())
        QMetaObject::invokeMethod(bridge, name, Qt::DirectConnection, arguments...);
}

} // namespace

namespace DesktopBridge {

QString defaultPluginPath() {
    return platform::pluginPath(QStringLiteral("libDuskport.so"));
}

bool load(const QString& path) {
    platform::assertMainThread("DesktopBridge::load");
    // Dropped before the checks, so a failed load leaves no bridge at all rather than the earlier
    // one.
    unload();
    if (!QFile::exists(path))
        return false;
    QString refusal;
    auto loader = platform::checkedPluginLoader(path, QLatin1StringView(kBridgeInterface),
                                                QLatin1StringView(kBridgeMetaClassName), &refusal);
    if (!loader) {
        qCWarning(lcApp).noquote() << "the desktop bridge" << path << "did not load:" << refusal;
        return false;
    }
    // instance() loads the library and creates its root object. The shared record is filled only
    // after the class name matches, so a failure here leaves it empty.
    QObject* instance = loader->instance();
    if (!instance || qstrcmp(instance->metaObject()->className(), kBridgeClassName) != 0) {
        qCInfo(lcApp).noquote() << "the desktop bridge did not load:" << loader->errorString();
        return false;
    }
    loaded().loader = std::move(loader);
    loaded().instance = instance;
    // The bridge follows the window appearance the application announces.
    loaded().appearanceObservation = platform::NotificationCenter::defaultCenter().addObserver(
        QString(ThemeNotifications::kWindowAppearanceChanged), [](const platform::Notification& notification) {
            // Copied out because the closure below may run after the notification is gone.
            const QVariantMap userInfo = notification.userInfo;
            // invoke() asserts the main thread, so an announcement posted elsewhere has to be
            // moved there first.
            platform::runOnMainNowOrLater([userInfo] {
                invoke("postNotification", Q_ARG(QString, QString(ThemeNotifications::kWindowAppearanceChanged)),
                       Q_ARG(QVariantMap, userInfo));
            });
        });
    return true;
}

void unload() {
    // The plug-in stays mapped (Qt keeps the library for the process); only our reference goes.
    loaded().appearanceObservation.reset();
    loaded().instance.clear();
    loaded().loader.reset();
}

bool isLoaded() {
    return bridgeClass() != nullptr;
}

// Any widget inside the window will do, since window() climbs to the top level. The handle stays
// null until the native window is created.
QWindow* nsWindow(const QWidget* widget) {
    if (!widget)
        return nullptr;
    const QWidget* window = widget->window();
    return window ? window->windowHandle() : nullptr;
}

namespace {
void sendWithWindow(const char* name, const QWidget* widget) {
    if (QWindow* window = nsWindow(widget))
        invoke(name, Q_ARG(QWindow*, window));
}
} // namespace

void close(const QWidget* window) {
    sendWithWindow("close", window);
}
void setWindowBackground(const QWidget* window) {
    sendWithWindow("setWindowBackground", window);
}
void hideSemaphoreButtons(const QWidget* window) {
    sendWithWindow("hideSemaphoreButtons", window);
}

void setWindowAppearance(const QWidget* widget, bool light) {
    if (QWindow* window = nsWindow(widget))
        invoke("setWindowAppearance", Q_ARG(QWindow*, window), Q_ARG(bool, light));
}

void openCharacterPalette(QObject* sender) {
    invoke("showCharacterPalette", Q_ARG(QObject*, sender));
}

void setWindowDelegate(const QWidget* widget, QObject* delegate) {
    if (QWindow* window = nsWindow(widget))
        invoke("setDelegate", Q_ARG(QWindow*, window), Q_ARG(QObject*, delegate));
}

// Passes the delegate alone, so unlike setWindowDelegate() it does not need a native window that
// still exists.
void removeWindowDelegate(QObject* delegate) {
    invoke("removeDelegate", Q_ARG(QObject*, delegate));
}

} // namespace DesktopBridge

} // namespace nuvra::app

// namespace DesktopBridge
