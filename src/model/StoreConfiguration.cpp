#include "model/StoreConfiguration.h"

#include "model/Account.h"
#include "model/StoreAccess.h"

namespace nuvra::model {

store::Configuration StoreConfiguration::make(const QString& path, const QList<store::ClassRef>& classes) {
    store::Configuration configuration;
    configuration.path = path.isEmpty() ? store::Configuration::defaultPath() : path;
    configuration.schemaVersion = schemaVersion;
    configuration.classes = classes;
    configuration.migration = migrateStore;
    // What the lookups by id, account, list and screen name need; the classes themselves declare
    // no index.
    configuration.indexes = {
        {QStringLiteral("Status"), {QStringLiteral("id"), QStringLiteral("accountId")}},
        {QStringLiteral("Status"), {QStringLiteral("accountId"), QStringLiteral("idValue")}},
        {QStringLiteral("User"), {QStringLiteral("id")}},
        {QStringLiteral("User"), {QStringLiteral("screenName")}},
        {QStringLiteral("TwitterList"), {QStringLiteral("id")}},
        {QStringLiteral("TwitterListTimeline"), {QStringLiteral("accountId"), QStringLiteral("listId")}},
        {QStringLiteral("DirectMessageEvent"), {QStringLiteral("accountId"), QStringLiteral("userId")}},
        {QStringLiteral("StatusUpdateDraft"), {QStringLiteral("accountId")}},
    };
    return configuration;
}

store::MaybeError StoreConfiguration::configureDefaultStore(const QString& path,
                                                            const QList<store::ClassRef>& classes) {
    store::Realm::setDefaultConfiguration(make(path, classes));
    store::StoreError error;
    const store::RealmRef realm = openStore(&error);
    if (!realm)
        return error;
    Account::moveStoredCredentialsToKeychain(*realm);
    return std::nullopt;
}

} // namespace nuvra::model
