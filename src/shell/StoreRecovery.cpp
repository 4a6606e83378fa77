/*
 * Turns store failures into a question for the user and acts on the answer, at launch and while
 * the program runs. At launch configureStoreWithRecovery loops over opening, asking and moving
 * aside until the store opens or the answer ends it. Later faults reach handleFault on the main
 * thread through the handler set by watchStoreFaults, and end in a restart or a quit, as the open
 * store is not swapped in place. Both paths move a file aside only for a Damaged fault. They share
 * moveStoreAside; the later path alone keeps state, the mutex-guarded FaultWatch.
 */
#include "shell/StoreRecovery.h"

#include "model/Announcements.h"
#include "model/StoreConfiguration.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "settings/StoreClasses.h"
#include "store/Configuration.h"
#include "store/StoreFaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStorageInfo>

#include <cerrno>
#include <memory>
#include <mutex>

namespace nuvra::shell {

namespace {

QString folderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

// The unit follows the size, whatever the name says: with no decimals, 52428800 bytes reads "50
// MiB" in an English locale.
QString megabytes(qint64 bytes) {
    return QLocale().formattedDataSize(bytes, 0);
}

// The free space on the disk that holds the folder (or the nearest folder above it that is there).
qint64 freeSpaceFor(const QString& path) {
    QDir existing(QFileInfo(path).absolutePath());
    while (!existing.exists() && existing.cdUp()) {}
    const QStorageInfo storage(existing.absolutePath());
    // -1 stands for unknown, and describeStoreProblem then leaves out the "free now" part.
    // bytesAvailable counts what this user may fill, which can be less than all the free space.
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

} // namespace

// The fault picks the advice, and each known fault returns from its own case. The general text set
// first stays for the faults that replace only the informative part. offersStartFresh is set for
// Damaged alone, and askAboutUnopenableStore chooses its buttons by it.
StoreProblem describeStoreProblem(const QString& path, const store::StoreError& error) {
    using Fault = store::StoreError::Fault;
    const QString folder = folderOf(path);
    StoreProblem problem;
    problem.text = QStringLiteral("Nuvra cannot open its data store.");
    switch (error.fault()) {
    case Fault::Damaged:
        problem.offersStartFresh = true;
        problem.text = QStringLiteral("Nuvra's data store is damaged.");
        problem.informativeText =
            QStringLiteral("%1\n\nYou can quit, or move the file aside and start with an empty store; you will have "
                           "to sign in again. The old file is kept next to the new one.")
                .arg(error.message);
        return problem;
    case Fault::DiskFull: {
        const qint64 available = freeSpaceFor(path);
        problem.text = QStringLiteral("Nuvra cannot save its data: the disk is full.");
        // One arg() call fills all the places in a single pass, so a "%2" within the folder's name
        // is not taken for a place.
        problem.informativeText =
            QStringLiteral("The disk that holds %1 needs at least %2 free for Nuvra's data store%3. Make room on "
                           "it, then try again. Your data is kept as it is.")
                .arg(folder, megabytes(kStoreFreeSpaceNeeded),
                     available >= 0 ? QStringLiteral(" (%1 free now)").arg(megabytes(available)) : QString());
        return problem;
    }
    case Fault::ReadOnly:
        problem.informativeText =
            QStringLiteral("The folder %1 is on a read-only file system, and Nuvra keeps its data store there. Make "
                           "it writable, then try again. Your data is kept as it is.")
                .arg(folder);
        return problem;
    case Fault::AccessDenied:
        problem.informativeText = QStringLiteral("Nuvra may not write to its data store in the folder %1 (permission "
                                                 "denied). Let your user write to the folder and to %2, then try "
                                                 "again. Your data is kept as it is.")
                                      .arg(folder, QFileInfo(path).fileName());
        return problem;
    case Fault::Io:
        problem.informativeText =
            QStringLiteral("The disk failed while Nuvra read or wrote %1:\n%2\n\nCheck the disk, then try again. "
                           "Your data is kept as it is.")
                .arg(QDir::toNativeSeparators(path), error.message);
        return problem;
    case Fault::None: break;
    }
    // Reached when the error names no fault: the kind then decides whether another version of the
    // program is the remedy.
    if (error.kind == store::StoreError::Kind::Schema)
        problem.informativeText = QStringLiteral("%1\n\nThe store in %2 is kept as it is: quit and use the version "
                                                 "of Nuvra that wrote it.")
                                      .arg(error.message, folder);
    else
        problem.informativeText = QStringLiteral("%1\n\nThe store in %2 is kept as it is.").arg(error.message, folder);
    return problem;
}

// Blocks in the box's own event loop until it is answered, so other queued main-thread work can
// run meanwhile.
StoreRecoveryChoice askAboutUnopenableStore(const QString& path, const store::StoreError& error) {
    const StoreProblem problem = describeStoreProblem(path, error);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Nuvra"), problem.text, QMessageBox::NoButton);
    box.setInformativeText(problem.informativeText);
    box.setDetailedText(path);
    QPushButton* other = problem.offersStartFresh
                             ? box.addButton(QStringLiteral("Move Aside and Start Fresh"), QMessageBox::DestructiveRole)
                             : box.addButton(QStringLiteral("Try Again"), QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::RejectRole);
    // Enter takes the choice that leaves the file alone: Quit for a damaged store, Try Again
    // otherwise.
    box.setDefaultButton(problem.offersStartFresh ? quit : other);
    box.exec();
    if (box.clickedButton() != other)
        return StoreRecoveryChoice::quit;
    return problem.offersStartFresh ? StoreRecoveryChoice::startFresh : StoreRecoveryChoice::tryAgain;
}

// Returns the new path, or an empty string when the store file is there but cannot be renamed. A
// missing store file counts as moved. QFile::rename does not overwrite, so a second move to the
// same name within one second fails.
QString moveStoreAside(const QString& path) {
    const QString suffix =
        QStringLiteral(".unopened-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString moved = path + suffix;
    if (QFile::exists(path) && !QFile::rename(path, moved))
        return {};
    // The companions keep the pattern of the main file's name, "X-wal" becoming
    // "X.unopened-...-wal", so that they still belong to the moved file and not to the new store
    // at the old path.
    for (const QString& companion : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFile::exists(path + companion))
            QFile::rename(path + companion, moved + companion);
    return moved;
}

// True only once the store is open. An empty path means the default one, and without a prompt the
// first error ends it. After a successful move the loop goes round and opens the path the old file
// has left.
bool configureStoreWithRecovery(const QString& path, const StoreRecoveryPrompt& prompt) {
    const QString file = path.isEmpty() ? store::Configuration::defaultPath() : path;
    for (;;) {
        store::MaybeError error =
            model::StoreConfiguration::configureDefaultStore(file, settings::applicationStoreClasses());
        if (!error)
            return true;
        qCWarning(lcApp).noquote() << "the store did not open:" << error->message;
        if (!prompt)
            return false;
        const StoreRecoveryChoice choice = prompt(file, *error);
        if (choice == StoreRecoveryChoice::tryAgain)
            continue;
        // Only a damaged file is ever moved aside, whatever the prompt answered.
        if (choice != StoreRecoveryChoice::startFresh || error->fault() != store::StoreError::Fault::Damaged)
            return false;
        if (moveStoreAside(file).isEmpty()) {
            qCWarning(lcApp).noquote() << "the store file could not be moved aside:" << file;
            // Asked again, with why the file stayed (its folder is not writable, as a rule).
            const store::StoreError unmoved = store::StoreError::make(
                store::StoreError::Kind::Open, QStringLiteral("the damaged store could not be moved aside"), 0,
                QFileInfo(folderOf(file)).isWritable() ? 0 : EACCES);
            // Only tryAgain goes on here: the next round opens the damaged file again and asks
            // about it afresh. A second startFresh counts as giving up.
            if (prompt(file, unmoved) != StoreRecoveryChoice::tryAgain)
                return false;
        }
    }
}

namespace {

// The pointer in actions also identifies the current watch, and asked limits each watch to one
// question.
struct FaultWatch {
    std::mutex mutex;
    std::shared_ptr<const StoreFaultActions> actions;
    bool asked = false;
};

FaultWatch& faultWatch() {
    static FaultWatch watch;
    return watch;
}

// On the main thread, on a turn of its own: the question is never asked from inside the read or
// write that found the fault.
void handleFault(const std::shared_ptr<const StoreFaultActions>& actions, const QString& path,
                 const store::StoreError& error) {
    // Handled before the watch is looked at, so a full disk does not use up the one question and
    // is announced each time.
    if (error.fault() == store::StoreError::Fault::DiskFull) {
        model::Announcements::postError(QStringLiteral("Cannot save: the disk is full"));
        return;
    }
    {
        // If ten faults are queued, the first asks and the other nine return. A fault queued under
        // a watch since stopped or replaced holds another pointer and returns too. The lock ends
        // before the prompt: a prompt that runs an event loop can let the next fault in on this
        // same thread, which would block on a mutex still held.
        std::lock_guard lock(faultWatch().mutex);
        if (faultWatch().asked || faultWatch().actions != actions)
            return;
        faultWatch().asked = true;
    }
    const StoreRecoveryChoice choice = actions->prompt ? actions->prompt(path, error) : StoreRecoveryChoice::quit;
    if (choice == StoreRecoveryChoice::startFresh && error.fault() == store::StoreError::Fault::Damaged) {
        // This process keeps writing to the file it has open, under its new name; the next one
        // starts with a fresh store.
        if (moveStoreAside(path).isEmpty()) {
            qCWarning(lcApp).noquote() << "the store file could not be moved aside:" << path;
            // No restart after a failed move: the next process would meet the same damaged file.
            if (actions->quit)
                actions->quit();
            return;
        }
    } else if (choice != StoreRecoveryChoice::tryAgain && choice != StoreRecoveryChoice::startFresh) {
        if (actions->quit)
            actions->quit();
        return;
    }
    // Reached by tryAgain, by a successful move, and by startFresh for an undamaged store, whose
    // file stays where it is.
    if (actions->restart)
        actions->restart();
}

} // namespace

void watchStoreFaults(StoreFaultActions actions) {
    auto shared = std::make_shared<const StoreFaultActions>(std::move(actions));
    {
        // Set before the handler, so a fault reported at once finds its own actions current. A new
        // watch may ask again.
        std::lock_guard lock(faultWatch().mutex);
        faultWatch().actions = shared;
        faultWatch().asked = false;
    }
    store::setFaultHandler([shared](const QString& path, const store::StoreError& error) {
        // Captured by value, as the call runs after the handler has returned. Holding shared also
        // keeps its address from being reused, which the comparison in handleFault relies on.
        platform::runOnMain([shared, path, error] { handleFault(shared, path, error); });
    });
}

void stopWatchingStoreFaults() {
    // The handler goes first, so no new fault is taken in; clearing the actions then makes
    // handleFault drop the questions still queued.
    store::setFaultHandler(nullptr);
    std::lock_guard lock(faultWatch().mutex);
    faultWatch().actions.reset();
}

} // namespace nuvra::shell
