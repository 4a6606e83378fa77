#pragma once

#include "api/JSON.h"
#include "model/ModelObject.h"
#include "model/User.h"
#include "store/Results.h"
#include "store/Schema.h"

#include <QDateTime>

namespace nuvra::store {
class Realm;
}

namespace nuvra::model {

// A list of the service, owned or followed by the signed-in user. No primary key: each holder (the
// account's lists, a column) stores its own copy, with its own copy of the owner.
class TwitterList : public ModelObject {
public:
    struct Prop {
        enum : int { id, slug, name, desc, isPrivate, user, createdAt, following };
    };
    static store::ClassRef classRef();

    TwitterList() = default;
    explicit TwitterList(store::Object object) : ModelObject(std::move(object)) {}
    static TwitterList make();
    // A list object of the service; absent without "id_str", "name", "slug" and "created_at" as
    // texts or without a "user" key.
    static std::optional<TwitterList> fromJson(const api::JSON& json);

    QString id() const { return text(Prop::id); }
    QString slug() const { return text(Prop::slug); }
    QString name() const { return text(Prop::name); }
    std::optional<QString> desc() const { return optionalText(Prop::desc); }
    bool isPrivate() const { return flag(Prop::isPrivate); }
    User user() const { return User(object_.link(Prop::user)); }
    std::optional<QDateTime> createdAt() const { return optionalDate(Prop::createdAt); }
    bool following() const { return flag(Prop::following); }

    void setId(const QString& value) { setText(Prop::id, value); }
    void setSlug(const QString& value) { setText(Prop::slug, value); }
    void setName(const QString& value) { setText(Prop::name, value); }
    void setDesc(const std::optional<QString>& value) { setOptionalText(Prop::desc, value); }
    void setIsPrivate(bool value) { setFlag(Prop::isPrivate, value); }
    void setUser(const User& value) { object_.setLink(Prop::user, value.object()); }
    void setCreatedAt(const std::optional<QDateTime>& value) { setOptionalDate(Prop::createdAt, value); }
    void setFollowing(bool value) { setFlag(Prop::following, value); }

    // Copies name, description (empty text when it has none), privacy and slug onto every stored
    // list with the same id, and "following" (the acting account's own relation to the list) onto
    // that account's copies only: those of its lists row and of its columns. Call inside a write of
    // the calling thread's default store.
    static void updateStoredCopies(const TwitterList& list, const QString& accountId);
    // Every stored copy of the list of that id, whichever account or column holds it.
    static store::Results storedCopies(store::Realm& realm, const QString& listId);
};

// One of the user's saved searches.
class TwitterSavedSearch : public ModelObject {
public:
    struct Prop {
        enum : int { id, name, query, createdAt };
    };
    static store::ClassRef classRef();

    TwitterSavedSearch() = default;
    explicit TwitterSavedSearch(store::Object object) : ModelObject(std::move(object)) {}
    static TwitterSavedSearch make();
    // Absent without "id_str", "name", "query" and "created_at" as texts.
    static std::optional<TwitterSavedSearch> fromJson(const api::JSON& json);

    QString id() const { return text(Prop::id); }
    QString name() const { return text(Prop::name); }
    QString query() const { return text(Prop::query); }
    std::optional<QDateTime> createdAt() const { return optionalDate(Prop::createdAt); }

    void setId(const QString& value) { setText(Prop::id, value); }
    void setName(const QString& value) { setText(Prop::name, value); }
    void setQuery(const QString& value) { setText(Prop::query, value); }
    void setCreatedAt(const std::optional<QDateTime>& value) { setOptionalDate(Prop::createdAt, value); }
};

} // namespace nuvra::model
