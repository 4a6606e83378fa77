#include "model/StoreConfiguration.h"

#include "model/Account.h"
#include "model/AccountSchema.h"
#include "model/StoreAccess.h"

namespace nuvra::model {

store::Configuration StoreConfiguration::make(const QString& path) {
    store::Configuration configuration;
    configuration.path = path.isEmpty() ? store::Configuration::defaultPath() : path;
    configuration.schemaVersion = schemaVersion;
    configuration.migration = migrateStore;
    return configuration;
}

store::MaybeError StoreConfiguration::configureDefaultStore(const QString& path) {
    declareAccountClasses();
    store::Realm::setDefaultConfiguration(make(path));
    store::StoreError error;
    const store::RealmRef realm = openStore(&error);
    if (!realm)
        return error;
    Account::moveStoredCredentialsToKeychain(*realm);
    return std::nullopt;
}

}  // namespace nuvra::model
