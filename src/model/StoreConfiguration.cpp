#include "model/StoreConfiguration.h"

#include "model/Account.h"
#include "model/AccountSchema.h"
#include "platform/LogCategories.h"
#include "store/Realm.h"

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
    store::RealmRef realm = store::Realm::openDefault(&error);
    if (!realm) {
        qCCritical(lcModel).noquote() << "the store cannot be opened:" << error.message;
        return error;
    }
    Account::moveStoredCredentialsToKeychain(*realm);
    return std::nullopt;
}

}  // namespace nuvra::model
