#pragma once

#include "app/Theme.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <optional>

class QWidget;

namespace nuvra::app {

// The desktop's light or dark preference. Qt 6.4 has no colour-scheme hint, so this reads the
// desktop portal's "color-scheme" setting (org.freedesktop.portal.Settings, namespace
// org.freedesktop.appearance: 1 prefers dark, 2 prefers light, 0 no preference) and follows its
// SettingChanged signal. Without a portal (no session bus, no service, no preference) the
// application palette's lightness decides, and palette changes are followed too.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";

    // The process-wide instance on the session bus, which it reaches a moment later.
    static SystemAppearance& instance();

    SystemAppearance(const QDBusConnection& bus, const QString& portalService, QObject* parent = nullptr);

    // Light or dark, never unspecified.
    InterfaceStyle interfaceStyle() const { return style_; }
    // The portal's answer, when one came.
    std::optional<uint> portalColorScheme() const { return portalScheme_; }

    // Maps a portal "color-scheme" value and the palette's lightness to a style.
    static InterfaceStyle styleFor(std::optional<uint> portalScheme, bool paletteIsDark);

signals:
    void interfaceStyleChanged(InterfaceStyle style);
    // Emitted once the portal has answered the first read, or failed to.
    void portalQueried();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    // The palette decides until follow() is called.
    SystemAppearance(const QString& portalService, QObject* parent);
    // Follows the portal on the bus (the palette alone when it is not connected).
    void follow(const QDBusConnection& bus);
    void readPortal();
    void setPortalScheme(std::optional<uint> scheme);
    void recompute();

    QDBusConnection bus_;
    QString service_;
    std::optional<uint> portalScheme_;
    InterfaceStyle style_ = InterfaceStyle::Light;
};

// The interface style a widget is drawn in: the nearest override set on it or an ancestor (a
// window forced light or dark), else the system's.
InterfaceStyle interfaceStyleOf(const QWidget* widget);
// Forces a widget (normally a window) and its children to a style; Unspecified follows the system.
void setInterfaceStyleOverride(QWidget* widget, InterfaceStyle style);

} // namespace nuvra::app
