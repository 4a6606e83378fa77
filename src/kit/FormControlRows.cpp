/*
 * Wraps a segmented control, a switch and a slider as form rows of fixed height. Each constructor
 * gives the control its starting value, then connects its signal to the stored closure. Colours
 * come later through applyFormColors, which fills the row's background and hands the same colours
 * to the control's palette.
 */
#include "kit/FormControlRows.h"

#include "kit/SegmentedControl.h"
#include "kit/StepSlider.h"
#include "kit/Switch.h"

#include <QHBoxLayout>
#include <QLabel>

namespace nuvra::kit {

namespace {
constexpr int kRowHeight = 44;
constexpr int kSliderRowHeight = 52;
} // namespace

FormSegmentedRow::FormSegmentedRow(const QStringList& titles, int selectedIndex, std::function<void(int)> onChange,
                                   QWidget* parent)
    : FormRow(QString(), parent), control_(new SegmentedControl(titles, this)), onChange_(std::move(onChange)) {
    auto* layout = new QHBoxLayout(this);
    // In a row 44 high, the 6 above and below leave 32 for the control.
    layout->setContentsMargins(kInset, 6, kInset, 6);
    layout->addWidget(control_);
    // Set before the connection below, so the starting choice cannot reach onChange.
    control_->setCurrentIndex(selectedIndex);
    connect(control_, &SegmentedControl::activated, this, [this](int index) {
        // The closure may be empty, and calling an empty std::function throws. The other rows
        // check for the same reason.
        if (onChange_)
            onChange_(index);
    });
}

int FormSegmentedRow::preferredHeight(int) const {
    return kRowHeight;
}

void FormSegmentedRow::applyFormColors(const FormColors& colors) {
    setBackgroundColor(colors.rowBackground);
    applyControlColors(control_, colors);
}

FormSwitchRow::FormSwitchRow(const QString& title, bool isOn, std::function<void(bool)> onChange,
                             const QString& reuseIdentifier, QWidget* parent)
    : FormRow(reuseIdentifier, parent),
      label_(new QLabel(title, this)),
      switch_(new Switch(this)),
      onChange_(std::move(onChange)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInset, 0, kInset, 0);
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(formFont(15));
    // The stretch gives the title all the spare width, which keeps the switch at the far edge.
    layout->addWidget(label_, 1);
    // The title is drawn by a separate label, so the switch needs the name itself for a screen
    // reader to say what it turns on.
    switch_->setAccessibleName(title);
    switch_->setChecked(isOn);
    layout->addWidget(switch_);
    connect(switch_, &Switch::clicked, this, [this](bool on) {
        if (onChange_)
            onChange_(on);
    });
}

int FormSwitchRow::preferredHeight(int) const {
    return kRowHeight;
}

void FormSwitchRow::applyFormColors(const FormColors& colors) {
    setFormTextColor(label_, colors.text);
    setBackgroundColor(colors.rowBackground);
    applyControlColors(switch_, colors);
}

FormSliderRow::FormSliderRow(int value, int minimum, int maximum, std::function<void(int)> onChange, QWidget* parent)
    : FormRow(QString(), parent), slider_(new StepSlider(this)), onChange_(std::move(onChange)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInset, 0, kInset, 0);
    layout->addWidget(slider_);
    // A maximum below the minimum is raised to it: 5 and 3 give the range 5 to 5.
    slider_->setRange(minimum, std::max(minimum, maximum));
    slider_->setValue(value);
    connect(slider_, &StepSlider::valueSelected, this, [this](int chosen) {
        if (onChange_)
            onChange_(chosen);
    });
}

int FormSliderRow::preferredHeight(int) const {
    return kSliderRowHeight;
}

void FormSliderRow::applyFormColors(const FormColors& colors) {
    setBackgroundColor(colors.rowBackground);
    applyControlColors(slider_, colors);
}

} // namespace nuvra::kit
