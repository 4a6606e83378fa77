#pragma once

#include <QString>

class QObject;
class QWidget;
class QWindow;

namespace nuvra::app {

// The application's side of the desktop bridge, the Duskport plug-in. The plug-in is loaded once at
// launch from the application's plug-ins folder; every call finds the bridge object anew, by its
// class name "Duskport", and invokes the operation by name with the desktop window (the QWindow)
// that hosts one of our windows. When the plug-in, the operation or the desktop window is missing
// (a window not yet shown has none) the call does nothing. Main thread only.
namespace DesktopBridge {

// <application folder>/plugins/libDuskport.so, or $NUVRA_PLUGIN_DIR/libDuskport.so when set.
QString defaultPluginPath();
// Loads the plug-in at path (replacing one loaded before); false when it is missing or not ours.
// A loaded bridge hears every "it.orbeck.ios.nuvra.theme_changed" announcement.
bool load(const QString& path = defaultPluginPath());
// Forgets the loaded bridge (tests of the application without it).
void unload();
bool isLoaded();

// The desktop window that hosts the widget's window, or nullptr while it has none.
QWindow* nsWindow(const QWidget* widget);

void close(const QWidget* window);
void setWindowBackground(const QWidget* window);
void hideSemaphoreButtons(const QWidget* window);
void setWindowAppearance(const QWidget* window, bool light);
void openCharacterPalette(QObject* sender);
// The delegate answers windowShouldClose() (a Q_INVOKABLE returning bool) when the user closes the
// window; the bridge holds it weakly.
void setWindowDelegate(const QWidget* window, QObject* delegate);
void removeWindowDelegate(QObject* delegate);

} // namespace DesktopBridge

} // namespace nuvra::app

// namespace DesktopBridge
