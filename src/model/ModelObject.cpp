#include "model/ModelObject.h"

namespace nuvra::model {

std::optional<QDateTime> ModelObject::optionalDate(int property) const {
    const QVariant value = object_.value(property);
    if (value.isNull())
        return std::nullopt;
    return value.toDateTime();
}

void ModelObject::setOptionalText(int property, const std::optional<QString>& value) {
    object_.setValue(property, value ? QVariant(*value) : QVariant());
}

void ModelObject::setOptionalDate(int property, const std::optional<QDateTime>& value) {
    object_.setValue(property, value ? QVariant(*value) : QVariant());
}

} // namespace nuvra::model
