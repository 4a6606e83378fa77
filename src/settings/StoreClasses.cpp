/*
 * Joins the model's and the mute filters' class lists into one, model first.
 */
#include "settings/StoreClasses.h"

#include "model/ModelSchema.h"
#include "settings/MuteFilters.h"

namespace nuvra::settings {

QList<nuvra::store::ClassRef> applicationStoreClasses() {
    return nuvra::model::modelClasses() + filterClasses();
}

} // namespace nuvra::settings
