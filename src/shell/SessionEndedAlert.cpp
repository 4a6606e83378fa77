/*
 * Builds the alert, opens it without blocking and hands it back to the caller, with the sign-in
 * left to a callback. The returned pointer is good only until the alert closes.
 */
#include "shell/SessionEndedAlert.h"

#include "platform/MainThread.h"

#include <QMessageBox>
#include <QPushButton>

namespace nuvra::shell {

QMessageBox* openSessionEndedAlert(QWidget* window, const QString& screenName, std::function<void()> signIn) {
    platform::assertMainThread("openSessionEndedAlert");
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(), QObject::tr("Sign in again as @%1").arg(screenName),
                                  QMessageBox::NoButton, window);
    alert->setInformativeText(
        QObject::tr("The session of @%1 has ended: Nuvra gets nothing new for it and can send nothing until you sign "
                    "in again.")
            .arg(screenName));
    QPushButton* again = alert->addButton(QObject::tr("Sign In Again"), QMessageBox::AcceptRole);
    QPushButton* later = alert->addButton(QObject::tr("Not Now"), QMessageBox::RejectRole);
    alert->setDefaultButton(again);
    // Escape counts as "Not Now", so dismissing the alert from the keyboard does not start a
    // sign-in.
    alert->setEscapeButton(later);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda keeps its own copy of signIn, since the click comes after this function has
    // returned. An empty signIn is allowed: the button then just closes the alert.
    QObject::connect(alert, &QMessageBox::buttonClicked, alert, [again, signIn](QAbstractButton* button) {
        if (button == again && signIn)
            signIn();
    });
    alert->open();
    return alert;
}

} // namespace nuvra::shell
