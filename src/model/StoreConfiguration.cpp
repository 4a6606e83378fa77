#include "model/StoreConfiguration.h"

#include "model/Account.h"
#include "model/StoreAccess.h"

namespace nuvra::model {

store::Configuration StoreConfiguration::make(const QString& path, const QList<store::ClassRef>& classes) {
    store::Configuration configuration;
    configuration.path = path.isEmpty() ? store::Configuration::defaultPath() : path;
    configuration.schemaVersion = kSchemaVersion;
    configuration.classes = classes;
    configuration.migration = migrateStore;
    // What the lookups by id, account and list need; the classes themselves declare no index.
    // Every index costs each write that adds a row to it, and one whose rows go in all over it
    // costs a page per row: the store holds a copy of a user per status, so an index of users by
    // id or screen name took up to two pages per stored status, the larger the store the more.
    // No query reads users by either, so there is none; statuses by account are found with rows
    // that go in at the end.
    configuration.indexes = {
        {QStringLiteral("Status"), {QStringLiteral("id"), QStringLiteral("accountId")}},
        {QStringLiteral("Status"), {QStringLiteral("accountId")}},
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
