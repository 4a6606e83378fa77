#pragma once

#include "app/ResponderTheme.h"
#include "status/StatusTableViewCell.h"

#include <QPointer>
#include <QWidget>
#include <vector>

namespace nuvra::settings_screens {

class SettingRow;
class SettingsForm;
class SliderSettingViewCell;
class SwitchSettingViewCell;

// The look of the status rows, with a live preview on top: a sample status in the real status
// cell, so each change shows at once. Rows: the theme screen, round avatars, full-size timeline
// images, tweet actions in the timeline, the status layout, the text size and the date format.
// Every change is stored and announced at once.
class AppearanceSettingsViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit AppearanceSettingsViewController(QWidget* parent = nullptr);

    SettingsForm* form() const { return form_; }
    status::StatusTableViewCell* previewCell() const { return preview_; }
    QWidget* previewContainer() const { return previewContainer_; }
    SettingRow* themeRow() const { return themeRow_; }
    SwitchSettingViewCell* roundAvatarsRow() const { return roundAvatars_; }
    SwitchSettingViewCell* fullsizeMediaRow() const { return fullsizeMedia_; }
    SwitchSettingViewCell* tweetActionsRow() const { return tweetActions_; }
    const std::vector<SettingRow*>& layoutRows() const { return layoutRows_; }
    SliderSettingViewCell* textSizeRow() const { return textSize_; }
    const std::vector<SettingRow*>& dateFormatRows() const { return dateFormatRows_; }

    // Builds the preview cell again (its layout is chosen when it is made) and sizes the header.
    void reloadPreview();
    // The header takes the preview's height at its width, plus 12 above and 12 below.
    void layoutPreview();

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshChecks();

    SettingsForm* form_;
    QWidget* previewContainer_;
    QPointer<status::StatusTableViewCell> preview_;
    SettingRow* themeRow_;
    SwitchSettingViewCell* roundAvatars_;
    SwitchSettingViewCell* fullsizeMedia_;
    SwitchSettingViewCell* tweetActions_;
    std::vector<SettingRow*> layoutRows_;
    SliderSettingViewCell* textSize_;
    std::vector<SettingRow*> dateFormatRows_;
};

} // namespace nuvra::settings_screens
