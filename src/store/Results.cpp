/*
 * Reads query results held in a shared state and derives new ones from them. A read checks the
 * thread, has the realm's handle evaluate the state, whole for rowIds or as a prefix for at, and
 * only then takes the ids. filter, sorted and distinct change the query of a new state, so the
 * result they start from stays as it was and nothing is evaluated until the new one is read.
 */
#include "store/Predicate.h"
#include "store/RealmPrivate.h"

namespace nuvra::store {

namespace {

const RowIds& emptyIds() {
    static const RowIds kE;
    return kE;
}

RealmPrivate* handleOf(const std::shared_ptr<ResultsState>& s) {
    return s && s->realm ? s->realm->d_() : nullptr;
}

// Ids and version stay behind, so the copy starts unevaluated; an error comes along, so a chain of
// derivations keeps it.
std::shared_ptr<ResultsState> derive(const std::shared_ptr<ResultsState>& s) {
    auto copy = std::make_shared<ResultsState>();
    copy->realm = s->realm;
    copy->query = s->query;
    copy->error = s->error;
    return copy;
}

} // namespace

const RowIds& Results::rowIds() const {
    RealmPrivate* r = handleOf(s_);
    if (!r || !r->checkThread("reading a result"))
        return emptyIds();
    r->ensureEvaluated(*s_);
    return s_->ids;
}

// Asks for as many rows as were held, but at least one: 40 ids lead to a prefix of 40, none to a
// prefix of 1.
const RowIds& Results::rowIdsRead() const {
    RealmPrivate* r = handleOf(s_);
    if (!r || !r->checkThread("reading a result"))
        return emptyIds();
    // Read again as far as before when the handle moved on since.
    if (s_->version != r->version)
        r->ensurePrefix(*s_, std::max<qsizetype>(1, qsizetype(s_->ids.size())));
    return s_->ids;
}

qsizetype Results::count() const {
    return qsizetype(rowIds().size());
}

Object Results::at(qsizetype index) const {
    RealmPrivate* r = handleOf(s_);
    if (!r || index < 0 || !r->checkThread("reading a result"))
        return Object();
    // Row 0 needs a prefix of one row, hence the + 1. Whether the index is past the end is known
    // only after this.
    r->ensurePrefix(*s_, index + 1);
    const RowIds& ids = s_->ids;
    if (index >= qsizetype(ids.size()))
        return Object();
    const int cls = s_->query.cls;
    return Object(ObjectData::managed(s_->realm, cls, ids[index], r->cls(cls).schema));
}

Object Results::first() const {
    return at(0);
}
// An empty result leads to at(-1), which gives a null object.
Object Results::last() const {
    return at(count() - 1);
}

qsizetype Results::indexOf(const Object& object) const {
    if (object.isNull() || !object.data_()->managed() || object.data_()->cls != (s_ ? s_->query.cls : -1))
        return -1;
    const RowIds& ids = rowIds();
    auto it = std::find(ids.begin(), ids.end(), object.data_()->row);
    return it == ids.end() ? -1 : qsizetype(it - ids.begin());
}

std::vector<Object> Results::objects() const {
    std::vector<Object> out;
    const qsizetype n = count();
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.push_back(at(i));
    return out;
}

QString Results::error() const {
    if (!s_)
        return QStringLiteral("no result");
    // Evaluated first, so that an error found by evaluation is in the state before it is returned.
    rowIds();
    return s_->error;
}

Results Results::filter(const QString& predicate, const QList<Arg>& args) const {
    if (!s_)
        return Results();
    auto copy = derive(s_);
    QString message;
    auto node = parsePredicate(predicate, args, &message);
    if (!node) {
        qCWarning(lcObjectStore).noquote() << message;
        // The first error of a chain stays; later ones are only logged.
        if (copy->error.isEmpty())
            copy->error = message;
    } else {
        copy->query.predicates.push_back(node);
    }
    return Results(copy);
}

Results Results::sorted(const QString& keyPath, bool ascending) const {
    return sorted(QList<SortDescriptor>{{keyPath, ascending}});
}

Results Results::sorted(const QList<SortDescriptor>& descriptors) const {
    if (!s_)
        return Results();
    auto copy = derive(s_);
    // Replaces an earlier sort, where filter adds to the earlier predicates.
    copy->query.sort = descriptors;
    return Results(copy);
}

Results Results::distinct(const QStringList& keyPaths) const {
    if (!s_)
        return Results();
    auto copy = derive(s_);
    copy->query.distinct = keyPaths;
    return Results(copy);
}

QVariantList Results::distinctValues(const QString& keyPath) const {
    QVariantList out;
    if (!s_)
        return out;
    const Results d = distinct({keyPath});
    const QStringList segments = keyPath.split(QLatin1Char('.'));
    for (const Object& o : d) {
        Object cur = o;
        // Each segment but the last is followed as a link: "user.id" takes one step to user, then
        // reads id there. A null link ends the walk and yields a null value.
        for (int i = 0; i + 1 < segments.size() && !cur.isNull(); ++i)
            cur = cur.link(segments[i]);
        out.append(cur.isNull() ? QVariant() : cur.value(segments.last()));
    }
    return out;
}

bool Results::setValue(const QString& property, const QVariant& value) const {
    RealmPrivate* r = handleOf(s_);
    if (!r || !r->requireWrite("setValue on a result"))
        return false;
    const int cls = s_->query.cls;
    const int prop = r->cls(cls).schema->indexOf(property);
    if (prop < 0)
        return false;
    // A copy, so the loop walks a fixed list whatever the writes do to the shared ids.
    const std::vector<qint64> ids = rowIds();
    bool ok = true;
    // The write stands left of &&, so a failed row does not stop the ones after it; an empty
    // result gives true.
    for (qint64 id : ids)
        ok = r->writeValue(cls, id, prop, value) && ok;
    return ok;
}

std::shared_ptr<Realm> Results::realm() const {
    return s_ ? s_->realm : nullptr;
}

QString Results::className() const {
    RealmPrivate* r = handleOf(s_);
    return r && s_->query.cls >= 0 ? r->cls(s_->query.cls).name : QString();
}

} // namespace nuvra::store
