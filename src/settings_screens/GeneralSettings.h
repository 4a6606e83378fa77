#pragma once

#include "model/Account.h"
#include "settings_screens/SettingsNotifications.h"
#include "store/Notifications.h"
#include "store/Results.h"

#include <QLatin1StringView>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace nuvra::kit {
class FormSliderRow;
class FormSwitchRow;
class FormValueRow;
} // namespace nuvra::kit

namespace nuvra::settings_screens {

class SettingsForm;
class SettingsScreensDelegate;

// The settings the general pane shows, read from the standard defaults once, at creation. Every
// setter stores its value and announces it at once (also when the value is unchanged), so the
// whole application follows before the setter returns; `changed` then tells the pane.
class Settings : public QObject {
    Q_OBJECT
public:
    enum class Theme { system, light, dark };
    enum class Layout { regular, wide, compact };
    enum class DateFormat { absolute, relative };

    static QString title(Theme theme);
    static QString title(Layout layout);
    static QString title(DateFormat format);

    explicit Settings(QObject* parent = nullptr);

    bool useCompactLayout() const { return useCompactLayout_; }
    bool useRoundAvatars() const { return useRoundAvatars_; }
    Theme theme() const { return theme_; }
    Layout layout() const { return layout_; }
    DateFormat dateFormat() const { return dateFormat_; }
    double textSize() const { return textSize_; }
    double columnSize() const { return columnSize_; }

    void setUseCompactLayout(bool on);  // "useCompactLayout", then the main-layout change
    void setUseRoundAvatars(bool on);   // "roundAvatar", then "AvatarView_shapeChange" from the model
    void setTheme(Theme theme);         // through the theme system, which announces the theme
    void setLayout(Layout layout);      // "statusCellLayout", then "StatusTableViewCell_LayoutChange"
    void setDateFormat(DateFormat fmt); // "dateFormat", then "TimestampLabel_formatChange"
    void setTextSize(double size);      // "textSize" (truncated), then "TestSizeChange"
    void setColumnSize(double size);    // "columnSize", then the column-size change

signals:
    void changed();

private:
    bool useCompactLayout_ = false;
    bool useRoundAvatars_ = true;
    Theme theme_ = Theme::system;
    Layout layout_ = Layout::regular;
    DateFormat dateFormat_ = DateFormat::relative;
    double textSize_ = 0;
    double columnSize_ = 360;
};

// The general pane of the settings window: window layout, the accounts whose columns can be
// edited and the column width, theme, status layout, text size, date format, avatar shape and the
// feedback mail. Every control writes through the model at once; the sliders at every step.
class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    GeneralSettings(Settings* settings, SettingsScreensDelegate* delegate, QWidget* parent = nullptr);

    Settings* settings() const { return settings_; }
    SettingsForm* form() const { return form_; }
    kit::FormSwitchRow* compactLayoutRow() const { return compactLayout_; }
    kit::FormSwitchRow* roundAvatarsRow() const { return roundAvatars_; }
    kit::FormSliderRow* columnSizeRow() const { return columnSizeRow_; }
    kit::FormSliderRow* textSizeRow() const { return textSizeRow_; }
    // The rows of the "Columns" section, one per stored account, and the choice rows.
    QList<kit::FormValueRow*> accountRows() const;
    const std::vector<kit::FormValueRow*>& themeRows() const { return themeRows_; }
    const std::vector<kit::FormValueRow*>& layoutRows() const { return layoutRows_; }
    const std::vector<kit::FormValueRow*>& dateFormatRows() const { return dateFormatRows_; }
    kit::FormValueRow* feedbackRow() const { return feedback_; }
    bool showsColumnSections() const;

    static constexpr int kColumnsSection = 1;
    static constexpr int kColumnSizeSection = 2;

private:
    void readAccounts();
    void refresh();
    void sendFeedback();

    Settings* settings_;
    SettingsScreensDelegate* delegate_;
    SettingsForm* form_;
    store::Results accounts_;
    store::NotificationToken accountsToken_;
    kit::FormSwitchRow* compactLayout_;
    kit::FormSwitchRow* roundAvatars_;
    kit::FormSliderRow* columnSizeRow_;
    kit::FormSliderRow* textSizeRow_;
    std::vector<kit::FormValueRow*> themeRows_;
    std::vector<kit::FormValueRow*> layoutRows_;
    std::vector<kit::FormValueRow*> dateFormatRows_;
    kit::FormValueRow* feedback_;
};

} // namespace nuvra::settings_screens
