#include "model/AccountRows.h"

#include "platform/LogCategories.h"

namespace nuvra::model {

namespace {

store::Object getOrCreateRow(store::Realm& realm, const char* className, const QString& accountId) {
    store::StoreError error;
    store::Object row = realm.getOrCreate(QString::fromLatin1(className), accountId, &error);
    if (row.isNull())
        qCCritical(lcModel).noquote() << "cannot create the" << className << "row:" << error.message;
    return row;
}

} // namespace

AccountLists AccountLists::getOrCreate(store::Realm& realm, const QString& accountId) {
    classRef();
    return AccountLists(getOrCreateRow(realm, className, accountId));
}

AccountSavedSearches AccountSavedSearches::getOrCreate(store::Realm& realm, const QString& accountId) {
    classRef();
    return AccountSavedSearches(getOrCreateRow(realm, className, accountId));
}

AccountFollowing AccountFollowing::getOrCreate(store::Realm& realm, const QString& accountId) {
    classRef();
    return AccountFollowing(getOrCreateRow(realm, className, accountId));
}

BlockedUser BlockedUser::make(const QString& accountId, const QString& userId) {
    BlockedUser row{store::Object(classRef())};
    row.setText(Prop::accountId, accountId);
    row.setText(Prop::userId, userId);
    return row;
}

} // namespace nuvra::model
