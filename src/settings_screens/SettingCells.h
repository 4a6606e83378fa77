#pragma once

#include "app/ResponderTheme.h"
#include "kit/TableViewCell.h"

#include <QStringList>
#include <functional>

class QLabel;

namespace nuvra::kit {
class SegmentedControl;
class StepSlider;
class Switch;
} // namespace nuvra::kit

namespace nuvra::settings_screens {

// The reusable rows of the settings screens. Each reports the user's change (never one made by
// code) through the closure given at creation and themes itself: row background in the palette's
// main background, controls in the tint.

// A row that is one segmented control; onChange gets the chosen segment's index.
class SegmentedControlSettingViewCell : public kit::TableViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    SegmentedControlSettingViewCell(const QStringList& titles, int selectedIndex, std::function<void(int)> onChange,
                                    QWidget* parent = nullptr);

    kit::SegmentedControl* control() const { return control_; }
    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    kit::SegmentedControl* control_;
    std::function<void(int)> onChange_;
};

// A title and a switch; onChange gets the switch's new state. Also the columns editor's switch row,
// which is recycled by its table and so takes a reuse identifier.
class SwitchSettingViewCell : public kit::TableViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    SwitchSettingViewCell(const QString& title, bool isOn, std::function<void(bool)> onChange,
                          const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    kit::Switch* sw() const { return switch_; }
    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    QLabel* label_;
    kit::Switch* switch_;
    std::function<void(bool)> onChange_;
};

// A whole-number slider with a dot at every step from minimum to maximum; the thumb snaps to the
// steps while dragged and onChange gets the number once, when the user lets go (or after a key).
class SliderSettingViewCell : public kit::TableViewCell, public app::ResponderTheme {
    Q_OBJECT
public:
    SliderSettingViewCell(int value, int minimum, int maximum, std::function<void(int)> onChange,
                          QWidget* parent = nullptr);

    kit::StepSlider* slider() const { return slider_; }
    int preferredHeight(int width) const override;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    kit::StepSlider* slider_;
    std::function<void(int)> onChange_;
};

// The colours a control draws with, from the theme: its face on the row's background, its
// selection and track in the tint.
void applyControlColors(QWidget* control, const app::Theme& theme, const QColor& tint);

} // namespace nuvra::settings_screens
