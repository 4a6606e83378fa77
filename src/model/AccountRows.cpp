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
    return AccountLists(getOrCreateRow(realm, kClassName, accountId));
}

AccountSavedSearches AccountSavedSearches::getOrCreate(store::Realm& realm, const QString& accountId) {
    classRef();
    return AccountSavedSearches(getOrCreateRow(realm, kClassName, accountId));
}

AccountFollowing AccountFollowing::getOrCreate(store::Realm& realm, const QString& accountId) {
    classRef();
    return AccountFollowing(getOrCreateRow(realm, kClassName, accountId));
}

AccountLists AccountLists::find(store::Realm& realm, const QString& accountId) {
    return AccountLists(realm.object(QString::fromLatin1(kClassName), accountId));
}

AccountSavedSearches AccountSavedSearches::find(store::Realm& realm, const QString& accountId) {
    return AccountSavedSearches(realm.object(QString::fromLatin1(kClassName), accountId));
}

AccountFollowing AccountFollowing::find(store::Realm& realm, const QString& accountId) {
    return AccountFollowing(realm.object(QString::fromLatin1(kClassName), accountId));
}

store::Results AccountFollowing::usersMatching(store::Realm& realm, const QString& accountId, const QString& typed) {
    const QString pattern = QLatin1Char('*') + typed + QLatin1Char('*');
    const QString predicate = QStringLiteral("screenName LIKE[c] %@");
    store::Results matches;
    if (const AccountFollowing following = find(realm, accountId); !following.isNull())
        matches = following.following().list().filter(predicate, {pattern}).distinct({QStringLiteral("screenName")});
    if (matches.isNull() || matches.isEmpty())
        matches =
            realm.objects(QStringLiteral("User")).filter(predicate, {pattern}).distinct({QStringLiteral("screenName")});
    return matches;
}

BlockedUser BlockedUser::make(const QString& accountId, const QString& userId) {
    BlockedUser row{store::Object(classRef())};
    row.setText(Prop::accountId, accountId);
    row.setText(Prop::userId, userId);
    return row;
}

} // namespace nuvra::model
