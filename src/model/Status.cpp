/*
 * Holds the stored layout of a status and the operations that touch more than one property or more
 * than one object. The layout is declared once and handed out as a shared reference, which make()
 * uses to create objects. Because a tweet can be stored several times, lookup goes through
 * storedCopies, by tweet id and account together; find takes the first match, and
 * updateStoredCopies writes to all matches in one transaction. addLinkMedia works on a single
 * status and expects its link entities to be filled in first.
 */
#include "model/Status.h"

#include "api/ApiSettings.h"
#include "model/JsonRead.h"
#include "model/LinkMedia.h"
#include "model/CheckedClass.h"
#include "store/Realm.h"

namespace nuvra::model {

using store::Ownership;
using store::Property;

store::ClassRef Status::classRef() {
    // Built on the first call and reused afterwards. The accessors address properties by their
    // number in Prop, so the property list, the name list and the enum must keep the same order:
    // user is 3 in all three. Inserting a property in one of them alone would make the accessors
    // behind it read a neighbour.
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(
            QStringLiteral("Status"),
            {Property::text(QStringLiteral("accountId")),
             Property::text(QStringLiteral("id")),
             Property::int64(QStringLiteral("idValue"), -1),
             Property::link(QStringLiteral("user"), QStringLiteral("User"), Ownership::Owned),
             Property::optionalDate(QStringLiteral("timestamp")),
             Property::text(QStringLiteral("text")),
             Property::text(QStringLiteral("displayText")),
             Property::int64(QStringLiteral("displayTextStart"), -1),
             Property::int64(QStringLiteral("displayTextEnd"), -1),
             Property::int64(QStringLiteral("retweetCount"), -1),
             Property::int64(QStringLiteral("likeCount"), -1),
             Property::boolean(QStringLiteral("retweetedByMe")),
             Property::boolean(QStringLiteral("likedByMe")),
             Property::optionalText(QStringLiteral("inReplyToStatusId")),
             Property::optionalText(QStringLiteral("inReplyToUserId")),
             Property::optionalText(QStringLiteral("inReplyToScreenName")),
             Property::text(QStringLiteral("source")),
             Property::text(QStringLiteral("displaySource")),
             Property::list(QStringLiteral("urlEntities"), QStringLiteral("UrlEntity"), Ownership::Owned),
             Property::list(QStringLiteral("hashtagEntities"), QStringLiteral("HashtagEntity"), Ownership::Owned),
             Property::list(QStringLiteral("userMentionEntities"), QStringLiteral("UserMentionEntity"),
                            Ownership::Owned),
             Property::list(QStringLiteral("mediaEntities"), QStringLiteral("MediaEntity"), Ownership::Owned),
             Property::link(QStringLiteral("retweetedStatus"), QStringLiteral("Status"), Ownership::Owned),
             Property::link(QStringLiteral("quotedStatus"), QStringLiteral("Status"), Ownership::Owned),
             Property::optionalText(QStringLiteral("quotedStatusId")),
             Property::optionalText(QStringLiteral("quotedStatusDisplayLink")),
             Property::optionalText(QStringLiteral("quotedStatusLink"))}),
        {"accountId",
         "id",
         "idValue",
         "user",
         "timestamp",
         "text",
         "displayText",
         "displayTextStart",
         "displayTextEnd",
         "retweetCount",
         "likeCount",
         "retweetedByMe",
         "likedByMe",
         "inReplyToStatusId",
         "inReplyToUserId",
         "inReplyToScreenName",
         "source",
         "displaySource",
         "urlEntities",
         "hashtagEntities",
         "userMentionEntities",
         "mediaEntities",
         "retweetedStatus",
         "quotedStatus",
         "quotedStatusId",
         "quotedStatusDisplayLink",
         "quotedStatusLink"});
    return kRef;
}

Status Status::make() {
    // The results are dropped; the calls count for the declarations they bring about. The Status
    // schema refers to these classes by name alone.
    User::classRef();
    MediaEntity::classRef();
    return Status(store::Object(classRef()));
}

void Status::setId(const QString& value) {
    setText(Prop::id, value);
    // Keeps the number in step with the text: "1234" gives 1234, "12a" gives -1, the same value as
    // the schema's default. Lookups compare the text, not this number.
    setInteger(Prop::idValue, parseDecimalInt64(value).value_or(-1));
}

QString Status::webLink() const {
    const User author = user();
    // A status can lack an author: mapping keeps a tweet whose user does not map.
    if (author.isNull())
        return QString();
    // No separator is put between base and name, so the base must end in its own slash. Name "ann"
    // and id "42" append "ann/status/42".
    return api::ApiSettings::current().webBase.toString() + author.screenName() + QLatin1String("/status/") + id();
}

// Appends without looking for items added earlier, so a second call on the same status would add
// the same media again. Mapping calls it once, as its last step.
void Status::addLinkMedia() {
    ModelList<UrlEntity> urls = urlEntities();
    if (urls.isEmpty())
        return;
    const LinkMediaHosts hosts = LinkMediaHosts::current();
    ModelList<MediaEntity> media = mediaEntities();
    for (const UrlEntity& url : urls) {
        const std::optional<LinkMedia> found = linkMediaFor(url.expandedUrl(), hosts);
        if (!found)
            continue;
        MediaEntity item = MediaEntity::make();
        item.setId(found->id);
        item.setMediaUrl(found->mediaUrl);
        item.setExpandedUrl(found->expandedUrl);
        if (found->kind == LinkMedia::Kind::video) {
            item.setType(MediaEntity::Type::youtube);
        } else {
            // Photo posts are given a square shape here; video items keep whatever ratio a new
            // MediaEntity starts with.
            item.setType(MediaEntity::Type::instagram);
            item.setAspectRatio(1.0);
        }
        media.append(item);
    }
}

store::Results Status::storedCopies(store::Realm& realm, const QString& accountId, const QString& id) {
    // The arguments fill the placeholders from left to right, so id comes first although the
    // function takes the account first.
    return realm.objects(QStringLiteral("Status"))
        .filter(QStringLiteral("id == %@ AND accountId == %@"), {id, accountId});
}

Status Status::find(store::Realm& realm, const QString& accountId, const QString& id) {
    return Status(storedCopies(realm, accountId, id).first());
}

store::MaybeError Status::updateStoredCopies(const Status& status, const QString& accountId) {
    store::StoreError error;
    const store::RealmRef realm = store::Realm::openDefault(&error);
    if (!realm)
        return error;
    // Matches the id of the status passed in. For a retweet that is the retweet's own id, so the
    // copies of the tweet it carries are not touched unless that inner status is passed instead.
    const store::Results copies = storedCopies(*realm, accountId, status.id());
    const bool retweeted = status.retweetedByMe();
    const bool liked = status.likedByMe();
    const qlonglong retweets = status.retweetCount();
    const qlonglong likes = status.likeCount();
    return realm->safeWrite([&] {
        // The copies are found once; each value written would otherwise look them up again.
        for (store::Object copy : copies.objects()) {
            // These properties are addressed by name, so the strings must stay equal to those in
            // the schema above.
            copy.setValue(u"retweetedByMe", retweeted);
            copy.setValue(u"likedByMe", liked);
            copy.setValue(u"retweetCount", retweets);
            copy.setValue(u"likeCount", likes);
        }
    });
}

} // namespace nuvra::model
