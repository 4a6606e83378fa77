#include "model/Timelines.h"

#include "model/Account.h"
#include "model/CheckedClass.h"
#include "platform/LogCategories.h"

namespace nuvra::model {

using store::Ownership;
using store::Property;

namespace {

bool accountIsStored(store::Realm& realm, const QString& accountId) {
    realm.refresh();
    return !Account::find(realm, accountId).isNull();
}

} // namespace

template <const char* Name>
store::ClassRef AccountTimeline<Name>::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(QString::fromLatin1(Name),
                            {Property::text(QStringLiteral("accountId")),
                             Property::list(QStringLiteral("statuses"), QStringLiteral("Status"), Ownership::Owned),
                             Property::optionalDate(QStringLiteral("lastUpdate"))},
                            QStringLiteral("accountId")),
        {"accountId", "statuses", "lastUpdate"});
    return kRef;
}

template <const char* Name>
AccountTimeline<Name> AccountTimeline<Name>::make(const QString& accountId) {
    Status::classRef();
    AccountTimeline timeline{store::Object(classRef())};
    timeline.setText(Prop::accountId, accountId);
    return timeline;
}

template <const char* Name>
AccountTimeline<Name> AccountTimeline<Name>::find(store::Realm& realm, const QString& accountId) {
    return AccountTimeline(realm.object(QString::fromLatin1(Name), accountId));
}

template <const char* Name>
AccountTimeline<Name> AccountTimeline<Name>::ensure(store::Realm& realm, const QString& accountId) {
    if (!accountIsStored(realm, accountId))
        return find(realm, accountId);
    return AccountTimeline(realm.getOrCreate(QString::fromLatin1(Name), accountId));
}

template class AccountTimeline<kHomeTimelineName>;
template class AccountTimeline<kMentionTimelineName>;
template class AccountTimeline<kLikesTimelineName>;

store::ClassRef TwitterListTimeline::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(QString::fromLatin1(kClassName),
                            {Property::text(QStringLiteral("accountId")), Property::text(QStringLiteral("listId")),
                             Property::list(QStringLiteral("statuses"), QStringLiteral("Status"), Ownership::Owned),
                             Property::optionalDate(QStringLiteral("lastUpdate"))}),
        {"accountId", "listId", "statuses", "lastUpdate"});
    return kRef;
}

TwitterListTimeline TwitterListTimeline::make(const QString& accountId, const QString& listId) {
    Status::classRef();
    TwitterListTimeline timeline{store::Object(classRef())};
    timeline.setText(Prop::accountId, accountId);
    timeline.setText(Prop::listId, listId);
    return timeline;
}

TwitterListTimeline TwitterListTimeline::find(store::Realm& realm, const QString& accountId, const QString& listId) {
    return TwitterListTimeline(realm.objects(QString::fromLatin1(kClassName))
                                   .filter(QStringLiteral("accountId = %@ AND listId = %@"), {accountId, listId})
                                   .first());
}

TwitterListTimeline TwitterListTimeline::ensure(store::Realm& realm, const QString& accountId, const QString& listId) {
    const TwitterListTimeline found = find(realm, accountId, listId);
    if (!found.isNull() || !accountIsStored(realm, accountId))
        return found;
    const TwitterListTimeline made = make(accountId, listId);
    if (const store::MaybeError error = realm.safeWrite([&] { realm.add(made.object()); }))
        qCWarning(lcModel) << "creating a list timeline failed:" << error->message;
    return find(realm, accountId, listId);
}

} // namespace nuvra::model
