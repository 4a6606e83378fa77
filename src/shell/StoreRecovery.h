#pragma once

#include "store/StoreError.h"

#include <QString>
#include <functional>

namespace nuvra::shell {

// What the user chose when the store would not open.
enum class StoreRecoveryChoice { quit, startFresh };
using StoreRecoveryPrompt = std::function<StoreRecoveryChoice(const QString& path, const store::StoreError& error)>;

// Asks in a dialog: "Quit", or "Move Aside and Start Fresh".
StoreRecoveryChoice askAboutUnopenableStore(const QString& path, const store::StoreError& error);

// Renames the store file and its write-ahead files to "<file>.unopened-<time>", so nothing is lost
// and a fresh store can be made. Returns the new name of the store file, empty when it could not
// be moved.
QString moveStoreAside(const QString& path);

// Configures and opens the default store at path (the default path when empty). When it cannot be
// opened or migrated (a damaged file, a file of a newer version, which is never downgraded), the
// prompt decides: quit (false), or move the file aside and open a fresh one (true when that opens).
bool configureStoreWithRecovery(const QString& path, const StoreRecoveryPrompt& prompt);

} // namespace nuvra::shell
