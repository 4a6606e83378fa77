#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace nuvra::shell {

// The window-modal alert that says the account's session has ended (the service no longer takes
// its sign-in) and offers to sign in again: "Sign In Again" runs `signIn`, "Not Now" closes it.
// Deletes itself when closed. Main thread.
QMessageBox* openSessionEndedAlert(QWidget* window, const QString& screenName, std::function<void()> signIn);

} // namespace nuvra::shell
