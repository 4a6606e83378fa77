#pragma once

#include "model/Account.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace nuvra::settings_screens {

// What the settings screens ask of the window that shows them: the screens of other subsystems
// (the columns editor, a profile) and the links that leave the application. The settings window
// implements it; every screen works without one (those requests then do nothing).
class SettingsScreensDelegate {
public:
    virtual ~SettingsScreensDelegate() = default;
    // Shows the account's columns editor above the screen that asks, in the same stack.
    virtual void presentColumnsEditor(const model::Account& account) = 0;
    // Shows the profile of the user with this screen name, acting as `account`.
    virtual void showProfile(const QString& screenName, const model::Account& account) = 0;
    // The outside browsers installed on this machine ("firefox", "googlechrome", ...), in the
    // browser setting's order.
    virtual QStringList installedBrowsers() const = 0;
    // Opens an http, https or mailto address outside the application.
    virtual void openLink(const QUrl& url) = 0;
    // Whether the window's layout lets the user choose between two and three columns (the tablet's).
    virtual bool offersColumnCount() const { return false; }
};

} // namespace nuvra::settings_screens
