#pragma once

#include "store/Schema.h"

#include <optional>

namespace nuvra::store {

class Realm;

// Which state of the objects of some classes a handle reads. Equal marks mean that no commit
// between them inserted, changed or deleted one of those objects; a mark of another file (or of
// the same file opened again) never equals one of this file.
struct ChangeMark {
    quint64 store = 0;
    quint64 commit = 0;
    bool operator==(const ChangeMark&) const = default;
};

// The state of the objects of these classes that `realm`'s next reads see, so that what was made
// of them can be kept until a commit changes them. Reads nothing. Empty when it cannot be told: a
// class the store does not hold, a write of this handle that changed one of them, a snapshot
// taken while another thread's commit was finishing or one older than their newest change. On the
// handle's thread.
std::optional<ChangeMark> changeMark(const Realm& realm, const QList<ClassRef>& classes);

} // namespace nuvra::store
