#include "platform/MemoryKeychainBackend.h"

namespace platform {

QString MemoryKeychainBackend::slot(const KeychainKey& key) {
    // A separator no service name holds keeps ("a", "b:c") and ("a:b", "c") apart.
    return key.service + QChar(0) + key.account;
}

void MemoryKeychainBackend::read(const KeychainKey& key, Done done) {
    KeychainResult result;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_items.constFind(slot(key));
        if (it == m_items.constEnd()) {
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
        std::lock_guard lock(m_mutex);
        m_items.insert(slot(key), secret);
    }
    done(KeychainResult{KeychainResult::Status::Ok, {}, {}});
}

void MemoryKeychainBackend::remove(const KeychainKey& key, Done done) {
    bool removed;
    {
        std::lock_guard lock(m_mutex);
        removed = m_items.remove(slot(key)) > 0;
    }
    done(KeychainResult{removed ? KeychainResult::Status::Ok : KeychainResult::Status::NotFound, {}, {}});
}

} // namespace platform
