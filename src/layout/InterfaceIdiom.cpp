/*
 * Keeps the layout choice as a name in one setting and settles it at launch. A command line name
 * comes first, then whatever is stored, then a guess from the input devices and screen width.
 * Readers get desktop when none of these left a known name.
 */
#include "layout/InterfaceIdiom.h"

#include "settings/Default.h"

#include <QGuiApplication>
#include <QInputDevice>
#include <QScreen>

namespace nuvra::layout {

namespace {

const settings::OptionalSetting<QString> kIdiomSetting{QLatin1StringView("interfaceIdiom")};

} // namespace

std::optional<InterfaceIdiom> interfaceIdiomFromName(const QString& name) {
    // Compares against interfaceIdiomName(), so both directions share one spelling. The match is
    // exact: "Phone" gives none.
    for (const InterfaceIdiom idiom : {InterfaceIdiom::desktop, InterfaceIdiom::tablet, InterfaceIdiom::phone})
        if (interfaceIdiomName(idiom) == name)
            return idiom;
    return std::nullopt;
}

QString interfaceIdiomName(InterfaceIdiom idiom) {
    switch (idiom) {
    case InterfaceIdiom::desktop: return QStringLiteral("desktop");
    case InterfaceIdiom::tablet: return QStringLiteral("tablet");
    case InterfaceIdiom::phone: return QStringLiteral("phone");
    }
    return QStringLiteral("desktop");
}

std::optional<InterfaceIdiom> storedInterfaceIdiom() {
    const std::optional<QString> stored = kIdiomSetting.get();
    return stored ? interfaceIdiomFromName(*stored) : std::nullopt;
}

InterfaceIdiom interfaceIdiom() {
    return storedInterfaceIdiom().value_or(InterfaceIdiom::desktop);
}

void setInterfaceIdiom(InterfaceIdiom idiom) {
    kIdiomSetting.set(interfaceIdiomName(idiom));
}

std::optional<InterfaceIdiom> idiomForDevice(bool hasTouchScreen, bool hasMouse, int screenWidth) {
    if (!hasTouchScreen || hasMouse)
        return std::nullopt;
    // A width of 599 gives the phone layout, 600 the tablet one.
    return screenWidth < 600 ? InterfaceIdiom::phone : InterfaceIdiom::tablet;
}

bool settleInterfaceIdiomAtLaunch(const std::optional<QString>& commandLine) {
    if (commandLine) {
        const std::optional<InterfaceIdiom> idiom = interfaceIdiomFromName(*commandLine);
        if (!idiom)
            return false;
        setInterfaceIdiom(*idiom);
        return true;
    }
    // Tests for text of any kind, so an unknown stored name also prevents detection and reads as
    // desktop.
    if (kIdiomSetting.get())
        return true;
    bool touchScreen = false;
    bool mouse = false;
    for (const QInputDevice* device : QInputDevice::devices()) {
        if (device->type() == QInputDevice::DeviceType::TouchScreen)
            touchScreen = true;
        else if (device->type() == QInputDevice::DeviceType::Mouse ||
                 device->type() == QInputDevice::DeviceType::TouchPad)
            mouse = true;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the width is 0, which for a touch-only device means phone.
    const int width = screen ? screen->availableGeometry().width() : 0;
    // When no touch layout fits, nothing is stored and detection runs again at the next launch.
    if (const std::optional<InterfaceIdiom> idiom = idiomForDevice(touchScreen, mouse, width))
        setInterfaceIdiom(*idiom);
    return true;
}

} // namespace nuvra::layout
