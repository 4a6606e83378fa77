#pragma once

#include "platform/KeychainBackend.h"

#include <QHash>

#include <mutex>

namespace nuvra::testkeychain {

using platform::KeychainBackend;
using platform::KeychainKey;
using platform::KeychainResult;

// Secrets in memory and in a file, for tests and benches only (never built into the application):
// the secrets the file holds are there from the start and every change is written back to it, so
// processes started one after another (a bench's launches of the application) share one keychain,
// as a desktop's Secret Service would. The file keeps the secrets unprotected, in Base64. A file
// that cannot be read starts an empty keychain; a change that cannot be written fails. Completes
// every operation before returning.
class FileKeychainBackend final : public KeychainBackend {
public:
    explicit FileKeychainBackend(QString filePath);

    void read(const KeychainKey& key, Done done) override;
    void write(const KeychainKey& key, const QByteArray& secret, Done done) override;
    void remove(const KeychainKey& key, Done done) override;

private:
    static QString slot(const KeychainKey& key);
    // Writes `items` to the file; false when it could not.
    bool saveLocked(const QHash<QString, QByteArray>& items) const;

    const QString filePath_;
    std::mutex mutex_;
    QHash<QString, QByteArray> items_;
};

} // namespace nuvra::testkeychain
