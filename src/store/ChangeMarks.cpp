#include "store/ChangeMarks.h"

#include "store/RealmPrivate.h"

#include <algorithm>
#include <limits>

namespace nuvra::store {

std::optional<ChangeMark> changeMark(const Realm& realm, const QList<ClassRef>& classes) {
    const RealmPrivate* d = realm.d_();
    if (!d->checkThread("changeMark"))
        return std::nullopt;
    // With no snapshot open the next read takes the newest state, which holds every change counted
    // so far; so does a write, which holds the writer lock, besides its own changes.
    quint64 newest = std::numeric_limits<quint64>::max();
    if (!d->inWrite && d->readOpen) {
        if (d->snapshotGeneration == 0)
            return std::nullopt;
        newest = d->snapshotGeneration;
    }
    quint64 last = 0;
    for (const ClassRef& schema : classes) {
        const int cls = schema ? d->schema().indexOf(schema->name()) : -1;
        if (cls < 0 || (d->inWrite && d->log.classes.contains(cls)))
            return std::nullopt;
        const quint64 changed = d->core->lastChange[size_t(cls)].load();
        if (changed > newest)
            return std::nullopt;
        last = std::max(last, changed);
    }
    return ChangeMark{d->core->identity, last};
}

} // namespace nuvra::store
