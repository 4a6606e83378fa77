#include "shell/DesktopWindow.h"

#include "app/DesktopBridge.h"
#include "app/SystemAppearance.h"
#include "app/ThemeSettings.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "shell/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>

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
    if (visible && !opened_) {
        opened_ = true;
        openInsideScreen();
    }
    QMainWindow::setVisible(visible);
}

void DesktopWindow::openInsideScreen() {
    std::optional<QPoint> keptPlace;
    bool maximize = false;
    if (restoredFrame_) {
        const WindowFrame restored = *std::exchange(restoredFrame_, std::nullopt);
        if (restored.size.isValid())
            resize(restored.size.expandedTo(minimumSize()));
        // A place on a screen that is gone is left to the screen the window now opens on.
        if (QGuiApplication::screenAt(QRect(restored.position, size()).center()))
            keptPlace = restored.position;
        maximize = restored.maximized;
    }
    const std::optional<QPoint> keptCentre =
        keptPlace ? std::optional(QRect(*keptPlace, size()).center()) : std::nullopt;
    QScreen* screen = screenForNewWindow(this, keptCentre ? &*keptCentre : nullptr);
    // A window that follows the one the user works in opens over it; the first one in the screen's
    // middle. Either is then moved inside the screen, and so is a kept place.
    const QWidget* working = QApplication::activeWindow();
    setScreen(screen);
    create();
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), size());
    QPoint wanted = keptPlace.value_or(
        centredOver(working && working != this && working->screen() == screen ? working->frameGeometry() : available,
                    size(), margins));
    if (!keptPlace)
        wanted = clearOfOtherWindows(wanted);
    const WindowPlace place = placeInside(available, wanted, size(), margins);
    // Nothing in the window asks for more room than the screen has: the window no more than it
    // gets, what it holds no more than that less its bars.
    ensurePolished();
    const QSize bars = layout() && centralWidget()
                           ? (layout()->totalMinimumSize() - centralWidget()->minimumSize()).expandedTo(QSize(0, 0))
                           : QSize(0, 0);
    const QSize room = (place.contentSize - bars).expandedTo(QSize(1, 1));
    for (QWidget* widget : findChildren<QWidget*>())
        if (widget->minimumWidth() > room.width() || widget->minimumHeight() > room.height())
            widget->setMinimumSize(widget->minimumSize().boundedTo(room));
    if (minimumWidth() > place.contentSize.width() || minimumHeight() > place.contentSize.height())
        setMinimumSize(minimumSize().boundedTo(place.contentSize));
    resize(place.contentSize);
    move(place.framePosition);
    if (maximize)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Two windows opened from the same one would open one exactly over the other: the later one steps
// down and to the right of any window of the application already there.
QPoint DesktopWindow::clearOfOtherWindows(QPoint wanted) const {
    constexpr int kStep = 24;
    constexpr int kMostSteps = 10;
    for (int step = 0; step < kMostSteps; ++step) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool taken = std::any_of(windows.begin(), windows.end(), [&](const QWidget* window) {
            return window != this && window->isVisible() && window->pos() == wanted;
        });
        if (!taken)
            break;
        wanted += QPoint(kStep, kStep);
    }
    return wanted;
}

} // namespace nuvra::shell
