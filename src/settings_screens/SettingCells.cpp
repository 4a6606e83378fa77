/*
 * Builds table rows around a segmented control, a switch and a step slider. Each constructor gives
 * its control the starting value before connecting the signal, so the setup isn't reported as a
 * change. Afterwards a user's change goes from the control's signal through a lambda to the stored
 * closure. Registering for theme changes is each constructor's last step, since onThemeChange()
 * needs the child widgets to exist.
 */
#include "settings_screens/SettingCells.h"

#include "kit/PaletteColors.h"
#include "kit/SegmentedControl.h"
#include "kit/StepSlider.h"
#include "kit/Switch.h"
#include "status/StatusFonts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace nuvra::settings_screens {

namespace {
constexpr int kRowHeight = 44;
constexpr int kSliderRowHeight = 52;
constexpr int kInset = 16;
} // namespace

// Shared by the three rows, so a role changed here changes in all of them. Highlighted text stays
// white whatever the theme; the other five roles follow the theme or the tint.
void applyControlColors(QWidget* control, const app::Theme& theme, const QColor& tint) {
    kit::setPaletteColors(control, {{QPalette::Highlight, tint},
                                    {QPalette::HighlightedText, Qt::white},
                                    {QPalette::Button, theme.mainBackground()},
                                    {QPalette::ButtonText, theme.primaryTextColor()},
                                    {QPalette::Mid, theme.quotedBorder()},
                                    {QPalette::WindowText, theme.primaryTextColor()}});
}

SegmentedControlSettingViewCell::SegmentedControlSettingViewCell(const QStringList& titles, int selectedIndex,
                                                                 std::function<void(int)> onChange, QWidget* parent)
    : kit::TableViewCell(QString(), parent),
      control_(new kit::SegmentedControl(titles, this)),
      onChange_(std::move(onChange)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInset, 6, kInset, 6);
    layout->addWidget(control_);
    control_->setCurrentIndex(selectedIndex);
    connect(control_, &kit::SegmentedControl::activated, this, [this](int index) {
        // Calling an empty std::function throws, so this check lets a caller pass no closure.
        if (onChange_)
            onChange_(index);
    });
    registerForThemeChanges();
}

// The width is ignored: the control stretches sideways and the row keeps one height.
int SegmentedControlSettingViewCell::preferredHeight(int) const {
    return kRowHeight;
}

void SegmentedControlSettingViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    setBackgroundColor(theme.mainBackground());
    applyControlColors(control_, theme, tint);
}

SwitchSettingViewCell::SwitchSettingViewCell(const QString& title, bool isOn, std::function<void(bool)> onChange,
                                             const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(reuseIdentifier, parent),
      label_(new QLabel(title, this)),
      switch_(new kit::Switch(this)),
      onChange_(std::move(onChange)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInset, 0, kInset, 0);
    // QLabel otherwise detects rich text by itself, and a title containing markup would be
    // rendered instead of shown as written.
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(status::systemFont(15));
    layout->addWidget(label_, 1);
    // The title is drawn by a separate label, so the switch needs the name itself for assistive
    // tools.
    switch_->setAccessibleName(title);
    switch_->setChecked(isOn);
    layout->addWidget(switch_);
    connect(switch_, &kit::Switch::clicked, this, [this](bool on) {
        if (onChange_)
            onChange_(on);
    });
    registerForThemeChanges();
}

int SwitchSettingViewCell::preferredHeight(int) const {
    return kRowHeight;
}

void SwitchSettingViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    // The label is coloured separately because applyControlColors() is given only the switch.
    status::setTextColor(label_, theme.primaryTextColor());
    setBackgroundColor(theme.mainBackground());
    applyControlColors(switch_, theme, tint);
}

SliderSettingViewCell::SliderSettingViewCell(int value, int minimum, int maximum, std::function<void(int)> onChange,
                                             QWidget* parent)
    : kit::TableViewCell(QString(), parent), slider_(new kit::StepSlider(this)), onChange_(std::move(onChange)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInset, 0, kInset, 0);
    layout->addWidget(slider_);
    // A maximum below the minimum is raised to it: 5 and 3 give the range 5 to 5, a single step.
    // The range is set before the value so that the value meets its real limits.
    slider_->setRange(minimum, std::max(minimum, maximum));
    slider_->setValue(value);
    connect(slider_, &kit::StepSlider::valueSelected, this, [this](int chosen) {
        if (onChange_)
            onChange_(chosen);
    });
    registerForThemeChanges();
}

int SliderSettingViewCell::preferredHeight(int) const {
    return kSliderRowHeight;
}

void SliderSettingViewCell::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    setBackgroundColor(theme.mainBackground());
    applyControlColors(slider_, theme, tint);
}

} // namespace nuvra::settings_screens
