#include "platform/MemoryKeychainBackend.h"

namespace nuvra::platform {

QString MemoryKeychainBackend::slot(const KeychainKey& key) {
    // A separator no service name holds keeps ("a", "b:c") and ("a:b", "c") apart.
    return key.service + QChar(0) + key.account;
}

void MemoryKeychainBackend::read(const KeychainKey& key, Done done) {
    KeychainResult result;
    {
        std::lock_guard lock(mutex_);
        auto it = items_.constFind(slot(key));
        if (it == items_.constEnd()) {
            result.status = KeychainResult::Status::NotFound;
        } else {
            result.status = KeychainResult::Status::Ok;
            result.secret = *it;
        }
    }
    done(std::move(result));
}

void MemoryKeychainBackend::write(const KeychainKey& key, const QByteArray& secret, Done done) {
    {
        std::lock_guard lock(mutex_);
        items_.insert(slot(key), secret);
    }
    done(KeychainResult{KeychainResult::Status::Ok, {}, {}});
}

void MemoryKeychainBackend::remove(const KeychainKey& key, Done done) {
    bool removed = false;
    {
        std::lock_guard lock(mutex_);
        removed = items_.remove(slot(key)) > 0;
    }
    done(KeychainResult{removed ? KeychainResult::Status::Ok : KeychainResult::Status::NotFound, {}, {}});
}

} // namespace nuvra::platform
