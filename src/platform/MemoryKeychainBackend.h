#pragma once

#include "platform/KeychainBackend.h"

#include <QHash>

#include <mutex>

namespace nuvra::platform {

// Secrets in process memory only, gone when the process ends: for tests and benches, which put it
// in place of the shared keychain's Secret Service. Completes every operation before returning.
class MemoryKeychainBackend final : public KeychainBackend {
public:
    void read(const KeychainKey& key, Done done) override;
    void write(const KeychainKey& key, const QByteArray& secret, Done done) override;
    void remove(const KeychainKey& key, Done done) override;

private:
    static QString slot(const KeychainKey& key);

    std::mutex mutex_;
    QHash<QString, QByteArray> items_;
};

} // namespace nuvra::platform
