#pragma once

#include "store/Schema.h"

#include <QList>

namespace nuvra::settings {

// Every class the application stores, in one list: the model's and the mute filters'. The launch
// configures the store with it, and so do the tests that stand in for the launch.
QList<nuvra::store::ClassRef> applicationStoreClasses();

} // namespace nuvra::settings
