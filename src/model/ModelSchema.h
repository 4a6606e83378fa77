#pragma once

#include "store/Schema.h"

namespace nuvra::model {

// Every class of the model, in one list: entities, users, statuses, lists and saved searches,
// columns, drafts, direct messages and the unsent ones, accounts with their rows, the stored timelines and bookmarks.
// The store's configuration lists them, with the classes of the layers above.
QList<store::ClassRef> modelClasses();

} // namespace nuvra::model
