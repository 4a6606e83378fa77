#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace nuvra::platform {

// Where a secret lives: the service (the application's item group) and the account within it.
struct KeychainKey {
    QString service;
    QString account;
};

struct KeychainResult {
    enum class Status { Ok, NotFound, Unavailable, Failed };
    Status status = Status::Failed;
    QByteArray secret; // the secret read (reads only)
    QString errorText; // for logs; never holds a secret

    bool ok() const { return status == Status::Ok; }
};

// One place secrets can be kept. Each operation completes exactly once, on any thread.
class KeychainBackend {
public:
    using Done = std::function<void(KeychainResult)>;
    virtual ~KeychainBackend() = default;
    virtual void read(const KeychainKey& key, Done done) = 0;
    virtual void write(const KeychainKey& key, const QByteArray& secret, Done done) = 0;
    virtual void remove(const KeychainKey& key, Done done) = 0;

    // Makes the keychain ready for the operations above, asking the user where the desktop needs
    // an answer first (the password of a new keyring, unlocking one). Completes once the user has
    // answered; a dismissed question fails with Unavailable. Nothing to do by default.
    virtual void prepare(Done done) { done(KeychainResult{KeychainResult::Status::Ok, {}, {}}); }
    // True while the desktop is asking the user on this backend's behalf. A wait for an operation
    // does not give up meanwhile: only the user's answer ends it. Any thread.
    virtual bool promptOpen() const { return false; }
};

} // namespace nuvra::platform
