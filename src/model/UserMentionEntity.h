/*
 * Gives typed access to a stored mention: its position in the text and the user it names. Getters
 * and setters hold no state of their own but go through ModelObject with a Prop number, which
 * picks the property declared in classRef().
 */
#pragma once

#include "api/JSON.h"
#include "model/ModelObject.h"
#include "store/Schema.h"

namespace nuvra::model {

// A mention of a user in a text; `screenName` is without its "@".
class UserMentionEntity : public ModelObject {
public:
    struct Prop {
        // The order must match the property list in classRef(); a name moved here alone would make
        // its accessors reach another property.
        enum : int { start, end, id, name, screenName, isDisplayEntity };
    };
    static store::ClassRef classRef();

    UserMentionEntity() = default;
    explicit UserMentionEntity(store::Object object) : ModelObject(std::move(object)) {}
    static UserMentionEntity make();
    static std::optional<UserMentionEntity> fromJson(const api::JSON& json);

    // start and end are the first and second number of the JSON's "indices".
    qint64 start() const { return integer(Prop::start); }
    qint64 end() const { return integer(Prop::end); }
    QString id() const { return text(Prop::id); }
    QString name() const { return text(Prop::name); }
    QString screenName() const { return text(Prop::screenName); }
    bool isDisplayEntity() const { return flag(Prop::isDisplayEntity); }

    void setStart(qint64 value) { setInteger(Prop::start, value); }
    void setEnd(qint64 value) { setInteger(Prop::end, value); }
    void setId(const QString& value) { setText(Prop::id, value); }
    void setName(const QString& value) { setText(Prop::name, value); }
    void setScreenName(const QString& value) { setText(Prop::screenName, value); }
    void setIsDisplayEntity(bool value) { setFlag(Prop::isDisplayEntity, value); }
};

} // namespace nuvra::model
