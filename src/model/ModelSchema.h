#pragma once

#include "store/Schema.h"

namespace nuvra::model {

// Declares every class of the model with the store. Call once before the store is first opened,
// so that the default configuration holds them all. Safe to call again.
void declareModelClasses();

// Declares one class and checks, in debug builds, that its properties stand at the indices the
// typed accessors use (the names are given in index order).
store::ClassRef declareCheckedClass(store::ObjectSchema schema, std::initializer_list<const char*> namesInOrder);

}  // namespace nuvra::model
