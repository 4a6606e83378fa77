/*
 * Themes dialogs through one event filter on the application object. A Polish event themes a
 * dialog before it first appears, and a theme announcement themes those visible at that moment;
 * both go through applyTheme().
 */
#include "app/DialogTheming.h"

#include "app/ColorHelpers.h"
#include "app/SystemAppearance.h"
#include "app/Theme.h"
#include "app/ThemeNotifications.h"
#include "app/ThemeSettings.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace nuvra::app {

namespace {

void applyTheme(QDialog* dialog) {
    // The style of the window the dialog opens over; a dialog without a parent takes the system's.
    const QWidget* over = dialog->parentWidget() ? dialog->parentWidget() : dialog;
    // Without a current theme the dialog keeps the palette it has.
    if (const ThemePtr theme = Theme::current(interfaceStyleOf(over))) {
        const auto tintText = ThemeSettings::tintColorText();
        // A tint stored in the settings takes precedence over the theme's own.
        theme->applyDialogPalette(dialog, tintText ? colorFromHex(*tintText) : theme->tint());
    }
}

} // namespace

void DialogTheming::install() {
    static DialogTheming* installed = nullptr;
    if (installed)
        return;
    // The application object owns the filter, and the static pointer keeps a second call from
    // adding another.
    installed = new DialogTheming(qApp);
    qApp->installEventFilter(installed);
}

DialogTheming::DialogTheming(QObject* parent)
    : QObject(parent),
      themeChanges_(platform::NotificationCenter::defaultCenter().addObserver(
          QString(ThemeNotifications::kThemeChanged), [](const platform::Notification&) {
              for (QWidget* window : QApplication::topLevelWidgets())
                  if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                      applyTheme(dialog);
          })) {}

bool DialogTheming::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish)
        if (auto* dialog = qobject_cast<QDialog*>(watched))
            applyTheme(dialog);
    // The base filter returns false, so the dialog still handles the event itself.
    return QObject::eventFilter(watched, event);
}

} // namespace nuvra::app
