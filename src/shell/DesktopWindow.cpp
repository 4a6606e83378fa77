#include "shell/DesktopWindow.h"

#include "app/DesktopBridge.h"
#include "app/SystemAppearance.h"
#include "app/ThemeSettings.h"
#include "layout/DesktopColumnLayoutViewController.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace nuvra::shell {

DesktopWindow::DesktopWindow(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    registerForThemeChanges();
}

void DesktopWindow::setRootViewController(QWidget* root) {
    if (QWidget* old = takeCentralWidget()) {
        old->hide();
        // Taking a whole window of columns apart is work the new content's first rows do not
        // need: it waits for them while the new strip holds its other columns back.
        layout::DesktopColumnLayoutViewController::runAfterHeldBackColumns([old = QPointer<QWidget>(old)] {
            if (old)
                old->deleteLater();
        });
    }
    setCentralWidget(root);
}

void DesktopWindow::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    const bool followSystem = app::ThemeSettings::useSystemTintMode();
    light_ = theme.style() == app::ThemeStyle::Light;
    app::setInterfaceStyleOverride(this, followSystem
                                             ? app::InterfaceStyle::Unspecified
                                             : (light_ ? app::InterfaceStyle::Light : app::InterfaceStyle::Dark));
    theme.applyListPalette(this, theme.mainBackground(), tint);
    // Does nothing until the window has its desktop window; showEvent sends it again then.
    app::DesktopBridge::setWindowAppearance(this, light_);
}

void DesktopWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void DesktopWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    app::DesktopBridge::setWindowAppearance(this, light_);
}

WindowFrame DesktopWindow::frame() const {
    if (isMaximized() || isFullScreen()) {
        const QRect normal = normalGeometry();
        return {normal.topLeft(), normal.size(), isMaximized()};
    }
    return {pos(), size(), false};
}

void DesktopWindow::setVisible(bool visible) {
    if (visible && restoredFrame_) {
        const WindowFrame restored = *std::exchange(restoredFrame_, std::nullopt);
        if (restored.size.isValid())
            resize(restored.size.expandedTo(minimumSize()));
        // A place on a screen that is gone is left to the desktop.
        if (QGuiApplication::screenAt(QRect(restored.position, size()).center()))
            move(restored.position);
        if (restored.maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    QMainWindow::setVisible(visible);
}

} // namespace nuvra::shell
