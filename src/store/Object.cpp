/*
 * Gives one object handle two backings. An unmanaged object keeps scalars, links and lists in its
 * own ObjectData, while a managed one holds a realm, class index and row and reads or writes its
 * stored values through RealmPrivate. Property accessors share one path: validate the index,
 * branch on managed(), then for stored values pass checkThread before a read or requireWrite
 * before a write. Refusals come back as null objects, invalid variants or false. detached() leads
 * from either backing to an unmanaged copy.
 */
#include "store/RealmPrivate.h"

namespace nuvra::store {

// Every property gets an entry in values, non-scalars an invalid placeholder, so a property index
// can be used on values directly. With a scalar, a link and a scalar, the second scalar is
// values[2]. The link and list containers start empty and grow on first write.
std::shared_ptr<ObjectData> ObjectData::unmanaged(const ClassRef& schema) {
    auto d = std::make_shared<ObjectData>();
    d->schema = schema;
    const int n = schema->propertyCount();
    d->values.reserve(n);
    for (const Property& p : schema->properties())
        d->values.append(p.isScalar() ? p.defaultValue : QVariant());
    return d;
}

namespace {
// Reads a slot without growing the container: a slot never written yields a shared empty value, so
// property 4 of a two-entry container gives kNone. The cast to size_t turns a negative index into
// a huge one, so a single comparison rejects both ends.
template <class Slots>
const typename Slots::value_type& slotAt(const Slots& entries, int property) {
    static const typename Slots::value_type kNone;
    return size_t(property) < size_t(entries.size()) ? entries[size_t(property)] : kNone;
}
// Makes room up to the requested index: a first write to property 5 leaves six entries. The index
// must already be known to be non-negative. A later growth of the same container can move its
// entries, so don't keep the returned reference across one.
template <class Slots>
typename Slots::value_type& grownSlot(Slots& entries, int property) {
    if (size_t(property) >= size_t(entries.size()))
        entries.resize(property + 1);
    return entries[size_t(property)];
}
} // namespace

const Object& ObjectData::linkAt(int property) const {
    return slotAt(links, property);
}
const std::vector<Object>& ObjectData::listAt(int property) const {
    return slotAt(lists, property);
}
const QVariantList& ObjectData::valueListAt(int property) const {
    return slotAt(valueLists, property);
}
Object& ObjectData::linkSlot(int property) {
    return grownSlot(links, property);
}
std::vector<Object>& ObjectData::listSlot(int property) {
    return grownSlot(lists, property);
}
QVariantList& ObjectData::valueListSlot(int property) {
    return grownSlot(valueLists, property);
}

// Leaves values empty, since a managed object's data stays in the realm. The row isn't looked up
// here; isValid() does that when asked.
std::shared_ptr<ObjectData> ObjectData::managed(const RealmRef& realm, int cls, qint64 row, const ClassRef& schema) {
    auto d = std::make_shared<ObjectData>();
    d->schema = schema;
    d->realm = realm;
    d->cls = cls;
    d->row = row;
    return d;
}

namespace {
// Static, so the reference that schema() returns for a null object stays usable.
const ObjectSchema& emptySchema() {
    static const ObjectSchema kS(QString(), {});
    return kS;
}
// Also rejects a null object and the -1 that propertyIndex() gives for one, so callers can test
// everything in one call before touching the schema.
bool validProp(const std::shared_ptr<ObjectData>& d, int property) {
    return d && property >= 0 && property < d->schema->propertyCount();
}
} // namespace

Object::Object(const ClassRef& schema) : d_(schema ? ObjectData::unmanaged(schema) : nullptr) {}

Object::Object(const QString& className) {
    if (ClassRef schema = declaredClass(className))
        d_ = ObjectData::unmanaged(schema);
    else
        qCCritical(lcObjectStore).noquote() << className << "is not a declared class";
}

bool Object::isManaged() const {
    return d_ && d_->managed();
}

bool Object::isValid() const {
    if (!d_)
        return false;
    if (!d_->managed())
        return true;
    RealmPrivate* r = d_->realm->d_();
    // The thread test must come first: short-circuiting keeps the row lookup from running on a
    // foreign thread, where the answer is simply false.
    return r->onThread() && r->row(d_->cls, d_->row) != nullptr;
}

std::shared_ptr<Realm> Object::realm() const {
    return d_ ? d_->realm : nullptr;
}
QString Object::className() const {
    return d_ ? d_->schema->name() : QString();
}
const ObjectSchema& Object::schema() const {
    return d_ ? *d_->schema : emptySchema();
}
int Object::propertyIndex(QStringView name) const {
    return d_ ? d_->schema->indexOf(name) : -1;
}
qint64 Object::rowId() const {
    return d_ && d_->managed() ? d_->row : -1;
}

QVariant Object::value(int property) const {
    if (!validProp(d_, property))
        return QVariant();
    if (!d_->managed()) {
        const Property& p = d_->schema->property(property);
        if (p.type == PropertyType::Link)
            return d_->linkAt(property).isNull() ? QVariant() : QVariant::fromValue(d_->linkAt(property));
        return d_->values[property];
    }
    RealmPrivate* r = d_->realm->d_();
    if (!r->checkThread("reading a stored object"))
        return QVariant();
    // A link's stored cell is only a row number, so link() has to turn it into an Object before it
    // is handed out.
    if (d_->schema->property(property).type == PropertyType::Link) {
        const Object target = link(property);
        return target.isNull() ? QVariant() : QVariant::fromValue(target);
    }
    return r->readValue(d_->cls, d_->row, property);
}

std::optional<QString> Object::optionalString(int property) const {
    const QVariant v = value(property);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// An absent value gives nullopt while a stored 0 gives 0, a difference that toLongLong() alone
// would lose.
std::optional<qint64> Object::optionalInteger(int property) const {
    const QVariant v = value(property);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

Object Object::link(int property) const {
    if (!validProp(d_, property) || d_->schema->property(property).type != PropertyType::Link)
        return Object();
    if (!d_->managed())
        return d_->linkAt(property);
    RealmPrivate* r = d_->realm->d_();
    if (!r->checkThread("reading a stored object"))
        return Object();
    const QVariant t = r->readValue(d_->cls, d_->row, property);
    if (!t.isValid() || t.isNull())
        return Object();
    // The cell names a row but not its class, so the class comes from the property's own
    // information. A cell of 42 becomes row 42 of the target class.
    const int target = r->cls(d_->cls).props[property].target;
    return Object(ObjectData::managed(d_->realm, target, t.toLongLong(), r->cls(target).schema));
}

// Copies no elements: the returned List refers to this object's ObjectData and shares ownership of
// it, so it can outlive the handle it came from.
List Object::list(int property) const {
    if (!validProp(d_, property))
        return List();
    const PropertyType t = d_->schema->property(property).type;
    if (t != PropertyType::List && t != PropertyType::ValueList)
        return List();
    auto l = std::make_shared<ListData>();
    l->owner = d_;
    l->prop = property;
    return List(l);
}

List Object::list(QStringView name) const {
    return list(propertyIndex(name));
}

Results Object::linkingObjects(QStringView name) const {
    return linkingObjects(propertyIndex(name));
}

// Builds a query for the objects that point at this row. If property 3 of class A links to class
// B, then on a B object the query runs over A with ownerProp 3 and ownerRow set to the B row.
Results Object::linkingObjects(int property) const {
    if (!validProp(d_, property) || !d_->managed() ||
        d_->schema->property(property).type != PropertyType::LinkingObjects)
        return Results();
    RealmPrivate* r = d_->realm->d_();
    const PropInfo& pi = r->cls(d_->cls).props[property];
    auto state = std::make_shared<ResultsState>();
    state->realm = d_->realm;
    state->query.cls = pi.target;
    // The origin property may be a single link or a list, and each needs its own kind of lookup.
    state->query.source = r->cls(pi.target).props[pi.originProp].type == PropertyType::Link
                              ? Query::Source::LinkingLink
                              : Query::Source::LinkingList;
    state->query.ownerCls = d_->cls;
    state->query.ownerProp = pi.originProp;
    state->query.ownerRow = d_->row;
    return Results(state);
}

bool Object::setValue(int property, const QVariant& value) {
    if (!validProp(d_, property)) {
        qCWarning(lcObjectStore) << "setValue: no such property";
        return false;
    }
    const Property& p = d_->schema->property(property);
    if (p.type == PropertyType::Link) {
        if (!value.isValid() || value.isNull())
            return setLink(property, Object());
        // Only an invalid or null value clears a link; anything else that isn't an Object is
        // refused and the old link stays.
        if (value.canConvert<Object>())
            return setLink(property, value.value<Object>());
        return false;
    }
    if (!p.isScalar())
        return false;
    if (!d_->managed()) {
        bool ok = false;
        // Run only for its verdict: ok decides whether the value is accepted, and the value is
        // then kept as given, not in its converted form.
        toStorage(p.type, value, p.optional, &ok);
        if (!ok)
            return false;
        d_->values[property] = value;
        return true;
    }
    RealmPrivate* r = d_->realm->d_();
    if (!r->requireWrite("setValue"))
        return false;
    return r->writeValue(d_->cls, d_->row, property, value);
}

bool Object::setLink(int property, const Object& target) {
    if (!validProp(d_, property) || d_->schema->property(property).type != PropertyType::Link)
        return false;
    if (!d_->managed()) {
        // A null target skips the class comparison because it clears the link.
        if (!target.isNull() && target.className() != d_->schema->property(property).targetClass)
            return false;
        d_->linkSlot(property) = target;
        return true;
    }
    RealmPrivate* r = d_->realm->d_();
    if (!r->requireWrite("setLink"))
        return false;
    return r->writeLink(d_->cls, d_->row, property, target);
}

// Replaces the contents by emptying the list and then appending. A null elements list therefore
// means clear, and succeeds.
bool Object::setList(int property, const List& elements) {
    List target = list(property);
    if (target.isNull())
        return false;
    if (!target.removeAll())
        return false;
    if (elements.isNull())
        return true;
    if (target.holdsObjects())
        return target.append(elements.objects());
    for (const QVariant& v : elements.values())
        if (!target.append(v))
            return false;
    return true;
}

// Managed handles are equal when core, class and row match, even if they were obtained through
// different Realm instances. Unmanaged ones are equal only when they share the same ObjectData;
// matching contents are not enough.
bool Object::operator==(const Object& other) const {
    if (d_ == other.d_)
        return true;
    if (!d_ || !other.d_)
        return false;
    if (d_->managed() && other.d_->managed())
        return d_->realm->d_()->core == other.d_->realm->d_()->core && d_->cls == other.d_->cls &&
               d_->row == other.d_->row;
    return false;
}

// Copies deeply, detaching linked objects and list elements in turn. An object reached by two
// paths becomes two separate copies.
Object Object::detached() const {
    if (!d_)
        return Object();
    Object copy(d_->schema);
    const ObjectSchema& s = *d_->schema;
    for (int i = 0; i < s.propertyCount(); ++i) {
        const Property& p = s.property(i);
        switch (p.type) {
        // Left out because these are derived from other objects' links and have no stored value to
        // copy.
        case PropertyType::LinkingObjects: break;
        case PropertyType::Link: {
            const Object target = link(i);
            if (!target.isNull())
                copy.d_->linkSlot(i) = target.detached();
            break;
        }
        case PropertyType::List:
        case PropertyType::ValueList: {
            const List source = list(i);
            if (p.type == PropertyType::List) {
                std::vector<Object>& out = copy.d_->listSlot(i);
                const qsizetype n = source.count();
                out.reserve(n);
                for (qsizetype k = 0; k < n; ++k)
                    out.push_back(source.at(k).detached());
            } else {
                copy.d_->valueListSlot(i) = source.values();
            }
            break;
        }
        default: {
            // The copy starts out with the schema's defaults, so a null optional must be cleared
            // explicitly: with a default of 5, a null source would otherwise come out as 5. A null
            // in a non-optional property keeps the default.
            const QVariant v = value(i);
            if (v.isValid() && !v.isNull())
                copy.d_->values[i] = v;
            else if (p.optional)
                copy.d_->values[i] = QVariant();
        }
        }
    }
    return copy;
}

} // namespace nuvra::store
