/*
 * Defines the store classes of the mute filters, creates their objects and queries them by
 * account. Each schema is built on first use and then shared by creation, queries and the store's
 * configuration. A filter made here is only filled in; it reaches the store when a caller adds it.
 */
#include "settings/MuteFilters.h"

#include "model/CheckedClass.h"
#include "store/Realm.h"

namespace nuvra::settings {

using nuvra::store::ClassRef;
using nuvra::store::Object;
using nuvra::store::ObjectSchema;
using nuvra::store::Property;

// The Prop enumerators are used as property positions, so the enum, the schema's property list and
// the list of names must keep the same order. Prop::keyword is 1, for instance, and "keyword"
// comes second in both lists. The static local is initialised once, even with several threads
// calling.
ClassRef KeywordFilter::classRef() {
    static const ClassRef kRef = nuvra::model::declareCheckedClass(
        ObjectSchema(QStringLiteral("KeywordFilter"),
                     {Property::text(QStringLiteral("accountId")), Property::text(QStringLiteral("keyword"))}),
        {"accountId", "keyword"});
    return kRef;
}

// Values are taken as given: nothing is trimmed, and no search is made for an equal filter already
// stored.
KeywordFilter KeywordFilter::make(const QString& accountId, const QString& keyword) {
    KeywordFilter filter{Object(classRef())};
    filter.setText(Prop::accountId, accountId);
    filter.setText(Prop::keyword, keyword);
    return filter;
}

ClassRef UserFilter::classRef() {
    static const ClassRef kRef = nuvra::model::declareCheckedClass(
        ObjectSchema(QStringLiteral("UserFilter"),
                     {Property::text(QStringLiteral("accountId")), Property::text(QStringLiteral("userId")),
                      Property::text(QStringLiteral("userScreenName"))}),
        {"accountId", "userId", "userScreenName"});
    return kRef;
}

UserFilter UserFilter::make(const QString& accountId, const QString& userId, const QString& userScreenName) {
    UserFilter filter{Object(classRef())};
    filter.setText(Prop::accountId, accountId);
    filter.setText(Prop::userId, userId);
    // The name is not just for show: ofAccount() sorts by it.
    filter.setText(Prop::userScreenName, userScreenName);
    return filter;
}

ClassRef ClientFilter::classRef() {
    static const ClassRef kRef = nuvra::model::declareCheckedClass(
        ObjectSchema(QStringLiteral("ClientFilter"),
                     {Property::text(QStringLiteral("accountId")), Property::text(QStringLiteral("client"))}),
        {"accountId", "client"});
    return kRef;
}

ClientFilter ClientFilter::make(const QString& accountId, const QString& client) {
    ClientFilter filter{Object(classRef())};
    filter.setText(Prop::accountId, accountId);
    filter.setText(Prop::client, client);
    return filter;
}

QList<ClassRef> filterClasses() {
    return {KeywordFilter::classRef(), UserFilter::classRef(), ClientFilter::classRef()};
}

namespace {

// The account id is passed as an argument and not spliced into the query text, so its characters
// cannot alter the query. `sortKey` must name a property of `filterClass`.
store::Results filtersOf(store::Realm& realm, const store::ClassRef& filterClass, const QString& accountId,
                         const QString& sortKey) {
    return realm.objects(filterClass->name()).filter(QStringLiteral("accountId == %@"), {accountId}).sorted(sortKey);
}

} // namespace

store::Results KeywordFilter::ofAccount(store::Realm& realm, const QString& accountId) {
    return filtersOf(realm, classRef(), accountId, QStringLiteral("keyword"));
}

store::Results UserFilter::ofAccount(store::Realm& realm, const QString& accountId) {
    return filtersOf(realm, classRef(), accountId, QStringLiteral("userScreenName"));
}

store::Results ClientFilter::ofAccount(store::Realm& realm, const QString& accountId) {
    return filtersOf(realm, classRef(), accountId, QStringLiteral("client"));
}

} // namespace nuvra::settings
