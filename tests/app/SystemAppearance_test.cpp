/*
 * Checks how the light or dark interface style is chosen from the desktop portal's colour scheme,
 * with the application palette as fallback. The rule is tested first as a plain function, then the
 * live object without a bus, and then against a private D-Bus daemon with and without a fake
 * portal. The live object queries the portal asynchronously, so each of its tests waits for
 * portalQueried before reading the result. FakePortal and the PrivateBus fixture supply the server
 * side of that exchange.
 */
#include "app/SystemAppearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace nuvra::app;

namespace {

TEST(SystemAppearanceRule, PortalDecidesElseThePalette) {
    struct Row {
        std::optional<uint> scheme;
        bool darkPalette;
        InterfaceStyle style;
    };
    // Scheme 1 means dark and 2 means light, whatever the palette. With 0, an unknown value such
    // as 7, or no value, the palette decides.
    const Row rows[] = {
        {1u, false, InterfaceStyle::Dark},          {1u, true, InterfaceStyle::Dark},
        {2u, true, InterfaceStyle::Light},          {2u, false, InterfaceStyle::Light},
        {0u, true, InterfaceStyle::Dark},           {0u, false, InterfaceStyle::Light},
        {7u, true, InterfaceStyle::Dark},           {std::nullopt, false, InterfaceStyle::Light},
        {std::nullopt, true, InterfaceStyle::Dark},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SystemAppearance::styleFor(row.scheme, row.darkPalette), row.style);
}

TEST(SystemAppearance, WithoutABusFollowsThePaletteQuietly) {
    const QPalette original = QApplication::palette();
    // No connection was opened under this name, so the object is given a disconnected bus and has
    // to finish its query without one.
    SystemAppearance appearance(QDBusConnection(QStringLiteral("not-connected")), QStringLiteral("org.example.None"));
    QSignalSpy queried(&appearance, &SystemAppearance::portalQueried);
    ASSERT_TRUE(queried.wait(5000));
    EXPECT_FALSE(appearance.portalColorScheme());
    // Holds only if the test application starts with a light palette.
    EXPECT_EQ(appearance.interfaceStyle(), InterfaceStyle::Light);

    QSignalSpy changed(&appearance, &SystemAppearance::interfaceStyleChanged);
    // Window and text colours change together, giving light text on a dark window.
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(20, 20, 20));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance.interfaceStyle(), InterfaceStyle::Dark);
    // Counted before the palette is restored, because going back is a further style change.
    ASSERT_EQ(changed.size(), 1);
    // The palette belongs to the whole application, so later tests depend on it being put back.
    QApplication::setPalette(original);
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance.interfaceStyle(), InterfaceStyle::Light);
}

// A stand-in of the desktop portal's settings interface, served on a private bus.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Starts as dark, which differs from the light palette, so the result shows that the portal's
    // answer was used.
    uint scheme = 1;

public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))); // wrapped twice, as the portal does
        // Other settings get a variant holding an empty string instead of a D-Bus error.
        return QDBusVariant(QString());
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

// Runs a separate dbus-daemon for each test, with one connection for the portal side and one for
// the client side, so calls and signals really cross a bus. Where no daemon is installed or none
// starts, the test is skipped instead of failing.
class PrivateBus : public testing::Test {
protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // --nofork keeps the daemon as the direct child, so that kill() in TearDown reaches it.
        // --print-address=1 writes the bus address to standard output, where it is read below.
        bus_.start(daemon,
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!bus_.waitForStarted(5000) || !bus_.waitForReadyRead(5000))
            GTEST_SKIP() << "no private bus could be started";
        // The address comes as one line, and its newline has to go before it can be used to
        // connect.
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        server_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, QStringLiteral("portal")));
        client_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, QStringLiteral("client")));
        ASSERT_TRUE(server_->isConnected());
        ASSERT_TRUE(client_->isConnected());
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, so the pointers may still be null and the
        // daemon may not be running. Disconnecting frees the two names; otherwise connectToBus in
        // the next test would return the old connection to a daemon that is gone.
        server_.reset();
        client_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        if (bus_.state() != QProcess::NotRunning) {
            bus_.kill();
            bus_.waitForFinished(5000);
        }
    }

    QProcess bus_;
    QString address_;
    std::unique_ptr<QDBusConnection> server_;
    std::unique_ptr<QDBusConnection> client_;
};

TEST_F(PrivateBus, ReadsThePortalAndFollowsItsChanges) {
    FakePortal portal;
    // Object and service name are registered before SystemAppearance is created, so its first
    // query finds the portal. Exporting the signals lets a plain emit below go out on the bus.
    ASSERT_TRUE(server_->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(server_->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    SystemAppearance appearance(*client_, QStringLiteral("org.freedesktop.portal.Desktop"));
    QSignalSpy queried(&appearance, &SystemAppearance::portalQueried);
    ASSERT_TRUE(queried.wait(5000));
    EXPECT_EQ(appearance.portalColorScheme(), 1u);
    EXPECT_EQ(appearance.interfaceStyle(), InterfaceStyle::Dark);

    QSignalSpy changed(&appearance, &SystemAppearance::interfaceStyleChanged);
    emit portal.SettingChanged(QStringLiteral("org.freedesktop.other"), QStringLiteral("color-scheme"),
                               QDBusVariant(2u));
    // The signal carries its value wrapped once, unlike the reply of Read, so the receiver has to
    // handle both forms.
    emit portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                               QDBusVariant(2u));
    ASSERT_TRUE(changed.wait(5000));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<InterfaceStyle>(), InterfaceStyle::Light);
    EXPECT_EQ(appearance.interfaceStyle(), InterfaceStyle::Light);
}

TEST_F(PrivateBus, NoPortalOnTheBusFallsBackQuietly) {
    // The bus itself works, but the test registers no portal on it, so the query must finish
    // without a scheme.
    SystemAppearance appearance(*client_, QStringLiteral("org.freedesktop.portal.Desktop"));
    QSignalSpy queried(&appearance, &SystemAppearance::portalQueried);
    ASSERT_TRUE(queried.wait(5000));
    EXPECT_FALSE(appearance.portalColorScheme());
    // Passing false assumes that the test application's palette is light.
    EXPECT_EQ(appearance.interfaceStyle(), SystemAppearance::styleFor(std::nullopt, false));
}

} // namespace

#include "SystemAppearance_test.moc"
