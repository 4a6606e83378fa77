#pragma once

#include "model/ModelObject.h"
#include "model/Status.h"
#include "store/Realm.h"
#include "store/Schema.h"

#include <QDateTime>

namespace nuvra::model {

// What every stored timeline offers: its statuses, newest first (owned: a status of a timeline is
// that timeline's own copy), and the time of its last refresh. Writing lastUpdate of a stored
// timeline needs a write transaction.
class Timeline : public ModelObject {
public:
    Timeline() = default;
    Timeline(store::Object object, int statusesProperty, int lastUpdateProperty)
        : ModelObject(std::move(object)),
          statusesProperty_(statusesProperty),
          lastUpdateProperty_(lastUpdateProperty) {}

    ModelList<Status> statuses() const { return ModelList<Status>(object_.list(statusesProperty_)); }
    std::optional<QDateTime> lastUpdate() const { return optionalDate(lastUpdateProperty_); }
    void setLastUpdate(const std::optional<QDateTime>& value) { setOptionalDate(lastUpdateProperty_, value); }

private:
    int statusesProperty_ = 0;
    int lastUpdateProperty_ = 0;
};

// The home, mentions and likes timelines: one of each per account, primary key accountId.
template <const char* Name>
class AccountTimeline : public Timeline {
public:
    struct Prop {
        enum : int { accountId, statuses, lastUpdate };
    };
    static store::ClassRef classRef();
    static constexpr const char* kClassName = Name;

    AccountTimeline() = default;
    explicit AccountTimeline(store::Object object) : Timeline(std::move(object), Prop::statuses, Prop::lastUpdate) {}
    // A new unstored timeline of the account.
    static AccountTimeline make(const QString& accountId);
    // The account's stored timeline, or a null one.
    static AccountTimeline find(store::Realm& realm, const QString& accountId);
    // The account's stored timeline, created holding only the account id when it is missing (it
    // normally comes with the account at sign-in), in its own write: never inside a write. Null when
    // it is missing and the account is gone, so that a column built for an account removed meanwhile
    // does not bring its timeline back.
    static AccountTimeline ensure(store::Realm& realm, const QString& accountId);

    QString accountId() const { return text(Prop::accountId); }
};

inline constexpr char kHomeTimelineName[] = "HomeTimeline";
inline constexpr char kMentionTimelineName[] = "MentionTimeline";
inline constexpr char kLikesTimelineName[] = "LikesTimeline";

using HomeTimeline = AccountTimeline<kHomeTimelineName>;
using MentionTimeline = AccountTimeline<kMentionTimelineName>;
using LikesTimeline = AccountTimeline<kLikesTimelineName>;

extern template class AccountTimeline<kHomeTimelineName>;
extern template class AccountTimeline<kMentionTimelineName>;
extern template class AccountTimeline<kLikesTimelineName>;

// The stored timeline of one list for one account. No primary key: found by account and list.
class TwitterListTimeline : public Timeline {
public:
    struct Prop {
        enum : int { accountId, listId, statuses, lastUpdate };
    };
    static store::ClassRef classRef();
    static constexpr const char* kClassName = "TwitterListTimeline";

    TwitterListTimeline() = default;
    explicit TwitterListTimeline(store::Object object)
        : Timeline(std::move(object), Prop::statuses, Prop::lastUpdate) {}
    static TwitterListTimeline make(const QString& accountId, const QString& listId);
    // The first stored row of the account and list, or a null one.
    static TwitterListTimeline find(store::Realm& realm, const QString& accountId, const QString& listId);
    // The stored timeline of the account and list, created empty when it is missing, in its own
    // write: never inside a write. Null when it is missing and the account is gone (or the write fails).
    static TwitterListTimeline ensure(store::Realm& realm, const QString& accountId, const QString& listId);

    QString accountId() const { return text(Prop::accountId); }
    QString listId() const { return text(Prop::listId); }
};

} // namespace nuvra::model
