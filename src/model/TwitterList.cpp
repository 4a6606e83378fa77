/*
 * Builds lists and saved searches from the service's JSON as new unstored objects, and carries a
 * changed list over to its stored copies. One list can be stored many times, so updateStoredCopies
 * works in two passes: a query by id writes the fields that are the same for everyone, then a walk
 * through one account's lists row and columns writes "following". The fromJson functions check the
 * required texts before they make an object, so a refused element leaves nothing behind.
 */
#include "model/TwitterList.h"

#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/CheckedClass.h"
#include "model/TwitterDateFormatter.h"
#include "platform/LogCategories.h"
#include "store/Realm.h"

namespace nuvra::model {

using store::Ownership;
using store::Property;

// The properties stand in the order of Prop, whose values are used as property positions by the
// getters and setters. A new property has to go into the same place in Prop, in the schema and in
// the list of names.
store::ClassRef TwitterList::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(QStringLiteral("TwitterList"),
                            {Property::text(QStringLiteral("id")), Property::text(QStringLiteral("slug")),
                             Property::text(QStringLiteral("name")), Property::optionalText(QStringLiteral("desc")),
                             Property::boolean(QStringLiteral("isPrivate"), true),
                             Property::link(QStringLiteral("user"), QStringLiteral("User"), Ownership::Owned),
                             Property::optionalDate(QStringLiteral("createdAt")),
                             Property::boolean(QStringLiteral("following"))}),
        {"id", "slug", "name", "desc", "isPrivate", "user", "createdAt", "following"});
    return kRef;
}

TwitterList TwitterList::make() {
    // Called for its effect alone: the "user" property links to the class "User" by name, so that
    // class is declared before a list object is created.
    User::classRef();
    return TwitterList(store::Object(classRef()));
}

std::optional<TwitterList> TwitterList::fromJson(const api::JSON& json) {
    if (json.kind() != api::JSON::Kind::Object)
        return std::nullopt;
    std::optional<QString> id = json["id_str"].asString();
    std::optional<QString> name = json["name"].asString();
    std::optional<QString> slug = json["slug"].asString();
    std::optional<QString> createdAt = json["created_at"].asString();
    const api::JSON userJson = json["user"];
    // Only a missing "user" key refuses the list. A user that is present but that User::fromJson
    // cannot read passes here, and the list is then returned with its owner link unset.
    if (!id || !name || !slug || !createdAt || userJson.kind() == api::JSON::Kind::Invalid)
        return std::nullopt;

    TwitterList list = make();
    list.setId(*id);
    list.setName(*name);
    list.setSlug(*slug);
    // The text is required above, but one that does not parse only leaves createdAt empty.
    list.setCreatedAt(twitterDateFormatter().date(*createdAt));
    if (std::optional<User> user = User::fromJson(userJson))
        list.setUser(*user);
    list.setFollowing(json["following"].asBool().value_or(false));
    list.setDesc(json["description"].asString());
    // An absent "mode" also differs from "public", so a list counts as private unless the service
    // says otherwise.
    list.setIsPrivate(json["mode"].asString() != QStringLiteral("public"));
    return list;
}

store::Results TwitterList::storedCopies(store::Realm& realm, const QString& listId) {
    return realm.objects(QStringLiteral("TwitterList")).filter(QStringLiteral("id == %@"), {listId});
}

void TwitterList::updateStoredCopies(const TwitterList& list, const QString& accountId) {
    store::StoreError error;
    // Opens the store again instead of taking it as a parameter, which is why the caller's write
    // has to be on this thread's default store. A failed open is logged and changes nothing.
    const store::RealmRef realm = store::Realm::openDefault(&error);
    if (!realm) {
        qCWarning(lcModel) << "stored copies of list" << list.id() << "not updated:" << error.message;
        return;
    }
    // These fields belong to the list itself, so the copies of other accounts receive them too.
    const store::Results copies = storedCopies(*realm, list.id());
    copies.setValue(QStringLiteral("name"), list.name());
    copies.setValue(QStringLiteral("desc"), list.desc().value_or(QStringLiteral("")));
    copies.setValue(QStringLiteral("isPrivate"), list.isPrivate());
    copies.setValue(QStringLiteral("slug"), list.slug());

    // The parameter is a handle on a store object, so taking it by value still writes to the
    // stored row. The null test covers columns that hold no list, and the id test passes over the
    // account's other lists.
    const auto setFollowing = [&](TwitterList copy) {
        if (!copy.isNull() && copy.id() == list.id())
            copy.setFollowing(list.following());
    };
    // A store whose schema does not have the class is passed over before the class is looked up in
    // it. The lists row is fetched with the account id as its key.
    if (realm->schemaFor(QString::fromLatin1(AccountLists::kClassName))) {
        const AccountLists lists(realm->object(QString::fromLatin1(AccountLists::kClassName), accountId));
        if (!lists.isNull())
            for (const TwitterList& copy : lists.lists())
                setFollowing(copy);
    }
    // The columns hold copies separate from those of the lists row, so the same list may be
    // written once here for each column showing it.
    if (realm->schemaFor(QString::fromLatin1(Account::kClassName))) {
        const Account account = Account::find(*realm, accountId);
        if (!account.isNull())
            for (const Column& column : account.columns())
                setFollowing(column.twitterList());
    }
}

store::ClassRef TwitterSavedSearch::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(QStringLiteral("TwitterSavedSearch"),
                            {Property::text(QStringLiteral("id")), Property::text(QStringLiteral("name")),
                             Property::text(QStringLiteral("query")),
                             Property::optionalDate(QStringLiteral("createdAt"))}),
        {"id", "name", "query", "createdAt"});
    return kRef;
}

TwitterSavedSearch TwitterSavedSearch::make() {
    return TwitterSavedSearch(store::Object(classRef()));
}

std::optional<TwitterSavedSearch> TwitterSavedSearch::fromJson(const api::JSON& json) {
    if (json.kind() != api::JSON::Kind::Object)
        return std::nullopt;
    std::optional<QString> id = json["id_str"].asString();
    std::optional<QString> name = json["name"].asString();
    std::optional<QString> query = json["query"].asString();
    std::optional<QString> createdAt = json["created_at"].asString();
    // All four texts are needed, though a "created_at" that cannot be parsed still gives a search,
    // with createdAt empty.
    if (!id || !name || !query || !createdAt)
        return std::nullopt;
    TwitterSavedSearch search = make();
    search.setId(*id);
    search.setName(*name);
    search.setQuery(*query);
    search.setCreatedAt(twitterDateFormatter().date(*createdAt));
    return search;
}

} // namespace nuvra::model
