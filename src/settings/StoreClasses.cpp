#include "settings/StoreClasses.h"

#include "model/ModelSchema.h"
#include "settings/MuteFilters.h"

QList<nuvra::store::ClassRef> applicationStoreClasses() { return nuvra::model::modelClasses() + filterClasses(); }
