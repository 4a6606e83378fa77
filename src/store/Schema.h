#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace nuvra::store {

enum class PropertyType {
    Text,
    Int, // signed 64-bit integer
    Double,
    Bool,
    Date,           // QDateTime, stored as milliseconds since the epoch (UTC)
    Data,           // QByteArray
    Link,           // to-one link to an object of `targetClass`; always optional
    List,           // ordered list of objects of `targetClass`
    ValueList,      // ordered list of plain values of `elementType`
    LinkingObjects, // inverse of `originClass`.`originProperty` (a link or a list); not stored
};

// Whether a link's or list's targets belong to the holder: Realm::removeCascading deletes owned
// targets together with their holder.
enum class Ownership { Shared, Owned };

struct Property {
    QString name;
    PropertyType type = PropertyType::Text;
    bool optional = false;
    bool indexed = false;
    QVariant defaultValue;                         // scalars; a null variant for an absent optional
    QString targetClass;                           // Link, List; the origin class for LinkingObjects
    PropertyType elementType = PropertyType::Text; // ValueList
    QString originProperty;                        // LinkingObjects
    Ownership ownership = Ownership::Shared;

    static Property text(const QString& name, const QString& defaultValue = QString());
    static Property optionalText(const QString& name);
    static Property int64(const QString& name, qint64 defaultValue = 0);
    static Property optionalInt64(const QString& name);
    static Property real(const QString& name, double defaultValue = 0.0);
    static Property optionalReal(const QString& name);
    static Property boolean(const QString& name, bool defaultValue = false);
    static Property optionalBool(const QString& name);
    static Property date(const QString& name); // defaults to the epoch
    static Property optionalDate(const QString& name);
    static Property data(const QString& name);
    static Property optionalData(const QString& name);
    static Property link(const QString& name, const QString& targetClass, Ownership ownership = Ownership::Shared);
    static Property list(const QString& name, const QString& targetClass, Ownership ownership = Ownership::Shared);
    static Property valueList(const QString& name, PropertyType elementType);
    static Property linkingObjects(const QString& name, const QString& originClass, const QString& originProperty);

    // Adds an index on the property (queries by it get faster, writes a little slower).
    Property indexedCopy() const {
        Property p = *this;
        p.indexed = true;
        return p;
    }

    bool isStoredColumn() const {
        return type != PropertyType::List && type != PropertyType::ValueList && type != PropertyType::LinkingObjects;
    }
    bool isScalar() const { return isStoredColumn() && type != PropertyType::Link; }
};

// One object class: its name, its properties in order, and its primary key (empty: none).
class ObjectSchema {
public:
    ObjectSchema(QString name, QList<Property> properties, QString primaryKey = QString());

    const QString& name() const { return name_; }
    const QList<Property>& properties() const { return properties_; }
    const Property& property(int index) const { return properties_.at(index); }
    int propertyCount() const { return int(properties_.size()); }
    // -1 when the class has no property of that name.
    int indexOf(QStringView name) const;
    const QString& primaryKey() const { return primaryKey_; }
    int primaryKeyIndex() const { return primaryKeyIndex_; }
    // Same names, kinds and targets in the same order.
    bool sameLayout(const ObjectSchema& other) const;

private:
    QString name_;
    QList<Property> properties_;
    QString primaryKey_;
    int primaryKeyIndex_ = -1;
};

using ClassRef = std::shared_ptr<const ObjectSchema>;

// Classes declared once for the process. Declaring a class the default configuration does not list,
// once it is set, is a programming error (asserts in debug). A name declared again replaces the old.
ClassRef declareClass(ObjectSchema schema);
ClassRef declaredClass(const QString& name);

// The name of a property kind, as stored in the file's schema record.
QString propertyTypeName(PropertyType type);
bool propertyTypeFromName(const QString& name, PropertyType* type);

} // namespace nuvra::store
