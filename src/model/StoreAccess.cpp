#include "model/StoreAccess.h"

#include "platform/LogCategories.h"

namespace nuvra::model {

store::RealmRef openStore(store::StoreError* error) {
    store::StoreError failure;
    store::RealmRef realm = store::Realm::openDefault(&failure);
    if (!realm) {
        qCCritical(lcModel).noquote() << "the store cannot be opened:" << failure.message;
        if (error)
            *error = failure;
    }
    return realm;
}

bool writeOrLog(store::Realm& realm, const char* what, const std::function<void()>& block) {
    if (const store::MaybeError error = realm.safeWrite([&] { block(); })) {
        qCCritical(lcModel).noquote() << "cannot write" << what << ":" << error->message;
        return false;
    }
    return true;
}

} // namespace nuvra::model
