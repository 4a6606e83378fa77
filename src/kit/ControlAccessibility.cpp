// The kit's controls (the switch, the segmented control, the step slider, the progress indicator)
// with their accessible roles, names, states, values and actions: one of the kit's accessibility
// factories.
#include "kit/AccessibleFactories.h"

#include "kit/ProgressIndicator.h"
#include "kit/SegmentedControl.h"
#include "kit/StepSlider.h"
#include "kit/Switch.h"

#include <QAccessibleWidget>

namespace nuvra::kit {

namespace {

// A name set on the widget itself wins over the fallback, which is the control's own text or
// nothing.
QString nameOf(const QWidget& widget, const QString& fallback = {}) {
    return widget.accessibleName().isEmpty() ? fallback : widget.accessibleName();
}

// The switch reads as a check box: its state is "checked" when on, and pressing it toggles it.
class SwitchAccessible : public QAccessibleWidget {
public:
    explicit SwitchAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::CheckBox) {}
    // The cast is unchecked: it relies on controlFactory() creating this class only for a matching
    // class name. The same goes for the other control() casts here.
    Switch* control() const { return static_cast<Switch*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return nameOf(*widget(), control()->text());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = control()->isChecked();
        return state;
    }
    QStringList actionNames() const override { return {toggleAction(), pressAction()}; }
    void doAction(const QString& action) override {
        // Both actions do the same: a click, which flips the switch.
        if (action == toggleAction() || action == pressAction())
            control()->click();
    }
};

// One segment of a segmented control: a page tab, selected when it is the current one.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentAccessible(SegmentedControl* control, int index) : control_(control), index_(index) {}
    // control_ is a QPointer and turns null when the control is destroyed, and the index can fall
    // out of range when segments are removed. An assistive client may still hold the interface
    // then, so the methods that read a segment check this first.
    bool isValid() const override { return control_ && index_ < control_->count(); }
    // A segment is no QObject of its own, which is why its parent registers it and deletes it by
    // id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return control_ ? control_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(control_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? control_->titles().at(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect local = control_->segmentRect(index_);
        // segmentRect() is in the control's coordinates, while accessibility clients expect screen
        // coordinates.
        return QRect(control_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        state.selected = isValid() && control_->currentIndex() == index_;
        // The selection is also reported as a checked state, so both always agree.
        state.checkable = true;
        state.checked = state.selected;
        state.disabled = !isValid() || !control_->isEnabled();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // Activation sets the index first and then emits activated() itself, so listeners run
        // after the change. Pressing the segment that is already current emits it too.
        if (isValid() && action == pressAction() && control_->isEnabled()) {
            control_->setCurrentIndex(index_);
            emit control_->activated(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SegmentedControl> control_;
    int index_;
};

// The segmented control as a list of tabs. Its segments are created when first asked for and kept
// by id in ids_, where the position equals the segment's index.
class SegmentedAccessible : public QAccessibleWidget {
public:
    explicit SegmentedAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::PageTabList) {}
    // With no QObject behind them, the segments would not be dropped by Qt when the control goes,
    // so they are deleted here.
    ~SegmentedAccessible() override {
        for (QAccessible::Id id : std::as_const(ids_))
            QAccessible::deleteAccessibleInterface(id);
    }
    SegmentedControl* control() const { return static_cast<SegmentedControl*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return nameOf(*widget());
        if (t == QAccessible::Value)
            return control()->currentIndex() >= 0 ? control()->titles().at(control()->currentIndex()) : QString();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return control()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Fills the list without gaps up to the index: asking for child 2 first creates 0, 1 and
        // 2. If the control later has fewer segments, the spare entries remain but the bounds
        // check above no longer hands them out.
        while (ids_.size() <= index)
            ids_.append(QAccessible::registerAccessibleInterface(new SegmentAccessible(control(), int(ids_.size()))));
        return QAccessible::accessibleInterface(ids_[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Compares with the segments created so far; a lookup creates none, and an unknown child
        // gives -1.
        for (int i = 0; i < ids_.size(); ++i)
            if (QAccessible::accessibleInterface(ids_[i]) == child)
                return i;
        return -1;
    }

private:
    // Mutable because child() is const in Qt's interface but creates segments on demand.
    mutable QList<QAccessible::Id> ids_;
};

// A slider or a progress bar: a value between a minimum and a maximum; the slider's can be set.
class ValueAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ValueAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The value interface has to be offered here, or clients would not find it; other types go
        // on to the base class.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return nameOf(*widget());
        if (t == QAccessible::Value)
            return currentValue().toString();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override {
        // One class serves two controls, and the cast tells them apart: what is not a StepSlider
        // is taken to be a ProgressIndicator. Its progress is a fraction and is reported as a
        // rounded percentage, 0.426 as 43, to match the range of 0 to 100 below.
        if (const auto* slider = qobject_cast<StepSlider*>(widget()))
            return slider->value();
        return int(std::lround(static_cast<ProgressIndicator*>(widget())->progress() * 100));
    }
    void setCurrentValue(const QVariant& value) override {
        // For a progress indicator the cast gives null, so its value cannot be set from outside; a
        // disabled slider refuses as well.
        if (auto* slider = qobject_cast<StepSlider*>(widget()); slider && slider->isEnabled())
            slider->setValue(value.toInt());
    }
    QVariant maximumValue() const override {
        if (const auto* slider = qobject_cast<StepSlider*>(widget()))
            return slider->maximum();
        return 100;
    }
    QVariant minimumValue() const override {
        if (const auto* slider = qobject_cast<StepSlider*>(widget()))
            return slider->minimum();
        return 0;
    }
    QVariant minimumStepSize() const override {
        // A slider reports a step of at least 1, a progress indicator 0, as it cannot be stepped.
        if (const auto* slider = qobject_cast<StepSlider*>(widget()))
            return std::max(1, slider->singleStep());
        return 0;
    }
};

// Qt asks with the object's own class name first and then with those of its base classes, so a
// subclass of one of these controls is still recognised. A null result leaves the object to other
// factories.
QAccessibleInterface* controlFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String(Switch::staticMetaObject.className()))
        return new SwitchAccessible(widget);
    if (className == QLatin1String(SegmentedControl::staticMetaObject.className()))
        return new SegmentedAccessible(widget);
    if (className == QLatin1String(StepSlider::staticMetaObject.className()))
        return new ValueAccessible(widget, QAccessible::Slider);
    if (className == QLatin1String(ProgressIndicator::staticMetaObject.className()))
        return new ValueAccessible(widget, QAccessible::ProgressBar);
    return nullptr;
}

// Initialising this constant is what adds the factory, as the program or library loads; its value
// is not read, hence maybe_unused.
[[maybe_unused]] const bool kControlFactoryAdded = addAccessibleFactory(controlFactory);

} // namespace

} // namespace nuvra::kit
