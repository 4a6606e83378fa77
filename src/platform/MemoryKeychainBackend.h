#pragma once

#include "platform/KeychainBackend.h"

#include <QHash>

#include <mutex>

namespace nuvra::platform {

// Secrets in process memory, for tests and machines without a Secret Service. Completes
// every operation before returning.
//
// With a file, the secrets it holds are there from the start and every change is written back
// to it, so processes started one after another (a bench's launches of the application) share
// one keychain, as a desktop's Secret Service would. The file keeps the secrets unprotected:
// tests and benches only. A file that cannot be read starts an empty keychain; a change that
// cannot be written fails.
class MemoryKeychainBackend final : public KeychainBackend {
public:
    explicit MemoryKeychainBackend(QString filePath = {});

    void read(const KeychainKey& key, Done done) override;
    void write(const KeychainKey& key, const QByteArray& secret, Done done) override;
    void remove(const KeychainKey& key, Done done) override;

private:
    static QString slot(const KeychainKey& key);
    // Writes `items` to the file (when there is one); false when it could not.
    bool saveLocked(const QHash<QString, QByteArray>& items) const;

    const QString filePath_;
    std::mutex mutex_;
    QHash<QString, QByteArray> items_;
};

} // namespace nuvra::platform
