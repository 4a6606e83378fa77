#include "shell/DesktopWindow.h"

#include "app/DesktopBridge.h"
#include "app/SystemAppearance.h"
#include "app/ThemeSettings.h"

#include <QCloseEvent>

namespace nuvra::shell {

DesktopWindow::DesktopWindow(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    registerForThemeChanges();
}

void DesktopWindow::setRootViewController(QWidget* root) {
    if (QWidget* old = takeCentralWidget()) {
        old->hide();
        old->deleteLater();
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

} // namespace nuvra::shell
