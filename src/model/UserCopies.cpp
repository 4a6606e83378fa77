/*
 * Brings the stored copies of a user up to a newly received profile. The copies are looked up by
 * id and compared with the fresh user field by field, and one that differs is rewritten in place.
 * Where the description differs, its three entity lists are rebuilt before the text is set.
 */
#include "model/UserCopies.h"

#include "store/Realm.h"

namespace nuvra::model {

namespace {

// The held rows are deleted while the list still leads to them; emptied first, it would leave
// nothing for removeCascading to find.
template <typename Entity>
void replaceEntities(store::Realm& realm, ModelList<Entity> held, const ModelList<Entity>& fresh) {
    store::List list = held.list();
    realm.removeCascading(list.asResults());
    list.removeAll();
    for (const Entity& entity : fresh)
        list.append(entity.object().detached());
}

} // namespace

void refreshStoredCopies(store::Realm& realm, const User& fresh) {
    // With an empty id the filter would pick out stored users that have no id either and give them
    // this profile.
    if (fresh.id().isEmpty())
        return;
    const store::Results copies =
        realm.objects(User::classRef()->name()).filter(QStringLiteral("id = %@"), {fresh.id()});
    for (const store::Object& object : copies.objects()) {
        User copy(object);
        // Counts, profile colour and creation date take no part: a copy with 10 followers against
        // a fresh 12 is skipped if the rest agrees, and keeps its 10 even when rewritten.
        if (copy.name() == fresh.name() && copy.screenName() == fresh.screenName() &&
            copy.profileImageUrl() == fresh.profileImageUrl() &&
            copy.profileBackgroundImageUrl() == fresh.profileBackgroundImageUrl() && copy.desc() == fresh.desc() &&
            copy.location() == fresh.location() && copy.url() == fresh.url() &&
            copy.displayUrl() == fresh.displayUrl() && copy.verified() == fresh.verified() &&
            copy.isProtected() == fresh.isProtected())
            continue;
        // Has to come before setDesc below, after which the two texts would be equal and the old
        // entities would stay.
        if (copy.desc() != fresh.desc()) {
            // The description's entities go with its text: those of the old text would mark the
            // wrong words of the new one.
            replaceEntities(realm, copy.urlEntities(), fresh.urlEntities());
            replaceEntities(realm, copy.hashtagEntities(), fresh.hashtagEntities());
            replaceEntities(realm, copy.userMentionEntities(), fresh.userMentionEntities());
        }
        copy.setName(fresh.name());
        copy.setScreenName(fresh.screenName());
        copy.setProfileImageUrl(fresh.profileImageUrl());
        copy.setProfileBackgroundImageUrl(fresh.profileBackgroundImageUrl());
        copy.setDesc(fresh.desc());
        copy.setLocation(fresh.location());
        copy.setUrl(fresh.url());
        copy.setDisplayUrl(fresh.displayUrl());
        copy.setVerified(fresh.verified());
        copy.setProtected(fresh.isProtected());
    }
}

} // namespace nuvra::model
