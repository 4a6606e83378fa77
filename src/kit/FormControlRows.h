#pragma once

#include "kit/FormRow.h"
#include "kit/Switch.h"

#include <QStringList>
#include <functional>

class QLabel;

namespace nuvra::kit {

class SegmentedControl;
class StepSlider;

// The rows of a form that hold one control. Each reports the user's change (never one made by
// code) through the closure given at creation.

// A row that is one segmented control; onChange gets the chosen segment's index.
class FormSegmentedRow : public FormRow {
    Q_OBJECT
public:
    FormSegmentedRow(const QStringList& titles, int selectedIndex, std::function<void(int)> onChange,
                     QWidget* parent = nullptr);

    SegmentedControl* control() const { return control_; }
    int preferredHeight(int width) const override;
    void applyFormColors(const FormColors& colors) override;

private:
    SegmentedControl* control_;
    std::function<void(int)> onChange_;
};

// A title and a switch; onChange gets the switch's new state. A table that recycles it names it
// with a reuse identifier.
class FormSwitchRow : public FormRow {
    Q_OBJECT
public:
    FormSwitchRow(const QString& title, bool isOn, std::function<void(bool)> onChange,
                  const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    Switch* toggle() const { return switch_; }
    int preferredHeight(int width) const override;
    void applyFormColors(const FormColors& colors) override;

private:
    QLabel* label_;
    Switch* switch_;
    std::function<void(bool)> onChange_;
};

// A whole-number slider with a dot at every step from minimum to maximum; the thumb snaps to the
// steps while dragged and onChange gets the number once, when the user lets go (or after a key).
class FormSliderRow : public FormRow {
    Q_OBJECT
public:
    FormSliderRow(int value, int minimum, int maximum, std::function<void(int)> onChange, QWidget* parent = nullptr);

    StepSlider* slider() const { return slider_; }
    int preferredHeight(int width) const override;
    void applyFormColors(const FormColors& colors) override;

private:
    StepSlider* slider_;
    std::function<void(int)> onChange_;
};

// A switch row that shows a stored flag and writes the user's change to it, then runs `then` (an
// announcement, a refresh). `Setting` is any typed setting with get() and set(bool).
template <typename Setting>
FormSwitchRow* boundSwitchRow(const QString& title, const Setting& setting, std::function<void(bool)> then = {}) {
    return new FormSwitchRow(title, setting.get(), [setting, then = std::move(then)](bool on) {
        setting.set(on);
        if (then)
            then(on);
    });
}

} // namespace nuvra::kit
