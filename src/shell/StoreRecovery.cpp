#include "shell/StoreRecovery.h"

#include "model/StoreConfiguration.h"
#include "platform/LogCategories.h"
#include "settings/StoreClasses.h"
#include "store/Configuration.h"

#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

namespace nuvra::shell {

StoreRecoveryChoice askAboutUnopenableStore(const QString& path, const store::StoreError& error) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Nuvra"), QStringLiteral("Nuvra cannot open its data store."),
                    QMessageBox::NoButton);
    box.setInformativeText(
        QStringLiteral("%1\n\nYou can quit, or move the file aside and start with an empty store; you will have "
                       "to sign in again. The old file is kept next to the new one.")
            .arg(error.message));
    box.setDetailedText(path);
    QPushButton* fresh = box.addButton(QStringLiteral("Move Aside and Start Fresh"), QMessageBox::DestructiveRole);
    QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::RejectRole);
    box.setDefaultButton(quit);
    box.exec();
    return box.clickedButton() == fresh ? StoreRecoveryChoice::startFresh : StoreRecoveryChoice::quit;
}

QString moveStoreAside(const QString& path) {
    const QString suffix =
        QStringLiteral(".unopened-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString moved = path + suffix;
    if (QFile::exists(path) && !QFile::rename(path, moved))
        return {};
    for (const QString& companion : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFile::exists(path + companion))
            QFile::rename(path + companion, moved + companion);
    return moved;
}

bool configureStoreWithRecovery(const QString& path, const StoreRecoveryPrompt& prompt) {
    const QString file = path.isEmpty() ? store::Configuration::defaultPath() : path;
    const store::MaybeError error =
        model::StoreConfiguration::configureDefaultStore(file, settings::applicationStoreClasses());
    if (!error)
        return true;
    qCWarning(lcApp).noquote() << "the store did not open:" << error->message;
    if (!prompt || prompt(file, *error) == StoreRecoveryChoice::quit)
        return false;
    if (moveStoreAside(file).isEmpty()) {
        qCWarning(lcApp).noquote() << "the store file could not be moved aside:" << file;
        return false;
    }
    if (const store::MaybeError again =
            model::StoreConfiguration::configureDefaultStore(file, settings::applicationStoreClasses())) {
        qCWarning(lcApp).noquote() << "a fresh store did not open either:" << again->message;
        return false;
    }
    return true;
}

} // namespace nuvra::shell
