#pragma once

#include "store/Schema.h"

#include <QDateTime>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace nuvra::store {

class Realm;
class List;
class Results;
class NotificationToken;
struct ObjectData;
struct ObjectChange;

// One object of a declared class: either unmanaged (built in memory, e.g. by a JSON mapping, and
// not yet in any store) or managed (a row of a store, tied to the thread of its handle). Copies of
// an Object refer to the same object, like references; an unmanaged object that a write adds
// becomes managed in every copy. A default-constructed Object is null (an absent link).
//
// Properties are read and written by index (fastest; ObjectSchema::indexOf gives it once) or by
// name. Setting a managed object's property needs a write transaction of its handle.
class Object {
public:
    Object() = default;
    explicit Object(const ClassRef& schema);   // a new unmanaged object with every default
    explicit Object(const QString& className); // the same, for a declared class

    bool isNull() const { return !d_; }
    explicit operator bool() const { return bool(d_); }
    bool isManaged() const;
    // False for a managed object whose row has been deleted (or a null object).
    bool isValid() const;
    // The handle that owns the object; null for an unmanaged object.
    std::shared_ptr<Realm> realm() const;
    QString className() const;
    const ObjectSchema& schema() const;
    int propertyIndex(QStringView name) const;
    // The row id inside the store; -1 when unmanaged.
    qint64 rowId() const;

    // Plain values; an absent optional reads as a null QVariant. Dates read as QDateTime (UTC).
    QVariant value(int property) const;
    QVariant value(QStringView name) const { return value(propertyIndex(name)); }
    QString string(int property) const { return value(property).toString(); }
    QString string(QStringView name) const { return string(propertyIndex(name)); }
    qint64 integer(int property) const { return value(property).toLongLong(); }
    qint64 integer(QStringView name) const { return integer(propertyIndex(name)); }
    double real(int property) const { return value(property).toDouble(); }
    double real(QStringView name) const { return real(propertyIndex(name)); }
    bool boolean(int property) const { return value(property).toBool(); }
    bool boolean(QStringView name) const { return boolean(propertyIndex(name)); }
    QDateTime date(int property) const { return value(property).toDateTime(); }
    QDateTime date(QStringView name) const { return date(propertyIndex(name)); }
    QByteArray data(int property) const { return value(property).toByteArray(); }
    QByteArray data(QStringView name) const { return data(propertyIndex(name)); }
    std::optional<QString> optionalString(int property) const;
    std::optional<QString> optionalString(QStringView name) const { return optionalString(propertyIndex(name)); }
    std::optional<qint64> optionalInteger(int property) const;
    std::optional<qint64> optionalInteger(QStringView name) const { return optionalInteger(propertyIndex(name)); }
    Object link(int property) const;
    Object link(QStringView name) const { return link(propertyIndex(name)); }
    // An ordered list property (of objects or of plain values).
    List list(int property) const;
    List list(QStringView name) const;
    // The objects whose link or list points here (an inverse-link property).
    Results linkingObjects(int property) const;
    Results linkingObjects(QStringView name) const;

    // Returns false (and logs) when the property or value does not fit or, for a managed object,
    // when its handle is not in a write transaction on this thread.
    bool setValue(int property, const QVariant& value);
    bool setValue(QStringView name, const QVariant& value) { return setValue(propertyIndex(name), value); }
    // An unmanaged target of a managed object is added to the store with it.
    bool setLink(int property, const Object& target);
    bool setLink(QStringView name, const Object& target) { return setLink(propertyIndex(name), target); }
    // Replaces the contents of a list property.
    bool setList(int property, const List& elements);
    bool setList(QStringView name, const List& elements) { return setList(propertyIndex(name), elements); }

    // A deep copy that belongs to no store: links and lists are copied in turn, depth-first, with
    // no record of objects already copied (an object reached twice gives two copies). Inverse
    // links are not copied; the primary key is.
    Object detached() const;

    // Change notifications of a managed object: after every commit that changed one of its
    // properties (or an object it links to), or deleted it. Delivered on this thread's event loop.
    NotificationToken observe(std::function<void(const ObjectChange&)> callback) const;

    // Same object: the same row of the same store, or the same unmanaged object.
    bool operator==(const Object& other) const;
    bool operator!=(const Object& other) const { return !(*this == other); }

    // NOLINTNEXTLINE(readability-identifier-naming): the store's own classes reach the shared state through it; the underscore keeps callers out
    const std::shared_ptr<ObjectData>& data_() const { return d_; }
    explicit Object(std::shared_ptr<ObjectData> d) : d_(std::move(d)) {}

private:
    std::shared_ptr<ObjectData> d_;
};

} // namespace nuvra::store

Q_DECLARE_METATYPE(nuvra::store::Object)
