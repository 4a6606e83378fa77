#pragma once

#include "api/JSON.h"
#include "model/ModelObject.h"
#include "store/Schema.h"

namespace nuvra::model {

// A hashtag in a text; `text` is the tag without its "#".
class HashtagEntity : public ModelObject {
public:
    struct Prop {
        enum : int { start, end, text, isDisplayEntity };
    };
    static store::ClassRef classRef();

    HashtagEntity() = default;
    explicit HashtagEntity(store::Object object) : ModelObject(std::move(object)) {}
    static HashtagEntity make();
    static std::optional<HashtagEntity> fromJson(const api::JSON& json);

    qint64 start() const { return integer(Prop::start); }
    qint64 end() const { return integer(Prop::end); }
    QString text() const { return ModelObject::text(Prop::text); }
    bool isDisplayEntity() const { return flag(Prop::isDisplayEntity); }

    void setStart(qint64 value) { setInteger(Prop::start, value); }
    void setEnd(qint64 value) { setInteger(Prop::end, value); }
    void setText(const QString& value) { ModelObject::setText(Prop::text, value); }
    void setIsDisplayEntity(bool value) { setFlag(Prop::isDisplayEntity, value); }

protected:
    using ModelObject::setText;
    using ModelObject::text;
};

} // namespace nuvra::model
