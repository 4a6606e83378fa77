/*
 * Builds the descriptions of properties and classes and keeps the declared classes in one registry
 * for the process. The Property factories all go through make and then add what their type needs;
 * an ObjectSchema takes the finished list and finds its primary key in it. declareClass puts a
 * schema in the registry and declaredClass looks it up by name, both under the registry's mutex.
 * Once setConfiguredClasses has run, only the names it was given can still be declared.
 */
#include "store/Schema.h"

#include "store/SchemaRegistry.h"
#include "store/StoreLog.h"

#include <QDateTime>
#include <QMutex>
#include <QSet>

#include <optional>

namespace nuvra::store {

namespace {
// Sets what all types share; targets, ownership, element type and origin keep their defaults
// unless the factory sets them afterwards.
Property make(const QString& name, PropertyType type, bool optional, QVariant defaultValue) {
    Property p;
    p.name = name;
    p.type = type;
    p.optional = optional;
    p.defaultValue = std::move(defaultValue);
    return p;
}
} // namespace

Property Property::text(const QString& name, const QString& defaultValue) {
    // A null default becomes an empty text that is not null, since the property is not optional.
    return make(name, PropertyType::Text, false, defaultValue.isNull() ? QString(QLatin1String("")) : defaultValue);
}
Property Property::optionalText(const QString& name) {
    return make(name, PropertyType::Text, true, {});
}
Property Property::int64(const QString& name, qint64 defaultValue) {
    return make(name, PropertyType::Int, false, qlonglong(defaultValue));
}
Property Property::optionalInt64(const QString& name) {
    return make(name, PropertyType::Int, true, {});
}
Property Property::real(const QString& name, double defaultValue) {
    return make(name, PropertyType::Double, false, defaultValue);
}
Property Property::optionalReal(const QString& name) {
    return make(name, PropertyType::Double, true, {});
}
Property Property::boolean(const QString& name, bool defaultValue) {
    return make(name, PropertyType::Bool, false, defaultValue);
}
Property Property::optionalBool(const QString& name) {
    return make(name, PropertyType::Bool, true, {});
}
Property Property::date(const QString& name) {
    // A date that is not optional needs some value, so it starts at the epoch, in UTC.
    return make(name, PropertyType::Date, false, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}
Property Property::optionalDate(const QString& name) {
    return make(name, PropertyType::Date, true, {});
}
Property Property::data(const QString& name) {
    // Empty but not null, as for text.
    return make(name, PropertyType::Data, false, QByteArray(""));
}
Property Property::optionalData(const QString& name) {
    return make(name, PropertyType::Data, true, {});
}

Property Property::link(const QString& name, const QString& targetClass, Ownership ownership) {
    // Optional without being asked for: a link may point to nothing, and that is its default.
    Property p = make(name, PropertyType::Link, true, {});
    p.targetClass = targetClass;
    p.ownership = ownership;
    return p;
}
Property Property::list(const QString& name, const QString& targetClass, Ownership ownership) {
    Property p = make(name, PropertyType::List, false, {});
    p.targetClass = targetClass;
    p.ownership = ownership;
    return p;
}
Property Property::valueList(const QString& name, PropertyType elementType) {
    Property p = make(name, PropertyType::ValueList, false, {});
    p.elementType = elementType;
    return p;
}
// targetClass holds the class the links come from, and originProperty the property of that class
// which holds them.
Property Property::linkingObjects(const QString& name, const QString& originClass, const QString& originProperty) {
    Property p = make(name, PropertyType::LinkingObjects, false, {});
    p.targetClass = originClass;
    p.originProperty = originProperty;
    return p;
}

ObjectSchema::ObjectSchema(QString name, QList<Property> properties, QString primaryKey)
    : name_(std::move(name)), properties_(std::move(properties)), primaryKey_(std::move(primaryKey)) {
    // The parameters have been moved from, so only the members may be used here. A key that names
    // no property gives -1, and then nothing is marked as indexed.
    if (!primaryKey_.isEmpty())
        primaryKeyIndex_ = indexOf(primaryKey_);
    if (primaryKeyIndex_ >= 0)
        properties_[primaryKeyIndex_].indexed = true;
}

int ObjectSchema::indexOf(QStringView name) const {
    // Compared in place: a class has a few dozen properties at most, and a hash of QString keys
    // would make a QString of every name looked up. The last of two equal names wins.
    for (qsizetype i = properties_.size() - 1; i >= 0; --i)
        if (properties_[i].name == name)
            return int(i);
    return -1;
}

// Order counts: the same properties in another order are a different layout. Default values,
// ownership and the indexed flag are not compared, so schemas that differ only there count as the
// same.
bool ObjectSchema::sameLayout(const ObjectSchema& other) const {
    if (name_ != other.name_ || properties_.size() != other.properties_.size() || primaryKey_ != other.primaryKey_)
        return false;
    for (int i = 0; i < properties_.size(); ++i) {
        const Property& a = properties_[i];
        const Property& b = other.properties_[i];
        if (a.name != b.name || a.type != b.type || a.optional != b.optional || a.targetClass != b.targetClass ||
            a.elementType != b.elementType || a.originProperty != b.originProperty)
            return false;
    }
    return true;
}

namespace {
// The mutex guards both other fields.
struct Registry {
    QMutex mutex;
    QList<ClassRef> classes;
    // The names the default configuration lists, once it is set.
    std::optional<QSet<QString>> configured;
};
Registry& registry() {
    // Built at the first call, so a class declared while another file's statics are being
    // initialized finds the registry ready.
    static Registry r;
    return r;
}
} // namespace

void setConfiguredClasses(const QList<ClassRef>& classes) {
    QSet<QString> names;
    // The names are gathered before locking, which keeps the lock to one assignment. A second call
    // replaces the earlier names.
    for (const ClassRef& cls : classes)
        names.insert(cls->name());
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.configured = std::move(names);
}

// Before configuration any name is accepted. Afterwards a name that was not listed is logged and
// its schema returned without being registered, so declaredClass does not find it through this
// call.
ClassRef declareClass(ObjectSchema schema) {
    auto ref = std::make_shared<const ObjectSchema>(std::move(schema));
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (r.configured && !r.configured->contains(ref->name())) {
        const QByteArray message =
            "the class " + ref->name().toUtf8() +
            " is declared after the store was configured; list it in the Configuration's classes";
        // Released before logging, because a message handler runs arbitrary code and would
        // deadlock if it came back to the registry: the mutex is not recursive.
        lock.unlock();
        qCCritical(lcObjectStore).noquote() << message;
        // Stops a debug build; with assertions off, the call goes on and returns.
        Q_ASSERT_X(false, "declareClass", message.constData());
        return ref;
    }
    for (auto& existing : r.classes) {
        if (existing->name() == ref->name()) {
            // One schema per name: the later declaration takes the earlier one's place in the
            // list. References already handed out keep the old schema alive and unchanged.
            existing = ref;
            return ref;
        }
    }
    r.classes.append(ref);
    return ref;
}

ClassRef declaredClass(const QString& name) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    for (const auto& c : r.classes)
        if (c->name() == name)
            return c;
    return nullptr;
}

namespace {
// Indexed by the value of PropertyType, so the order must match the enum's: index 3 is "bool". A
// new type needs its name at the same position, or both conversions below go wrong.
const char* const kTypeNames[] = {"text", "int",  "double", "bool",      "date",
                                  "data", "link", "list",   "valueList", "linkingObjects"};
}

QString propertyTypeName(PropertyType type) {
    return QString::fromLatin1(kTypeNames[int(type)]);
}

// The match is exact, including case. On false, *type is left untouched.
bool propertyTypeFromName(const QString& name, PropertyType* type) {
    for (int i = 0; i < int(std::size(kTypeNames)); ++i) {
        if (name == QLatin1String(kTypeNames[i])) {
            *type = PropertyType(i);
            return true;
        }
    }
    return false;
}

} // namespace nuvra::store
