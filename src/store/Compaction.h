#pragma once

#include "store/StoreError.h"

#include <functional>

namespace nuvra::store {

class Realm;

// Gives the space of deleted rows back to the file system through `realm`, the calling thread's
// handle: moves the file's free pages to its end and cuts them off in short steps, each a write of
// its own under the store's writer lock that lets any writer waiting on another thread go first,
// so a write on the main thread waits for one step at most, never for the whole compaction. Then
// folds the write-ahead log into the file as far as no reader still needs it. Rows keep their
// ids. Not inside a write; meant for a worker thread. `afterStep` (tests) runs after each step,
// with no lock held.
MaybeError compactStore(Realm& realm, const std::function<void(int step)>& afterStep = {});

} // namespace nuvra::store
