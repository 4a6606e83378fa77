#pragma once

#include "app/ResponderTheme.h"
#include "status/StatusTableViewCell.h"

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
    kit::FormValueRow* themeRow() const { return themeRow_; }
    kit::FormSwitchRow* roundAvatarsRow() const { return roundAvatars_; }
    kit::FormSwitchRow* fullsizeMediaRow() const { return fullsizeMedia_; }
    kit::FormSwitchRow* tweetActionsRow() const { return tweetActions_; }
    const std::vector<kit::FormValueRow*>& layoutRows() const { return layoutRows_; }
    kit::FormSliderRow* textSizeRow() const { return textSize_; }
    const std::vector<kit::FormValueRow*>& dateFormatRows() const { return dateFormatRows_; }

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
    kit::FormValueRow* themeRow_;
    kit::FormSwitchRow* roundAvatars_;
    kit::FormSwitchRow* fullsizeMedia_;
    kit::FormSwitchRow* tweetActions_;
    std::vector<kit::FormValueRow*> layoutRows_;
    kit::FormSliderRow* textSize_;
    std::vector<kit::FormValueRow*> dateFormatRows_;
};

} // namespace nuvra::settings_screens
