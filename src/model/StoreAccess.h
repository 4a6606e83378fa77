#pragma once

#include "store/Realm.h"

#include <functional>

namespace nuvra::model {

// The calling thread's handle on the default store; null (with a line in the log, and the cause in
// `error` when given) when the store cannot be opened.
store::RealmRef openStore(store::StoreError* error = nullptr);

// Runs `block` in one write transaction of `realm`; a failure of the write is logged, naming
// `what`, and leaves the store as it was. Returns whether the write was committed.
bool writeOrLog(store::Realm& realm, const char* what, const std::function<void()>& block);

} // namespace nuvra::model
