/*
 * Gathers the class reference of each listed class by calling that class's own classRef, so a
 * class keeps its property layout beside its code and is merely named here. Nothing is discovered
 * automatically.
 */
#include "model/ModelSchema.h"

#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/Bookmark.h"
#include "model/Column.h"
#include "model/DirectMessageEvent.h"
#include "model/Status.h"
#include "model/StatusUpdateDraft.h"
#include "model/Timelines.h"
#include "model/UnsentDirectMessage.h"
#include "model/TwitterList.h"

namespace nuvra::model {

// A class that is linked to needs an entry as much as the class linking to it: Status names User,
// UrlEntity, HashtagEntity, UserMentionEntity and MediaEntity by string in its schema, and the
// entries here supply the matching classes.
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
        UnsentDirectMessage::classRef(),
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
