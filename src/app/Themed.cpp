#include "app/Themed.h"

#include "app/ColorHelpers.h"
#include "app/SystemAppearance.h"
#include "app/ThemeNotifications.h"
#include "app/ThemeSettings.h"

#include <QWidget>

UIResponderTheme::~UIResponderTheme() = default;

void UIResponderTheme::onThemeChange(const Theme&, const QColor&, const QColor&) {}

void UIResponderTheme::onTextSizeChange(double) {}

void UIResponderTheme::registerForThemeChanges() {
    if (!themeObservation_.isActive()) {
        themeObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
            ThemeNotifications::themeChanged,
            [this](const platform::Notification& notification) { updateTheme(notification.userInfo); });
    }
    deliverTheme(Theme::resolver(), traitInterfaceStyle());
}

void UIResponderTheme::registerForTextSizeChanges() {
    if (!textSizeObservation_.isActive()) {
        textSizeObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
            ThemeNotifications::textSizeChanged,
            [this](const platform::Notification& notification) { updateTextSize(notification.userInfo); });
    }
    onTextSizeChange(double(ThemeSettings::textSize()));
}

void UIResponderTheme::updateTheme(const QVariantMap& userInfo) {
    const QVariant theme = userInfo.value(ThemeNotifications::themeKey);
    if (theme.metaType() != QMetaType::fromType<ThemeResolver>())
        return;
    std::optional<InterfaceStyle> style;
    const QVariant styleValue = userInfo.value(ThemeNotifications::userInterfaceStyleKey);
    const QMetaType styleType = styleValue.metaType();
    if (styleType == QMetaType::fromType<InterfaceStyle>())
        style = styleValue.value<InterfaceStyle>();
    else if (styleType == QMetaType::fromType<int>() || styleType == QMetaType::fromType<qlonglong>())
        style = interfaceStyleFromValue(styleValue.toLongLong());
    deliverTheme(theme.value<ThemeResolver>(), style.value_or(traitInterfaceStyle()));
}

void UIResponderTheme::updateTextSize(const QVariantMap& userInfo) {
    const QVariant size = userInfo.value(ThemeNotifications::sizeKey);
    if (size.metaType() != QMetaType::fromType<double>())
        return;
    onTextSizeChange(size.toDouble());
}

InterfaceStyle UIResponderTheme::traitInterfaceStyle() const {
    if (const auto* widget = dynamic_cast<const QWidget*>(this))
        return interfaceStyleOf(widget);
    return SystemAppearance::instance().interfaceStyle();
}

void UIResponderTheme::deliverTheme(const ThemeResolver& resolver, InterfaceStyle style) {
    const ThemePtr palette = resolver.theme(style);
    if (!palette)
        return;
    const auto tintText = ThemeSettings::tintColorText();
    const auto mutedTintText = ThemeSettings::mutedTintColorText();
    const QColor tint = tintText ? colorFromHex(*tintText) : palette->tint();
    const QColor mutedTint = mutedTintText ? colorFromHex(*mutedTintText) : palette->mutedTint();
    onThemeChange(*palette, tint, mutedTint);
}
