#pragma once

#include "store/StoreError.h"

#include <QString>
#include <functional>

namespace nuvra::shell {

// What the user chose when the store would not open or failed while the application ran.
enum class StoreRecoveryChoice { quit, startFresh, tryAgain };
using StoreRecoveryPrompt = std::function<StoreRecoveryChoice(const QString& path, const store::StoreError& error)>;

// What the question says. Only a damaged file may be moved aside for a fresh one; a healthy file
// on a full disk, a read-only file system or a folder that may not be written stays where it is,
// and the question says what is wrong and where.
struct StoreProblem {
    QString text;            // "Nuvra cannot open its data store."
    QString informativeText; // what is wrong and where, and what the choices do
    bool offersStartFresh = false;
};
StoreProblem describeStoreProblem(const QString& path, const store::StoreError& error);

// The free space the store needs on its disk to open and write: its log grows to 16 MB before it is
// copied into the file, and may grow by half as much again before it shrinks back.
constexpr qint64 kStoreFreeSpaceNeeded = 32 * 1024 * 1024;

// Asks in a dialog: "Quit", and "Move Aside and Start Fresh" for a damaged file or "Try Again" for
// anything else.
StoreRecoveryChoice askAboutUnopenableStore(const QString& path, const store::StoreError& error);

// Renames the store file and its write-ahead files to "<file>.unopened-<time>", so nothing is lost
// and a fresh store can be made. Returns the new name of the store file, empty when it could not
// be moved.
QString moveStoreAside(const QString& path);

// Configures and opens the default store at path (the default path when empty). When it cannot be
// opened or migrated, the prompt decides, as often as it is asked: quit (false), try again, or (a
// damaged file only) move the file aside and open a fresh one. Every failure, a file that cannot be
// moved or a fresh store that does not open either, is put to the prompt: the launch never stops
// without the user having been told why.
bool configureStoreWithRecovery(const QString& path, const StoreRecoveryPrompt& prompt);

// Faults the store finds while the application runs, from any thread: a damaged file or a failing
// disk asks the prompt once, on the main thread, whatever window is open; then `quit` or (after
// moving a damaged file aside, or to try again) `restart` runs. A full disk shows the banner
// "Cannot save: the disk is full" once, until a write succeeds again. Replaces what an earlier
// call installed.
struct StoreFaultActions {
    StoreRecoveryPrompt prompt;
    std::function<void()> quit;
    std::function<void()> restart;
};
void watchStoreFaults(StoreFaultActions actions);
// Ends the watch (faults are then only logged).
void stopWatchingStoreFaults();

} // namespace nuvra::shell
