#pragma once

#include "app/ResponderTheme.h"
#include "kit/TableViewCell.h"
#include "model/Account.h"

#include <QIcon>
#include <QWidget>
#include <utility>
#include <vector>

class QPushButton;
class QScrollArea;

namespace nuvra::kit {
class FormSwitchRow;
class FormValueRow;
} // namespace nuvra::kit

namespace nuvra::settings_screens {

class SettingsForm;
class SettingsScreensDelegate;

// The strip of the application's icons: choosing one makes it the icon of every window and of the
// application on the desktop.
class IconPickerViewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit IconPickerViewCell(QWidget* parent = nullptr);

    // The icons in the strip's order: the primary icon, then the alternates.
    static const std::vector<std::pair<QString, QColor>>& icons();
    static QIcon iconAt(int index);
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    void setIcon(int index);

    int preferredHeight(int) const override { return 70; }
    // The row's colour, behind the icons too.
    void setSurfaceColor(const QColor& color);

private:
    QScrollArea* scroll_;
    std::vector<QPushButton*> buttons_;
};

// The settings list: the column count (where the layout offers one), the account's columns, appearance and swipe gestures, reading-position sync,
// the web browser, the application's icon and About. Rows act at once; there is no save step.
class SettingsViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    SettingsViewController(const model::Account& account, SettingsScreensDelegate* delegate, QWidget* parent = nullptr);

    // "Nuvra <short version> (<build>)", under About.
    static QString version();

    // (title, stored identifier): the in-app browser and the desktop's default, then the outside
    // browsers installed here.
    const std::vector<std::pair<QString, QString>>& browsers() const { return browsers_; }

    SettingsForm* form() const { return form_; }
    // Only where the layout offers a choice of column count; else none.
    kit::FormSwitchRow* smallColumnsRow() const { return smallColumns_; }
    kit::FormValueRow* columnsRow() const { return columns_; }
    kit::FormValueRow* appearanceRow() const { return appearance_; }
    kit::FormValueRow* gesturesRow() const { return gestures_; }
    kit::FormSwitchRow* syncRow() const { return sync_; }
    const std::vector<kit::FormValueRow*>& browserRows() const { return browserRows_; }
    IconPickerViewCell* iconRow() const { return icon_; }
    kit::FormValueRow* aboutRow() const { return about_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    void refreshBrowsers();

    model::Account account_;
    SettingsScreensDelegate* delegate_;
    std::vector<std::pair<QString, QString>> browsers_;
    SettingsForm* form_;
    kit::FormSwitchRow* smallColumns_ = nullptr;
    kit::FormValueRow* columns_;
    kit::FormValueRow* appearance_;
    kit::FormValueRow* gestures_;
    kit::FormSwitchRow* sync_;
    std::vector<kit::FormValueRow*> browserRows_;
    IconPickerViewCell* icon_;
    kit::FormValueRow* about_;
};

} // namespace nuvra::settings_screens
