#pragma once

#include "model/ModelObject.h"
#include "model/TwitterList.h"
#include "model/User.h"
#include "store/Realm.h"
#include "store/Schema.h"

namespace nuvra::model {

// The rows kept around each account and carrying its id. The three per-account rows exist at most
// once per account (primary key accountId) and are reached through Realm::getOrCreate; the
// account sync replaces what they hold.

// The lists the account owns or follows, in the service's order. Owns its lists.
class AccountLists : public ModelObject {
public:
    struct Prop {
        enum : int { accountId, lists };
    };
    static store::ClassRef classRef();
    static constexpr const char* kClassName = "AccountLists";

    AccountLists() = default;
    explicit AccountLists(store::Object object) : ModelObject(std::move(object)) {}
    // The account's row, created empty on first need (in its own write: never inside a write).
    static AccountLists getOrCreate(store::Realm& realm, const QString& accountId);
    // The account's stored row, or a null one.
    static AccountLists find(store::Realm& realm, const QString& accountId);

    QString accountId() const { return text(Prop::accountId); }
    ModelList<TwitterList> lists() const { return ModelList<TwitterList>(object_.list(Prop::lists)); }
};

// The account's saved searches. Owns them.
class AccountSavedSearches : public ModelObject {
public:
    struct Prop {
        enum : int { accountId, searches };
    };
    static store::ClassRef classRef();
    static constexpr const char* kClassName = "AccountSavedSearches";

    AccountSavedSearches() = default;
    explicit AccountSavedSearches(store::Object object) : ModelObject(std::move(object)) {}
    static AccountSavedSearches getOrCreate(store::Realm& realm, const QString& accountId);
    // The account's stored row, or a null one.
    static AccountSavedSearches find(store::Realm& realm, const QString& accountId);

    QString accountId() const { return text(Prop::accountId); }
    ModelList<TwitterSavedSearch> searches() const {
        return ModelList<TwitterSavedSearch>(object_.list(Prop::searches));
    }
};

// The users the account follows, in the service's order. Owns the user copies.
class AccountFollowing : public ModelObject {
public:
    struct Prop {
        enum : int { accountId, following };
    };
    static store::ClassRef classRef();
    static constexpr const char* kClassName = "AccountFollowing";

    AccountFollowing() = default;
    explicit AccountFollowing(store::Object object) : ModelObject(std::move(object)) {}
    static AccountFollowing getOrCreate(store::Realm& realm, const QString& accountId);
    // The account's stored row, or a null one.
    static AccountFollowing find(store::Realm& realm, const QString& accountId);
    // The users whose screen name holds `typed`, ignoring case, one a screen name: among those the
    // account follows when one of them matches, else among every stored user.
    static store::Results usersMatching(store::Realm& realm, const QString& accountId, const QString& typed);

    QString accountId() const { return text(Prop::accountId); }
    ModelList<User> following() const { return ModelList<User>(object_.list(Prop::following)); }
};

// One user the account blocks. No primary key; nothing prevents two equal rows.
class BlockedUser : public ModelObject {
public:
    struct Prop {
        enum : int { accountId, userId };
    };
    static store::ClassRef classRef();
    static constexpr const char* kClassName = "BlockedUser";

    BlockedUser() = default;
    explicit BlockedUser(store::Object object) : ModelObject(std::move(object)) {}
    static BlockedUser make(const QString& accountId, const QString& userId);

    QString accountId() const { return text(Prop::accountId); }
    QString userId() const { return text(Prop::userId); }
};

} // namespace nuvra::model
