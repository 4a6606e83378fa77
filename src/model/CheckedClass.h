#pragma once

#include "store/Schema.h"

namespace nuvra::model {

// Declares one class and checks, in debug builds, that its properties stand at the indices the
// typed accessors use (the names are given in index order).
store::ClassRef declareCheckedClass(store::ObjectSchema schema, std::initializer_list<const char*> namesInOrder);

} // namespace nuvra::model
