#include "model/ModelSchema.h"

#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/Bookmark.h"
#include "model/Column.h"
#include "model/DirectMessageEvent.h"
#include "model/Status.h"
#include "model/StatusUpdateDraft.h"
#include "model/Timelines.h"
#include "model/TwitterList.h"

namespace nuvra::model {

store::ClassRef declareCheckedClass(store::ObjectSchema schema, std::initializer_list<const char*> namesInOrder) {
    int index = 0;
    for (const char* name : namesInOrder) {
        Q_ASSERT_X(schema.indexOf(QString::fromLatin1(name)) == index, "declareCheckedClass", name);
        ++index;
    }
    Q_ASSERT(index == schema.propertyCount());
    return store::declareClass(std::move(schema));
}

QList<store::ClassRef> modelClasses() {
    return {
        UrlEntity::classRef(),
        HashtagEntity::classRef(),
        UserMentionEntity::classRef(),
        VideoEntityVariant::classRef(),
        MediaEntity::classRef(),
        User::classRef(),
        Status::classRef(),
        TwitterList::classRef(),
        TwitterSavedSearch::classRef(),
        Column::classRef(),
        DraftAttachment::classRef(),
        StatusUpdateDraft::classRef(),
        DirectMessageEvent::classRef(),
        DirectMessageUpdate::classRef(),
        Account::classRef(),
        AccountLists::classRef(),
        AccountSavedSearches::classRef(),
        AccountFollowing::classRef(),
        BlockedUser::classRef(),
        HomeTimeline::classRef(),
        MentionTimeline::classRef(),
        LikesTimeline::classRef(),
        TwitterListTimeline::classRef(),
        BookmarkUrl::classRef(),
        Bookmark::classRef(),
    };
}

} // namespace nuvra::model
