#pragma once

#include "store/Configuration.h"
#include "store/Migration.h"
#include "store/StoreError.h"

namespace nuvra::model {

// The store of the application: the file "default.realm" in the store's default folder, schema
// version 17, brought up from older versions by migrateStore.
class StoreConfiguration {
public:
    static constexpr quint64 kSchemaVersion = 17;

    // The configuration for a store file (the default path when empty) holding `classes`: every
    // class the store holds, modelClasses() and those of the layers above.
    static store::Configuration make(const QString& path, const QList<store::ClassRef>& classes);

    // Installs the configuration as the default one and opens the default store once, so the
    // migration has run before anything else reads the store; then moves the tokens an earlier
    // version kept in the file into the keychain. Call on the main thread at launch, with every
    // class of the application. A failure to open is returned (the launch has no way on without
    // a store).
    static store::MaybeError configureDefaultStore(const QString& path, const QList<store::ClassRef>& classes);
};

// The migration steps, oldest first, each over every object of its class:
//   v <= 1:  Account.lastSyncedAt = none; Status.accountId = the "id" of the old linked "account"
//   v <= 2:  Status.idValue = the old "id" read as a signed 64-bit decimal (unchanged when it
//            does not read)
//   v <= 7:  Account.lastSyncedAt = none (the next account sync runs in full)
//   v <= 15: Column.showRetweets = true
//   (v 17 adds UnsentDirectMessage, which starts empty)
void migrateStore(store::Migration& migration, quint64 oldSchemaVersion);

} // namespace nuvra::model
