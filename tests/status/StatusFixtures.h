#pragma once

#include "model/HashtagEntity.h"
#include "model/MediaEntity.h"
#include "model/Status.h"
#include "model/UrlEntity.h"
#include "model/User.h"
#include "model/UserMentionEntity.h"

#include <QString>

// Unmanaged statuses, users and entities as the mapping builds them, for the status pieces.
namespace statustest {

using namespace nuvra::model;

inline User makeUser(const QString& id, const QString& screenName, const QString& name = QString()) {
    User user = User::make();
    user.setId(id);
    user.setScreenName(screenName);
    user.setName(name.isEmpty() ? screenName : name);
    return user;
}

inline Status makeStatus(const QString& text, const QString& id = QStringLiteral("100")) {
    Status status = Status::make();
    status.setAccountId(QStringLiteral("1"));
    status.setId(id);
    status.setText(text);
    status.setDisplayText(text);
    status.setUser(makeUser(QStringLiteral("10"), QStringLiteral("anna"), QStringLiteral("Anna")));
    return status;
}

inline void addHashtag(Status& status, qint64 start, qint64 end, const QString& tag, bool display = true) {
    HashtagEntity entity = HashtagEntity::make();
    entity.setStart(start);
    entity.setEnd(end);
    entity.setText(tag);
    entity.setIsDisplayEntity(display);
    auto list = status.hashtagEntities();
    list.append(entity);
}

inline void addMention(Status& status, qint64 start, qint64 end, const QString& id, const QString& screenName,
                       bool display = true) {
    UserMentionEntity entity = UserMentionEntity::make();
    entity.setStart(start);
    entity.setEnd(end);
    entity.setId(id);
    entity.setScreenName(screenName);
    entity.setIsDisplayEntity(display);
    auto list = status.userMentionEntities();
    list.append(entity);
}

inline void addUrl(Status& status, qint64 start, qint64 end, const QString& expanded, bool display = true,
                   const QString& displayUrl = QString()) {
    UrlEntity entity = UrlEntity::make();
    entity.setStart(start);
    entity.setEnd(end);
    entity.setExpandedUrl(expanded);
    entity.setDisplayUrl(displayUrl);
    entity.setIsDisplayEntity(display);
    auto list = status.urlEntities();
    list.append(entity);
}

inline MediaEntity addMedia(Status& status, MediaEntity::Type type, const QString& id, const QString& mediaUrl,
                            double aspectRatio = 1.5) {
    MediaEntity media = MediaEntity::make();
    media.setId(id);
    media.setType(type);
    media.setMediaUrl(mediaUrl);
    media.setAspectRatio(aspectRatio);
    auto list = status.mediaEntities();
    list.append(media);
    return media;
}

} // namespace statustest
