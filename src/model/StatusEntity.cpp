/*
 * Gives links, hashtags and mentions one interface by keeping the underlying object together with
 * its kind. The range is read and written at property numbers 0 and 1, which the assertions below
 * tie to the three classes. The display flag has no such shared position, so displayIndex picks
 * its number by kind for both reader and setter.
 */
#include "model/StatusEntity.h"

namespace nuvra::model {

// start and end are the first two properties of all three classes.
static_assert(UrlEntity::Prop::start == 0 && UrlEntity::Prop::end == 1);
static_assert(HashtagEntity::Prop::start == 0 && HashtagEntity::Prop::end == 1);
static_assert(UserMentionEntity::Prop::start == 0 && UserMentionEntity::Prop::end == 1);

StatusEntity::StatusEntity(const UrlEntity& entity) : object_(entity.object()), kind_(Kind::url) {}
StatusEntity::StatusEntity(const HashtagEntity& entity) : object_(entity.object()), kind_(Kind::hashtag) {}
StatusEntity::StatusEntity(const UserMentionEntity& entity) : object_(entity.object()), kind_(Kind::mention) {}

int StatusEntity::displayIndex() const {
    switch (kind_) {
    case Kind::url: return UrlEntity::Prop::isDisplayEntity;
    case Kind::hashtag: return HashtagEntity::Prop::isDisplayEntity;
    case Kind::mention: return UserMentionEntity::Prop::isDisplayEntity;
    }
    // Each enumerator returns inside the switch; this line gives the function a result for a value
    // outside them.
    return UrlEntity::Prop::isDisplayEntity;
}

qint64 StatusEntity::start() const {
    return object_.integer(0);
}

qint64 StatusEntity::end() const {
    return object_.integer(1);
}

bool StatusEntity::isDisplayEntity() const {
    return object_.boolean(displayIndex());
}

void StatusEntity::setStart(qint64 value) {
    object_.setValue(0, QVariant(qlonglong(value)));
}

void StatusEntity::setEnd(qint64 value) {
    object_.setValue(1, QVariant(qlonglong(value)));
}

void StatusEntity::setIsDisplayEntity(bool value) {
    object_.setValue(displayIndex(), value);
}

} // namespace nuvra::model
