/*
 * Registers itself when built and hands the form new colours, worked out from theme and tint, at
 * each theme change.
 */
#include "settings_screens/SettingsForm.h"

#include "app/FormTheming.h"

namespace nuvra::settings_screens {

SettingsForm::SettingsForm(QWidget* parent) : kit::Form(parent) {
    registerForThemeChanges();
}

void SettingsForm::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    setColors(app::formColors(theme, tint));
}

} // namespace nuvra::settings_screens
