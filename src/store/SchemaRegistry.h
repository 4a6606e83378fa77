#pragma once

#include "store/Schema.h"

namespace nuvra::store {

// Called as the default configuration is set: from then on only the classes it lists may be
// declared.
void setConfiguredClasses(const QList<ClassRef>& classes);

} // namespace nuvra::store
