/*
 * Reads a user of the service into a new unstored object and looks up stored ones. fromJson fills
 * the plain fields itself and hands the description to mapDescription, which swaps the shortened
 * links for their display forms and then looks for mentions and hashtags in the result. That order
 * matters: the stored positions have to count in the rewritten text, which is the one kept as the
 * description.
 */
#include "model/User.h"

#include "api/ApiSettings.h"
#include "model/JsonRead.h"
#include "model/CheckedClass.h"
#include "model/TwitterDateFormatter.h"
#include "platform/TweetTextExtractor.h"
#include "store/Realm.h"

namespace nuvra::model {

using store::Ownership;
using store::Property;

// The three entity lists are owned, so each stored user has entities of its own. No primary key is
// named, and several rows may therefore carry the same id.
store::ClassRef User::classRef() {
    static const store::ClassRef kRef = declareCheckedClass(
        store::ObjectSchema(
            QStringLiteral("User"),
            {Property::text(QStringLiteral("id")),
             Property::text(QStringLiteral("name")),
             Property::text(QStringLiteral("screenName")),
             Property::optionalText(QStringLiteral("desc")),
             Property::list(QStringLiteral("urlEntities"), QStringLiteral("UrlEntity"), Ownership::Owned),
             Property::list(QStringLiteral("hashtagEntities"), QStringLiteral("HashtagEntity"), Ownership::Owned),
             Property::list(QStringLiteral("userMentionEntities"), QStringLiteral("UserMentionEntity"),
                            Ownership::Owned),
             Property::optionalText(QStringLiteral("location")),
             Property::optionalText(QStringLiteral("url")),
             Property::optionalText(QStringLiteral("displayUrl")),
             Property::int64(QStringLiteral("followersCount")),
             Property::int64(QStringLiteral("followingCount")),
             Property::int64(QStringLiteral("statusesCount")),
             Property::int64(QStringLiteral("favoritesCount")),
             Property::boolean(QStringLiteral("verified")),
             Property::boolean(QStringLiteral("protected")),
             Property::text(QStringLiteral("profileImageUrl")),
             Property::optionalText(QStringLiteral("profileBackgroundImageUrl")),
             Property::optionalText(QStringLiteral("profileColor")),
             Property::optionalDate(QStringLiteral("createdAt"))}),
        {"id",
         "name",
         "screenName",
         "desc",
         "urlEntities",
         "hashtagEntities",
         "userMentionEntities",
         "location",
         "url",
         "displayUrl",
         "followersCount",
         "followingCount",
         "statusesCount",
         "favoritesCount",
         "verified",
         "protected",
         "profileImageUrl",
         "profileBackgroundImageUrl",
         "profileColor",
         "createdAt"});
    return kRef;
}

User User::make() {
    // The three classes are named by the schema's list properties, so they are declared before a
    // user object is created.
    UrlEntity::classRef();
    HashtagEntity::classRef();
    UserMentionEntity::classRef();
    return User(store::Object(classRef()));
}

User User::find(store::Realm& realm, const QString& id) {
    // With no primary key to fetch by, this is a query, and when several copies of the user are
    // stored it gives the first one.
    return User(realm.objects(classRef()->name()).filter(QStringLiteral("id = %@"), {id}).first());
}

User User::findByScreenName(store::Realm& realm, const QString& screenName) {
    return User(realm.objects(QStringLiteral("User")).filter(QStringLiteral("screenName == %@"), {screenName}).first());
}

QString User::webLink() const {
    // The name is joined on directly, so webBase has to end with its own slash.
    return api::ApiSettings::current().webBase.toString() + screenName();
}

namespace {

// The description with its links rewritten to their display forms, the links placed over them,
// and the mentions and hashtags found in the rewritten text.
void mapDescription(User& user, QString description, const api::JSON& descriptionUrls) {
    // A handle on the user's own list: what is appended here goes straight into the user, with
    // nothing to hand back at the end.
    ModelList<UrlEntity> urls = user.urlEntities();
    if (const auto elements = descriptionUrls.asArray()) {
        for (const api::JSON& element : *elements) {
            std::optional<UrlEntity> entity = UrlEntity::fromJson(element);
            if (!entity)
                continue;
            const QString displayUrl = entity->displayUrl();
            // The guard is needed because QString::replace with an empty search text would insert
            // the display form between all the characters. The replacement is made even when the
            // entity is dropped below.
            if (const QString url = entity->url(); !url.isEmpty())
                description.replace(url, displayUrl, Qt::CaseSensitive);
            // The positions from the JSON no longer fit once the text is rewritten, so the link is
            // searched for again. With url "U1" and display form "site", "Go to U1 now" becomes
            // "Go to site now", and the link gets start 6 and end 10. An empty display form counts
            // as not found, because indexOf would report it at 0 and yield a link of no length.
            const qsizetype found = displayUrl.isEmpty() ? -1 : description.indexOf(displayUrl, 0, Qt::CaseInsensitive);
            if (found < 0)
                continue;
            entity->setStart(found);
            entity->setEnd(found + displayUrl.size());
            urls.append(*entity);
        }
    }

    // Built on the first call and shared by all later ones.
    static const platform::TweetTextExtractor kExtractor;
    ModelList<HashtagEntity> hashtags = user.hashtagEntities();
    ModelList<UserMentionEntity> mentions = user.userMentionEntities();
    for (const platform::TweetTextEntity& found : kExtractor.extractEntitiesWithIndices(description)) {
        // A mention that carries a list slug names a list and not a user, so it is left out, as
        // are the other kinds of entity the extractor reports.
        const bool isMention = found.type == platform::TweetTextEntity::Type::Mention && found.listSlug.isEmpty();
        const bool isHashtag = found.type == platform::TweetTextEntity::Type::Hashtag;
        if (!isMention && !isHashtag)
            continue;
        const QString written = description.sliced(found.start, found.end - found.start);
        const qsizetype first = description.indexOf(written, 0, Qt::CaseInsensitive);
        // Besides skipping what has no text, this keeps sliced(1) below within its bounds, since
        // it needs at least one character.
        if (first < 0 || written.isEmpty())
            continue;
        if (isMention) {
            UserMentionEntity mention = UserMentionEntity::make();
            // The range includes the leading sign but the stored name does not: in "Hi @anna" the
            // mention gets start 3, end 8 and the name "anna". Hashtags are treated in the same
            // way.
            mention.setStart(first);
            mention.setEnd(first + written.size());
            mention.setScreenName(written.sliced(1));
            mentions.append(mention);
        } else {
            HashtagEntity hashtag = HashtagEntity::make();
            hashtag.setStart(first);
            hashtag.setEnd(first + written.size());
            hashtag.setText(written.sliced(1));
            hashtags.append(hashtag);
        }
    }
    // Stored last, once the links are in their display forms; text and positions must be changed
    // together from here on.
    user.setDesc(description);
}

} // namespace

std::optional<User> User::fromJson(const api::JSON& json) {
    if (json.kind() != api::JSON::Kind::Object)
        return std::nullopt;
    std::optional<QString> id = json["id_str"].asString();
    std::optional<QString> name = json["name"].asString();
    std::optional<QString> screenName = json["screen_name"].asString();
    // Only these three are required. Everything after them falls back to false, 0 or an unset
    // value, so a sparse user object is still accepted.
    if (!id || !name || !screenName)
        return std::nullopt;

    User user = make();
    user.setId(*id);
    user.setName(*name);
    user.setScreenName(*screenName);
    user.setVerified(json["verified"].asBool().value_or(false));
    user.setProtected(json["protected"].asBool().value_or(false));
    user.setFollowersCount(json["followers_count"].asInteger().value_or(0));
    // The service calls the accounts a user follows "friends", hence the different key.
    user.setFollowingCount(json["friends_count"].asInteger().value_or(0));
    user.setStatusesCount(json["statuses_count"].asInteger().value_or(0));
    user.setFavoritesCount(json["favourites_count"].asInteger().value_or(0));
    if (const auto createdAt = json["created_at"].asString())
        user.setCreatedAt(twitterDateFormatter().date(*createdAt));
    user.setLocation(json["location"].asString());

    const api::JSON entities = json["entities"];
    // A user without a description keeps it unset and has no entities, as mapDescription is the
    // only place that adds them. Missing "entities" do no harm to the call: the url array is then
    // absent, and mentions and hashtags are still found.
    if (auto description = json["description"].asString())
        mapDescription(user, std::move(*description), entities["description"]["urls"]);

    if (auto avatar = json["profile_image_url_https"].asString())
        user.setProfileImageUrl(avatar->remove(QLatin1String("_normal")));
    if (const auto banner = json["profile_banner_url"].asString())
        user.setProfileBackgroundImageUrl(*banner + QLatin1String("/ipad_retina"));
    user.setProfileColor(json["profile_link_color"].asString());

    // Only the first link of the profile's site is used. When there is none, the element is not an
    // object and both url and displayUrl stay unset.
    const api::JSON siteUrl = entities["url"]["urls"][0];
    if (siteUrl.kind() == api::JSON::Kind::Object) {
        user.setUrl(siteUrl["expanded_url"].asString());
        user.setDisplayUrl(siteUrl["display_url"].asString());
    }
    return user;
}

} // namespace nuvra::model
