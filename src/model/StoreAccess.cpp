#include "model/StoreAccess.h"

#include "platform/LogCategories.h"

namespace nuvra::model {

store::RealmRef openStore() {
    store::StoreError error;
    store::RealmRef realm = store::Realm::openDefault(&error);
    if (!realm)
        qCCritical(lcModel).noquote() << "the store cannot be opened:" << error.message;
    return realm;
}

bool writeOrLog(store::Realm& realm, const char* what, const std::function<void()>& block) {
    if (const store::MaybeError error = realm.safeWrite([&] { block(); })) {
        qCCritical(lcModel).noquote() << "cannot write" << what << ":" << error->message;
        return false;
    }
    return true;
}

}  // namespace nuvra::model
