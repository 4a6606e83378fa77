#pragma once

#include "model/HashtagEntity.h"
#include "model/UrlEntity.h"
#include "model/UserMentionEntity.h"

namespace nuvra::model {

// What links, hashtags and mentions share: the range they cover and whether the owner's mapping
// placed them in the shown text (then start and end are UTF-16 offsets into it, end exclusive;
// otherwise they are the service's indices). Lets code handle entities of the three kinds in one
// list. MediaEntity is not one of them.
class StatusEntity {
public:
    StatusEntity() = default;
    StatusEntity(const UrlEntity& entity);
    StatusEntity(const HashtagEntity& entity);
    StatusEntity(const UserMentionEntity& entity);

    enum class Kind { url, hashtag, mention };
    Kind kind() const { return kind_; }
    const store::Object& object() const { return object_; }
    bool isNull() const { return object_.isNull(); }

    qint64 start() const;
    qint64 end() const;
    bool isDisplayEntity() const;
    void setStart(qint64 value);
    void setEnd(qint64 value);
    void setIsDisplayEntity(bool value);

    UrlEntity asUrl() const { return kind_ == Kind::url ? UrlEntity(object_) : UrlEntity(); }
    HashtagEntity asHashtag() const { return kind_ == Kind::hashtag ? HashtagEntity(object_) : HashtagEntity(); }
    UserMentionEntity asMention() const {
        return kind_ == Kind::mention ? UserMentionEntity(object_) : UserMentionEntity();
    }

private:
    int displayIndex() const;

    store::Object object_;
    Kind kind_ = Kind::url;
};

} // namespace nuvra::model
