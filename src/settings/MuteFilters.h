#pragma once

#include "model/ModelObject.h"
#include "store/Results.h"
#include "store/Schema.h"

namespace nuvra::store {
class Realm;
}

namespace nuvra::settings {

// The stored mute filters of an account. No primary key: the same filter may be stored twice.
// Every field is text, empty until set.

// A muted word or phrase exactly as entered; a muted hashtag is "#" followed by the tag.
class KeywordFilter : public nuvra::model::ModelObject {
public:
    struct Prop {
        enum : int { accountId, keyword };
    };
    static nuvra::store::ClassRef classRef();

    KeywordFilter() = default;
    explicit KeywordFilter(nuvra::store::Object object) : ModelObject(std::move(object)) {}
    static KeywordFilter make(const QString& accountId, const QString& keyword);
    // The account's stored keyword filters, by keyword.
    static nuvra::store::Results ofAccount(nuvra::store::Realm& realm, const QString& accountId);

    QString accountId() const { return text(Prop::accountId); }
    QString keyword() const { return text(Prop::keyword); }
};

// A muted user: the user's id string, and the screen name (without "@") kept for display.
class UserFilter : public nuvra::model::ModelObject {
public:
    struct Prop {
        enum : int { accountId, userId, userScreenName };
    };
    static nuvra::store::ClassRef classRef();

    UserFilter() = default;
    explicit UserFilter(nuvra::store::Object object) : ModelObject(std::move(object)) {}
    static UserFilter make(const QString& accountId, const QString& userId, const QString& userScreenName);
    // The account's stored user filters, by screen name.
    static nuvra::store::Results ofAccount(nuvra::store::Realm& realm, const QString& accountId);

    QString accountId() const { return text(Prop::accountId); }
    QString userId() const { return text(Prop::userId); }
    QString userScreenName() const { return text(Prop::userScreenName); }
};

// A muted client application: the statuses' `source` value exactly (compared case-sensitively).
class ClientFilter : public nuvra::model::ModelObject {
public:
    struct Prop {
        enum : int { accountId, client };
    };
    static nuvra::store::ClassRef classRef();

    ClientFilter() = default;
    explicit ClientFilter(nuvra::store::Object object) : ModelObject(std::move(object)) {}
    static ClientFilter make(const QString& accountId, const QString& client);
    // The account's stored application filters, by application.
    static nuvra::store::Results ofAccount(nuvra::store::Realm& realm, const QString& accountId);

    QString accountId() const { return text(Prop::accountId); }
    QString client() const { return text(Prop::client); }
};

// The three filter classes, for the store's configuration (see applicationStoreClasses).
QList<nuvra::store::ClassRef> filterClasses();

} // namespace nuvra::settings
