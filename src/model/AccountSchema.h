#pragma once

namespace nuvra::model {

// Declares the account classes (Account, the per-account rows, the stored timelines, bookmarks)
// and, through declareModelClasses, every class they link to. Call before the store is first
// opened; safe to call again.
void declareAccountClasses();

}  // namespace nuvra::model
