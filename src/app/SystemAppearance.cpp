#include "app/SystemAppearance.h"

#include "platform/ThreadPools.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QWidget>

namespace nuvra::app {

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
constexpr int kPortalTimeoutMs = 3000;

// The older Read method wraps the value in a second variant; unwrap until a plain value remains.
std::optional<uint> schemeFromVariant(QVariant value) {
    for (int depth = 0;
         depth < 4 && value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return scheme;
}

bool paletteIsDark() {
    if (!qGuiApp)
        return false;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

} // namespace

SystemAppearance& SystemAppearance::instance() {
    static SystemAppearance* appearance = [] {
        auto* made = new SystemAppearance(QString::fromLatin1(kPortalService), qGuiApp);
        // Reaching the session bus waits for the bus daemon's answer (without a bus, for its
        // autolaunch to fail): a worker waits for it, while the palette decides meanwhile.
        platform::startPoolWork(platform::QualityOfService::UserInitiated, [made] {
            const QDBusConnection bus = QDBusConnection::sessionBus();
            QMetaObject::invokeMethod(
                made, [made, bus] { made->follow(bus); }, Qt::QueuedConnection);
        });
        return made;
    }();
    return *appearance;
}

SystemAppearance::SystemAppearance(const QString& portalService, QObject* parent)
    : QObject(parent), bus_(QString()), service_(portalService) {
    style_ = styleFor(std::nullopt, paletteIsDark());
    if (qGuiApp)
        qGuiApp->installEventFilter(this);
}

SystemAppearance::SystemAppearance(const QDBusConnection& bus, const QString& portalService, QObject* parent)
    : SystemAppearance(portalService, parent) {
    follow(bus);
}

void SystemAppearance::follow(const QDBusConnection& bus) {
    bus_ = bus;
    if (!bus_.isConnected()) {
        QMetaObject::invokeMethod(this, &SystemAppearance::portalQueried, Qt::QueuedConnection);
        return;
    }
    // Matched on path and interface from any sender: resolving the portal's owner here would be a
    // blocking call at start-up.
    // The slot's argument type is looked up by name, so it must be registered before connecting.
    qRegisterMetaType<QDBusVariant>();
    bus_.connect(QString(), kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    readPortal();
}

InterfaceStyle SystemAppearance::styleFor(std::optional<uint> portalScheme, bool darkPalette) {
    if (portalScheme == 1u)
        return InterfaceStyle::Dark;
    if (portalScheme == 2u)
        return InterfaceStyle::Light;
    return darkPalette ? InterfaceStyle::Dark : InterfaceStyle::Light;
}

void SystemAppearance::readPortal() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service_, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    call << kAppearanceNamespace << kColorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kPortalTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        // No portal, or no such setting: the palette decides, without a word.
        if (!reply.isError())
            setPortalScheme(schemeFromVariant(reply.value().variant()));
        emit portalQueried();
    });
}

void SystemAppearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group == kAppearanceNamespace && key == kColorSchemeKey)
        setPortalScheme(schemeFromVariant(value.variant()));
}

void SystemAppearance::setPortalScheme(std::optional<uint> scheme) {
    portalScheme_ = scheme;
    recompute();
}

void SystemAppearance::recompute() {
    const InterfaceStyle style = styleFor(portalScheme_, paletteIsDark());
    if (style == style_)
        return;
    style_ = style;
    emit interfaceStyleChanged(style_);
}

bool SystemAppearance::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        recompute();
    return QObject::eventFilter(watched, event);
}

namespace {

// The widgets forced to a style. A theme change asks every themed widget for its style, so the
// walk up its ancestors looks each one up here rather than in its properties; an entry goes with
// its widget.
QHash<const QWidget*, InterfaceStyle>& styleOverrides() {
    static QHash<const QWidget*, InterfaceStyle> overrides;
    return overrides;
}

} // namespace

InterfaceStyle interfaceStyleOf(const QWidget* widget) {
    const QHash<const QWidget*, InterfaceStyle>& overrides = styleOverrides();
    if (!overrides.isEmpty())
        for (const QWidget* w = widget; w; w = w->parentWidget())
            if (const auto it = overrides.constFind(w); it != overrides.constEnd())
                return *it;
    return SystemAppearance::instance().interfaceStyle();
}

void setInterfaceStyleOverride(QWidget* widget, InterfaceStyle style) {
    QHash<const QWidget*, InterfaceStyle>& overrides = styleOverrides();
    if (style == InterfaceStyle::Unspecified) {
        overrides.remove(widget);
        return;
    }
    if (!overrides.contains(widget))
        QObject::connect(widget, &QObject::destroyed, [widget] { styleOverrides().remove(widget); });
    overrides.insert(widget, style);
}

} // namespace nuvra::app
