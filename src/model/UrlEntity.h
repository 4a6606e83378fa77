#pragma once

#include "api/JSON.h"
#include "model/ModelObject.h"
#include "store/Schema.h"

namespace nuvra::model {

// A link in a text: the shortened link the text holds, its display form and its target.
class UrlEntity : public ModelObject {
public:
    struct Prop {
        enum : int { start, end, url, displayUrl, expandedUrl, isDisplayEntity };
    };
    static store::ClassRef classRef();

    UrlEntity() = default;
    explicit UrlEntity(store::Object object) : ModelObject(std::move(object)) {}
    static UrlEntity make();
    // An element of the service's "urls" array; absent when it lacks a field.
    static std::optional<UrlEntity> fromJson(const api::JSON& json);

    qint64 start() const { return integer(Prop::start); }
    qint64 end() const { return integer(Prop::end); }
    QString url() const { return text(Prop::url); }
    QString displayUrl() const { return text(Prop::displayUrl); }
    QString expandedUrl() const { return text(Prop::expandedUrl); }
    bool isDisplayEntity() const { return flag(Prop::isDisplayEntity); }

    void setStart(qint64 value) { setInteger(Prop::start, value); }
    void setEnd(qint64 value) { setInteger(Prop::end, value); }
    void setUrl(const QString& value) { setText(Prop::url, value); }
    void setDisplayUrl(const QString& value) { setText(Prop::displayUrl, value); }
    void setExpandedUrl(const QString& value) { setText(Prop::expandedUrl, value); }
    void setIsDisplayEntity(bool value) { setFlag(Prop::isDisplayEntity, value); }
};

} // namespace nuvra::model
