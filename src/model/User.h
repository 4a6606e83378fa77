#pragma once

#include "api/JSON.h"
#include "model/HashtagEntity.h"
#include "model/ModelObject.h"
#include "model/UrlEntity.h"
#include "model/UserMentionEntity.h"
#include "store/Schema.h"

#include <QDateTime>

namespace nuvra::store {
class Realm;
}

namespace nuvra::model {

// A user's profile as last received. No primary key: every holder (status, message, list) keeps
// its own copy, created with it and deleted with it, together with the description's entities.
class User : public ModelObject {
public:
    struct Prop {
        enum : int {
            id,
            name,
            screenName,
            desc,
            urlEntities,
            hashtagEntities,
            userMentionEntities,
            location,
            url,
            displayUrl,
            followersCount,
            followingCount,
            statusesCount,
            favoritesCount,
            verified,
            isProtected,
            profileImageUrl,
            profileBackgroundImageUrl,
            profileColor,
            createdAt
        };
    };
    static store::ClassRef classRef();

    User() = default;
    explicit User(store::Object object) : ModelObject(std::move(object)) {}
    static User make();
    // A user object of the service; absent when it is no object or lacks "id_str", "name" or
    // "screen_name" as texts. Builds an unmanaged user for the caller to add inside a write.
    static std::optional<User> fromJson(const api::JSON& json);

    // The first stored copy of the user of that id, or a null user.
    static User find(store::Realm& realm, const QString& id);
    // The first stored copy of the user of that screen name (as the service spells it), or a null user.
    static User findByScreenName(store::Realm& realm, const QString& screenName);

    QString id() const { return text(Prop::id); }
    QString name() const { return text(Prop::name); }
    QString screenName() const { return text(Prop::screenName); }
    // The description with its shortened links replaced by their display forms.
    std::optional<QString> desc() const { return optionalText(Prop::desc); }
    ModelList<UrlEntity> urlEntities() const { return ModelList<UrlEntity>(object_.list(Prop::urlEntities)); }
    ModelList<HashtagEntity> hashtagEntities() const {
        return ModelList<HashtagEntity>(object_.list(Prop::hashtagEntities));
    }
    ModelList<UserMentionEntity> userMentionEntities() const {
        return ModelList<UserMentionEntity>(object_.list(Prop::userMentionEntities));
    }
    std::optional<QString> location() const { return optionalText(Prop::location); }
    std::optional<QString> url() const { return optionalText(Prop::url); }
    std::optional<QString> displayUrl() const { return optionalText(Prop::displayUrl); }
    qint64 followersCount() const { return integer(Prop::followersCount); }
    qint64 followingCount() const { return integer(Prop::followingCount); }
    qint64 statusesCount() const { return integer(Prop::statusesCount); }
    qint64 favoritesCount() const { return integer(Prop::favoritesCount); }
    bool verified() const { return flag(Prop::verified); }
    // Stored as "protected".
    bool isProtected() const { return flag(Prop::isProtected); }
    QString profileImageUrl() const { return text(Prop::profileImageUrl); }
    std::optional<QString> profileBackgroundImageUrl() const { return optionalText(Prop::profileBackgroundImageUrl); }
    std::optional<QString> profileColor() const { return optionalText(Prop::profileColor); }
    std::optional<QDateTime> createdAt() const { return optionalDate(Prop::createdAt); }

    // The profile's page on the service's web site: the site's address and the screen name.
    QString webLink() const;

    void setId(const QString& value) { setText(Prop::id, value); }
    void setName(const QString& value) { setText(Prop::name, value); }
    void setScreenName(const QString& value) { setText(Prop::screenName, value); }
    void setDesc(const std::optional<QString>& value) { setOptionalText(Prop::desc, value); }
    void setLocation(const std::optional<QString>& value) { setOptionalText(Prop::location, value); }
    void setUrl(const std::optional<QString>& value) { setOptionalText(Prop::url, value); }
    void setDisplayUrl(const std::optional<QString>& value) { setOptionalText(Prop::displayUrl, value); }
    void setFollowersCount(qint64 value) { setInteger(Prop::followersCount, value); }
    void setFollowingCount(qint64 value) { setInteger(Prop::followingCount, value); }
    void setStatusesCount(qint64 value) { setInteger(Prop::statusesCount, value); }
    void setFavoritesCount(qint64 value) { setInteger(Prop::favoritesCount, value); }
    void setVerified(bool value) { setFlag(Prop::verified, value); }
    void setProtected(bool value) { setFlag(Prop::isProtected, value); }
    void setProfileImageUrl(const QString& value) { setText(Prop::profileImageUrl, value); }
    void setProfileBackgroundImageUrl(const std::optional<QString>& value) {
        setOptionalText(Prop::profileBackgroundImageUrl, value);
    }
    void setProfileColor(const std::optional<QString>& value) { setOptionalText(Prop::profileColor, value); }
    void setCreatedAt(const std::optional<QDateTime>& value) { setOptionalDate(Prop::createdAt, value); }
};

} // namespace nuvra::model
