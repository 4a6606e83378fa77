#include "store/RealmPrivate.h"

namespace nuvra::store {

namespace {

struct Bound {
    RealmPrivate* r = nullptr; // managed owner
    ObjectData* owner = nullptr;
    int prop = -1;
    const Property* property = nullptr;
};

Bound bound(const std::shared_ptr<ListData>& d) {
    Bound b;
    if (!d || !d->owner)
        return b;
    b.owner = d->owner.get();
    b.prop = d->prop;
    b.property = &d->owner->schema->property(d->prop);
    if (d->owner->managed())
        b.r = d->owner->realm->d_();
    return b;
}

} // namespace

List List::ofObjects(const QString& elementClass) {
    auto d = std::make_shared<ListData>();
    d->objects = true;
    d->elementClass = elementClass;
    return List(d);
}

List List::ofValues(PropertyType elementType) {
    auto d = std::make_shared<ListData>();
    d->objects = false;
    d->elementType = elementType;
    return List(d);
}

bool List::isManaged() const {
    return d_ && d_->owner && d_->owner->managed();
}

bool List::holdsObjects() const {
    if (!d_)
        return false;
    if (d_->owner)
        return d_->owner->schema->property(d_->prop).type == PropertyType::List;
    return d_->objects;
}

qsizetype List::count() const {
    if (!d_)
        return 0;
    const Bound b = bound(d_);
    if (b.r) {
        if (!b.r->checkThread("reading a stored list"))
            return 0;
        return qsizetype(b.r->listRows(b.owner->cls, b.prop, b.owner->row).first.size());
    }
    if (b.owner)
        return b.property->type == PropertyType::List ? qsizetype(b.owner->listAt(b.prop).size())
                                                      : b.owner->valueListAt(b.prop).size();
    return d_->objects ? qsizetype(d_->objs.size()) : d_->vals.size();
}

bool List::isEmpty() const {
    if (!d_)
        return true;
    const Bound b = bound(d_);
    if (b.r) // its head alone: a long list not read yet is not read for this
        return !b.r->checkThread("reading a stored list") || !b.r->listEntryAt(b.owner->cls, b.prop, b.owner->row, 0);
    return count() == 0;
}

Object List::at(qsizetype index) const {
    if (!d_ || index < 0)
        return Object();
    const Bound b = bound(d_);
    if (b.r) {
        if (!b.r->checkThread("reading a stored list") || b.property->type != PropertyType::List)
            return Object();
        const auto entry = b.r->listEntryAt(b.owner->cls, b.prop, b.owner->row, index);
        if (!entry)
            return Object();
        const qint64 target = entry->second.toLongLong();
        const int cls = b.r->cls(b.owner->cls).props[b.prop].target;
        return Object(ObjectData::managed(b.owner->realm, cls, target, b.r->cls(cls).schema));
    }
    const std::vector<Object>* objs = b.owner ? &b.owner->listAt(b.prop) : &d_->objs;
    return index < qsizetype(objs->size()) ? (*objs)[index] : Object();
}

QVariant List::valueAt(qsizetype index) const {
    if (!d_ || index < 0)
        return QVariant();
    const Bound b = bound(d_);
    if (b.r) {
        if (!b.r->checkThread("reading a stored list") || b.property->type != PropertyType::ValueList)
            return QVariant();
        const auto entry = b.r->listEntryAt(b.owner->cls, b.prop, b.owner->row, index);
        return entry ? fromStorage(b.property->elementType, entry->second) : QVariant();
    }
    const QVariantList* vals = b.owner ? &b.owner->valueListAt(b.prop) : &d_->vals;
    return index < vals->size() ? vals->at(index) : QVariant();
}

qsizetype List::indexOf(const Object& object) const {
    const qsizetype n = count();
    for (qsizetype i = 0; i < n; ++i)
        if (at(i) == object)
            return i;
    return -1;
}

std::vector<Object> List::objects() const {
    std::vector<Object> out;
    const qsizetype n = count();
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.push_back(at(i));
    return out;
}

QVariantList List::values() const {
    QVariantList out;
    const qsizetype n = count();
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(valueAt(i));
    return out;
}

bool List::append(const Object& object) {
    return insert(kListEnd, std::vector<Object>{object});
}
bool List::append(const std::vector<Object>& objects) {
    return insert(kListEnd, objects);
}
bool List::append(const QVariant& value) {
    return insert(kListEnd, value);
}
bool List::insert(qsizetype index, const Object& object) {
    return insert(index, std::vector<Object>{object});
}

bool List::insert(qsizetype index, const std::vector<Object>& objects) {
    if (!d_ || !holdsObjects())
        return false;
    for (const Object& o : objects)
        if (o.isNull())
            return false;
    const Bound b = bound(d_);
    if (b.r) {
        if (!b.r->requireWrite("inserting into a list"))
            return false;
        const int target = b.r->cls(b.owner->cls).props[b.prop].target;
        RealmPrivate::AddContext ctx;
        std::vector<QVariant> rows;
        rows.reserve(objects.size());
        for (const Object& o : objects) {
            const qint64 t = b.r->targetRowFor(o, target, ctx);
            if (t < 0)
                return false;
            rows.emplace_back(qlonglong(t));
        }
        return b.r->listInsert(b.owner->cls, b.prop, b.owner->row, index, rows);
    }
    std::vector<Object>& objs = b.owner ? b.owner->listSlot(b.prop) : d_->objs;
    const QString elementClass = b.owner ? b.property->targetClass : d_->elementClass;
    for (const Object& o : objects)
        if (!elementClass.isEmpty() && o.className() != elementClass)
            return false;
    index = qBound<qsizetype>(0, index, qsizetype(objs.size()));
    objs.insert(objs.begin() + index, objects.begin(), objects.end());
    return true;
}

bool List::insert(qsizetype index, const QVariant& value) {
    if (!d_ || holdsObjects())
        return false;
    const Bound b = bound(d_);
    const PropertyType et = b.owner ? b.property->elementType : d_->elementType;
    bool ok = false;
    const QVariant stored = toStorage(et, value, true, &ok);
    if (!ok)
        return false;
    if (b.r) {
        if (!b.r->requireWrite("inserting into a list"))
            return false;
        return b.r->listInsert(b.owner->cls, b.prop, b.owner->row, index, {stored});
    }
    QVariantList& vals = b.owner ? b.owner->valueListSlot(b.prop) : d_->vals;
    index = qBound<qsizetype>(0, index, vals.size());
    vals.insert(index, value);
    return true;
}

bool List::remove(qsizetype index) {
    if (!d_)
        return false;
    const Bound b = bound(d_);
    if (b.r) {
        if (!b.r->requireWrite("removing from a list"))
            return false;
        return b.r->listRemove(b.owner->cls, b.prop, b.owner->row, index);
    }
    if (holdsObjects()) {
        std::vector<Object>& objs = b.owner ? b.owner->listSlot(b.prop) : d_->objs;
        if (index < 0 || index >= qsizetype(objs.size()))
            return false;
        objs.erase(objs.begin() + index);
    } else {
        QVariantList& vals = b.owner ? b.owner->valueListSlot(b.prop) : d_->vals;
        if (index < 0 || index >= vals.size())
            return false;
        vals.removeAt(index);
    }
    return true;
}

bool List::removeAll() {
    if (!d_)
        return false;
    const Bound b = bound(d_);
    if (b.r) {
        if (!b.r->requireWrite("clearing a list"))
            return false;
        return b.r->listClear(b.owner->cls, b.prop, b.owner->row);
    }
    if (holdsObjects())
        (b.owner ? b.owner->listSlot(b.prop) : d_->objs).clear();
    else
        (b.owner ? b.owner->valueListSlot(b.prop) : d_->vals).clear();
    return true;
}

Results List::asResults() const {
    const Bound b = bound(d_);
    if (!b.r || b.property->type != PropertyType::List)
        return Results();
    auto state = std::make_shared<ResultsState>();
    state->realm = b.owner->realm;
    state->query.cls = b.r->cls(b.owner->cls).props[b.prop].target;
    state->query.source = Query::Source::List;
    state->query.ownerCls = b.owner->cls;
    state->query.ownerProp = b.prop;
    state->query.ownerRow = b.owner->row;
    return Results(state);
}

NotificationToken List::observe(std::function<void(const CollectionChange&)> callback) const {
    return asResults().observe(std::move(callback));
}

Results List::filter(const QString& predicate, const QList<Arg>& args) const {
    return asResults().filter(predicate, args);
}

List List::detached() const {
    if (!d_)
        return List();
    if (holdsObjects()) {
        const Bound b = bound(d_);
        List copy = ofObjects(b.owner ? b.property->targetClass : d_->elementClass);
        const qsizetype n = count();
        copy.d_->objs.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            copy.d_->objs.push_back(at(i).detached());
        return copy;
    }
    const Bound b = bound(d_);
    List copy = ofValues(b.owner ? b.property->elementType : d_->elementType);
    copy.d_->vals = values();
    return copy;
}

} // namespace nuvra::store
