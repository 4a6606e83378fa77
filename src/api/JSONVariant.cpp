/*
 * Turns a QVariant into a JSON value. The exact JSON types are tried first, then scalars by type
 * id, then whatever Qt can iterate, whose elements go through the same conversion recursively.
 * What is left becomes null.
 */
#include "api/JSON.h"

#include <QAssociativeIterable>
#include <QSequentialIterable>

namespace nuvra::api {

JSON JSON::fromVariant(const QVariant& value) {
    const int type = value.typeId();
    if (type == qMetaTypeId<JSON>())
        return value.value<JSON>();
    if (type == qMetaTypeId<JSON::Array>())
        return JSON(value.value<JSON::Array>());
    if (type == qMetaTypeId<JSON::Object>())
        return JSON(value.value<JSON::Object>());

    switch (type) {
    case QMetaType::QByteArray: return fromData(value.toByteArray());
    case QMetaType::QString: return JSON(value.toString());
    case QMetaType::Bool: return JSON(value.toBool());
    // All of these pass through double, which is exact for whole numbers only up to 2^53: a 64-bit
    // 9007199254740993 becomes 9007199254740992.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double: return JSON(value.toDouble());
    default: break;
    }

    // An element that has no JSON form is still appended, as null, so indexes match those of the
    // source list.
    if (value.canConvert<QSequentialIterable>()) {
        Array elements;
        for (const QVariant& element : value.value<QSequentialIterable>())
            elements.append(fromVariant(element));
        return JSON(elements);
    }
    if (value.canConvert<QAssociativeIterable>()) {
        // String-keyed maps and hashes; a map with other keys is no dictionary of texts.
        const QAssociativeIterable iterable = value.value<QAssociativeIterable>();
        // Tests the key type of the container and not of a first key, so an empty string-keyed map
        // gives an empty object instead of null.
        if (iterable.metaContainer().keyMetaType() == QMetaType::fromType<QString>()) {
            Object members;
            for (auto it = iterable.begin(); it != iterable.end(); ++it)
                members.insert(it.key().toString(), fromVariant(it.value()));
            return JSON(members);
        }
    }
    return JSON(nullptr);
}

} // namespace nuvra::api
