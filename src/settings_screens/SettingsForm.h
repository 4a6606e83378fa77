#pragma once

#include "app/ResponderTheme.h"
#include "kit/Form.h"

namespace nuvra::settings_screens {

// The grouped form every settings pane is laid out in, in the theme's colours: the rows' groups on
// the main background over the secondary one.
class SettingsForm : public kit::Form, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
};

} // namespace nuvra::settings_screens
