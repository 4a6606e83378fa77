#include "app/ResponderTheme.h"

#include "app/ColorHelpers.h"
#include "app/SystemAppearance.h"
#include "app/ThemeNotifications.h"
#include "app/ThemeSettings.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace nuvra::app {

// Waits for the first of: the next turn of the event loop, or the owner widget's first polish or
// show; then hands the owner what registration owes. Dies with its owner, which drops the queued
// call with it.
class ResponderTheme::FirstDelivery : public QObject {
public:
    explicit FirstDelivery(ResponderTheme* owner) : owner_(owner) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (owner_)
                    owner_->deliverPendingAppearance();
            },
            Qt::QueuedConnection);
        if (auto* widget = dynamic_cast<QWidget*>(owner)) {
            widget_ = widget;
            widget->installEventFilter(this);
        }
    }

    // Done: no further call reaches the owner.
    void finish() {
        owner_ = nullptr;
        if (widget_)
            widget_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (owner_ && watched == widget_ && (event->type() == QEvent::Polish || event->type() == QEvent::Show))
            owner_->deliverPendingAppearance();
        return false;
    }

private:
    ResponderTheme* owner_;
    QPointer<QWidget> widget_;
};

// Hands a widget the theme change that arrived while it was hidden, when it is shown again.
class ResponderTheme::ShowWatch : public QObject {
public:
    ShowWatch(ResponderTheme* owner, QWidget* widget) : owner_(owner) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && !owner_->deferredTheme_.isEmpty())
            owner_->deliverThemeChange(std::exchange(owner_->deferredTheme_, {}));
        return false;
    }

private:
    ResponderTheme* owner_;
};

ResponderTheme::ResponderTheme() = default;
ResponderTheme::~ResponderTheme() = default;

void ResponderTheme::onThemeChange(const Theme&, const QColor&, const QColor&) {}

void ResponderTheme::onTextSizeChange(double) {}

void ResponderTheme::registerForThemeChanges() {
    if (!themeObservation_.isActive()) {
        themeObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
            ThemeNotifications::kThemeChanged,
            [this](const platform::Notification& notification) { updateTheme(notification.userInfo); });
    }
    themePending_ = true;
    scheduleFirstDelivery();
}

void ResponderTheme::registerForTextSizeChanges() {
    if (!textSizeObservation_.isActive()) {
        textSizeObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
            ThemeNotifications::kTextSizeChanged,
            [this](const platform::Notification& notification) { updateTextSize(notification.userInfo); });
    }
    textSizePending_ = true;
    scheduleFirstDelivery();
}

void ResponderTheme::scheduleFirstDelivery() {
    if (!firstDelivery_)
        firstDelivery_ = std::make_unique<FirstDelivery>(this);
}

void ResponderTheme::deliverPendingAppearance() {
    if (firstDelivery_) {
        // May run inside the helper's own callback: it goes once control is back in the loop.
        firstDelivery_->finish();
        firstDelivery_.release()->deleteLater();
    }
    if (std::exchange(themePending_, false))
        deliverTheme(Theme::resolver(), traitInterfaceStyle());
    if (std::exchange(textSizePending_, false))
        onTextSizeChange(double(ThemeSettings::textSize()));
    if (!deferredTheme_.isEmpty())
        deliverThemeChange(std::exchange(deferredTheme_, {}));
}

void ResponderTheme::updateTheme(const QVariantMap& userInfo) {
    const QVariant theme = userInfo.value(ThemeNotifications::kThemeKey);
    if (theme.metaType() != QMetaType::fromType<ThemeResolver>())
        return;
    themePending_ = false; // this delivery is the current theme
    if (deferWhileHidden(userInfo))
        return;
    deferredTheme_.clear();
    deliverThemeChange(userInfo);
}

QWidget* ResponderTheme::asWidget() const {
    // Kept once found: the widget part of this object stays where it is for its lifetime. Not
    // kept while null, as a cast made before that part was built finds nothing.
    if (!widget_)
        widget_ = dynamic_cast<QWidget*>(const_cast<ResponderTheme*>(this));
    return widget_;
}

bool ResponderTheme::deferWhileHidden(const QVariantMap& userInfo) {
    QWidget* widget = asWidget();
    if (!widget || widget->isVisible() || !widget->window()->isVisible())
        return false;
    deferredTheme_ = userInfo;
    if (!showWatch_)
        showWatch_ = std::make_unique<ShowWatch>(this, widget);
    return true;
}

void ResponderTheme::deliverThemeChange(const QVariantMap& userInfo) {
    const QVariant theme = userInfo.value(ThemeNotifications::kThemeKey);
    std::optional<InterfaceStyle> style;
    const QVariant styleValue = userInfo.value(ThemeNotifications::kUserInterfaceStyleKey);
    const QMetaType styleType = styleValue.metaType();
    if (styleType == QMetaType::fromType<InterfaceStyle>())
        style = styleValue.value<InterfaceStyle>();
    else if (styleType == QMetaType::fromType<int>() || styleType == QMetaType::fromType<qlonglong>())
        style = interfaceStyleFromValue(styleValue.toLongLong());
    deliverTheme(theme.value<ThemeResolver>(), style.value_or(traitInterfaceStyle()));
}

void ResponderTheme::updateTextSize(const QVariantMap& userInfo) {
    const QVariant size = userInfo.value(ThemeNotifications::kSizeKey);
    if (size.metaType() != QMetaType::fromType<double>())
        return;
    textSizePending_ = false;
    onTextSizeChange(size.toDouble());
}

InterfaceStyle ResponderTheme::traitInterfaceStyle() const {
    if (const QWidget* widget = asWidget())
        return interfaceStyleOf(widget);
    return SystemAppearance::instance().interfaceStyle();
}

void ResponderTheme::deliverTheme(const ThemeResolver& resolver, InterfaceStyle style) {
    const ThemePtr palette = resolver.theme(style);
    if (!palette)
        return;
    const auto tintText = ThemeSettings::tintColorText();
    const auto mutedTintText = ThemeSettings::mutedTintColorText();
    const QColor tint = tintText ? colorFromHex(*tintText) : palette->tint();
    const QColor mutedTint = mutedTintText ? colorFromHex(*mutedTintText) : palette->mutedTint();
    onThemeChange(*palette, tint, mutedTint);
}

} // namespace nuvra::app
