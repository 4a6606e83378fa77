#pragma once

#include "api/JSON.h"
#include "model/HashtagEntity.h"
#include "model/MediaEntity.h"
#include "model/ModelObject.h"
#include "model/UrlEntity.h"
#include "model/User.h"
#include "model/UserMentionEntity.h"
#include "store/Results.h"
#include "store/Schema.h"
#include "store/StoreError.h"

#include <QDateTime>
#include <vector>

namespace nuvra::store {
class Realm;
}

namespace nuvra::model {

// One tweet as one signed-in account sees it. No primary key: each holder (a timeline, a bookmark,
// a draft, another status as its retweeted or quoted status) keeps its own copy, and every copy
// carries its account's id. The author, entities, media and nested statuses belong to the status
// and are deleted with it.
//
// After mapping, an entity whose isDisplayEntity is true has start and end as UTF-16 offsets into
// displayText (end exclusive); the others keep the service's indices and are not drawn as links.
class Status : public ModelObject {
public:
    struct Prop {
        enum : int {
            accountId,
            id,
            idValue,
            user,
            timestamp,
            text,
            displayText,
            displayTextStart,
            displayTextEnd,
            retweetCount,
            likeCount,
            retweetedByMe,
            likedByMe,
            inReplyToStatusId,
            inReplyToUserId,
            inReplyToScreenName,
            source,
            displaySource,
            urlEntities,
            hashtagEntities,
            userMentionEntities,
            mediaEntities,
            retweetedStatus,
            quotedStatus,
            quotedStatusId,
            quotedStatusDisplayLink,
            quotedStatusLink
        };
    };
    static store::ClassRef classRef();

    Status() = default;
    explicit Status(store::Object object) : ModelObject(std::move(object)) {}
    // A new unmanaged status with every default (counters -1: not from the service).
    static Status make();

    // One tweet object of the service, fetched for the given account: a new unmanaged status with
    // its new author, entities, media and nested statuses, which the caller adds inside a write.
    // Absent when the value is no tweet ("full_text", "id_str", "user" or "created_at" missing or
    // of the wrong kind); `rejection` then says why. Touches no store; runs on any thread.
    static std::optional<Status> fromJson(const api::JSON& json, const QString& accountId,
                                          QString* rejection = nullptr);
    // Every tweet of a reply's array, in order; tweets that do not map are left out, counted in one
    // line of the log for the page that names the first few and their reasons.
    static std::vector<Status> fromJsonArray(const api::JSON& array, const QString& accountId);

    // Every stored copy of the tweet of that id the account holds (nested copies included).
    static store::Results storedCopies(store::Realm& realm, const QString& accountId, const QString& id);
    // The first of them, or a null status when the account holds none.
    static Status find(store::Realm& realm, const QString& accountId, const QString& id);

    QString accountId() const { return ModelObject::text(Prop::accountId); }
    QString id() const { return ModelObject::text(Prop::id); }
    qint64 idValue() const { return integer(Prop::idValue); }
    User user() const { return User(object_.link(Prop::user)); }
    std::optional<QDateTime> timestamp() const { return optionalDate(Prop::timestamp); }
    QString text() const { return ModelObject::text(Prop::text); }
    QString displayText() const { return ModelObject::text(Prop::displayText); }
    qint64 displayTextStart() const { return integer(Prop::displayTextStart); }
    qint64 displayTextEnd() const { return integer(Prop::displayTextEnd); }
    qint64 retweetCount() const { return integer(Prop::retweetCount); }
    qint64 likeCount() const { return integer(Prop::likeCount); }
    bool retweetedByMe() const { return flag(Prop::retweetedByMe); }
    bool likedByMe() const { return flag(Prop::likedByMe); }
    std::optional<QString> inReplyToStatusId() const { return optionalText(Prop::inReplyToStatusId); }
    std::optional<QString> inReplyToUserId() const { return optionalText(Prop::inReplyToUserId); }
    std::optional<QString> inReplyToScreenName() const { return optionalText(Prop::inReplyToScreenName); }
    QString source() const { return ModelObject::text(Prop::source); }
    QString displaySource() const { return ModelObject::text(Prop::displaySource); }
    ModelList<UrlEntity> urlEntities() const { return ModelList<UrlEntity>(object_.list(Prop::urlEntities)); }
    ModelList<HashtagEntity> hashtagEntities() const {
        return ModelList<HashtagEntity>(object_.list(Prop::hashtagEntities));
    }
    ModelList<UserMentionEntity> userMentionEntities() const {
        return ModelList<UserMentionEntity>(object_.list(Prop::userMentionEntities));
    }
    ModelList<MediaEntity> mediaEntities() const { return ModelList<MediaEntity>(object_.list(Prop::mediaEntities)); }
    Status retweetedStatus() const { return Status(object_.link(Prop::retweetedStatus)); }
    // What a row shows for this status: the status a retweet carries, else the status itself.
    Status shownStatus() const {
        const Status retweeted = retweetedStatus();
        return retweeted.isNull() ? *this : retweeted;
    }
    Status quotedStatus() const { return Status(object_.link(Prop::quotedStatus)); }
    std::optional<QString> quotedStatusId() const { return optionalText(Prop::quotedStatusId); }
    std::optional<QString> quotedStatusDisplayLink() const { return optionalText(Prop::quotedStatusDisplayLink); }
    std::optional<QString> quotedStatusLink() const { return optionalText(Prop::quotedStatusLink); }

    // The tweet's page on the service's web site; empty for a status without an author.
    QString webLink() const;

    void setAccountId(const QString& value) { setText(Prop::accountId, value); }
    // Also sets idValue (-1 when the id is no decimal number).
    void setId(const QString& value);
    void setUser(const User& value) { object_.setLink(Prop::user, value.object()); }
    void setTimestamp(const std::optional<QDateTime>& value) { setOptionalDate(Prop::timestamp, value); }
    void setText(const QString& value) { ModelObject::setText(Prop::text, value); }
    void setDisplayText(const QString& value) { ModelObject::setText(Prop::displayText, value); }
    void setDisplayTextStart(qint64 value) { setInteger(Prop::displayTextStart, value); }
    void setDisplayTextEnd(qint64 value) { setInteger(Prop::displayTextEnd, value); }
    void setRetweetCount(qint64 value) { setInteger(Prop::retweetCount, value); }
    void setLikeCount(qint64 value) { setInteger(Prop::likeCount, value); }
    void setRetweetedByMe(bool value) { setFlag(Prop::retweetedByMe, value); }
    void setLikedByMe(bool value) { setFlag(Prop::likedByMe, value); }
    void setInReplyToStatusId(const std::optional<QString>& value) { setOptionalText(Prop::inReplyToStatusId, value); }
    void setInReplyToUserId(const std::optional<QString>& value) { setOptionalText(Prop::inReplyToUserId, value); }
    void setInReplyToScreenName(const std::optional<QString>& value) {
        setOptionalText(Prop::inReplyToScreenName, value);
    }
    void setSource(const QString& value) { ModelObject::setText(Prop::source, value); }
    void setDisplaySource(const QString& value) { ModelObject::setText(Prop::displaySource, value); }
    void setRetweetedStatus(const Status& value) { object_.setLink(Prop::retweetedStatus, value.object()); }
    void setQuotedStatus(const Status& value) { object_.setLink(Prop::quotedStatus, value.object()); }
    void setQuotedStatusId(const std::optional<QString>& value) { setOptionalText(Prop::quotedStatusId, value); }
    void setQuotedStatusDisplayLink(const std::optional<QString>& value) {
        setOptionalText(Prop::quotedStatusDisplayLink, value);
    }
    void setQuotedStatusLink(const std::optional<QString>& value) { setOptionalText(Prop::quotedStatusLink, value); }

    // Appends a media item for each link to a video page of the outside video service or to a post
    // of the outside photo service, after the attached media.
    void addLinkMedia();

    // Copies the like and retweet state and both counters of `status` onto every stored copy of the
    // same tweet of the account (nested copies included), in one write on the calling thread's
    // handle of the default store.
    static store::MaybeError updateStoredCopies(const Status& status, const QString& accountId);

protected:
    using ModelObject::setText;
    using ModelObject::text;
};

} // namespace nuvra::model
