/*
 * Announces theme and text-size changes on the default notification centre. The style setters
 * store the choice, reload the resolver and then call apply; the order matters because the payload
 * carries the resolver as it stands at that moment. Both apply and reapply end in
 * postThemeChanged, which posts the theme change first and the window appearance after it.
 */
#include "app/ThemeNotifications.h"

#include "app/Theme.h"
#include "app/ThemeSettings.h"
#include "app/ThemeTransition.h"
#include "platform/NotificationCenter.h"

#include <QObject>

namespace nuvra::app {

namespace ThemeNotifications {

// Made on first use and never deleted, so its address stays valid as the sender's identity until
// the process ends.
const QObject* themeSender() {
    static const QObject* const kSender = [] {
        auto* object = new QObject;
        object->setObjectName(QStringLiteral("Theme"));
        return object;
    }();
    return kSender;
}

void setTextSize(int size) {
    // Stored before the post, so a receiver that reads the setting while handling the announcement
    // finds the new size.
    ThemeSettings::setTextSize(size);
    platform::NotificationCenter::defaultCenter().post(kTextSizeChanged, nullptr, {{kSizeKey, double(size)}});
}

} // namespace ThemeNotifications

// Every receiver restyles synchronously inside this one post, so a theme change reaches all
// themed objects in one pass, and the windows fade from their old picture to the new together.
void Theme::apply(std::optional<InterfaceStyle> userInterfaceStyle) {
    // The payload holds a copy of the resolver. The interface style is added only when one was
    // passed, so receivers must expect the key to be absent.
    QVariantMap userInfo{{ThemeNotifications::kThemeKey, QVariant::fromValue(resolver())}};
    if (userInterfaceStyle)
        userInfo.insert(ThemeNotifications::kUserInterfaceStyleKey, int(*userInterfaceStyle));
    // The lambda refers to the local userInfo, so it must run before this function returns.
    ThemeTransition::crossFade([&userInfo] { postThemeChanged(userInfo); });
}

void Theme::reapply(InterfaceStyle userInterfaceStyle) {
    postThemeChanged({{ThemeNotifications::kThemeKey, QVariant::fromValue(resolver())},
                      {ThemeNotifications::kUserInterfaceStyleKey, int(userInterfaceStyle)}});
}

void Theme::postThemeChanged(const QVariantMap& userInfo) {
    // A named object, so it lives until both posts below are done; an unnamed temporary would end
    // with its own statement.
    const ThemeSettings::HeldTints tints;
    platform::NotificationCenter::defaultCenter().post(ThemeNotifications::kThemeChanged,
                                                       ThemeNotifications::themeSender(), userInfo);
    postWindowAppearanceChange();
}

void Theme::postWindowAppearanceChange() {
    const ThemeResolver& current = resolver();
    // Following the system wins over the selected style: with both that and dark set, the letter
    // is "s".
    const QString letter = current.useSystemStyle                      ? QStringLiteral("s")
                           : current.selectedStyle == ThemeStyle::Dark ? QStringLiteral("d")
                                                                       : QStringLiteral("l");
    platform::NotificationCenter::defaultCenter().post(ThemeNotifications::kWindowAppearanceChanged, nullptr,
                                                       {{ThemeNotifications::kStyleKey, letter}});
}

void Theme::setStyle(bool useSystem, ThemeStyle style) {
    // Both settings are written before the single reload and announcement, so receivers never see
    // one changed without the other.
    ThemeSettings::setUseSystemTintMode(useSystem);
    ThemeSettings::setSelectedThemeStyle(int(style));
    reloadResolver();
    apply();
}

void Theme::selectStyle(ThemeStyle style) {
    selectStyle(style == ThemeStyle::Dark ? 1 : 0);
}

void Theme::selectStyle(int rawStyle) {
    // The follow-system setting is not written here. While it is on, the resolver ignores the
    // selected style, so the new choice shows only once it is off.
    ThemeSettings::setSelectedThemeStyle(rawStyle);
    reloadResolver();
    apply();
}

void Theme::toggleStyle() {
    // Any stored value other than 1 counts as light: 1 becomes 0, while 0 or 7 becomes 1.
    selectStyle(ThemeSettings::selectedThemeStyle() == 1 ? 0 : 1);
}

} // namespace nuvra::app
