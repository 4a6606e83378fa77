#include "model/ModelSchema.h"

#include "model/Column.h"
#include "model/DirectMessageEvent.h"
#include "model/Status.h"
#include "model/StatusUpdateDraft.h"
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

void declareModelClasses() {
    UrlEntity::classRef();
    HashtagEntity::classRef();
    UserMentionEntity::classRef();
    VideoEntityVariant::classRef();
    MediaEntity::classRef();
    User::classRef();
    Status::classRef();
    TwitterList::classRef();
    TwitterSavedSearch::classRef();
    Column::classRef();
    DraftAttachment::classRef();
    StatusUpdateDraft::classRef();
    DirectMessageEvent::classRef();
    DirectMessageUpdate::classRef();
}

}  // namespace nuvra::model
