#pragma once

#include "platform/DispatchQueue.h"
#include "platform/KeychainBackend.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace nuvra::platform {

// Stores, reads and deletes secrets by service and account. Each operation comes in two forms:
// asynchronous, with the result delivered on a queue; and "Now", which waits for the result
// at most `limit` (bounded, so a stuck D-Bus call cannot freeze the main thread) and reports
// Unavailable when the limit passes. While the desktop asks the user something for the keychain
// (a new keyring's password) the limit does not run: it starts again once the question is
// answered, so a user who takes their time to type is not failed.
class Keychain {
public:
    enum class BackendKind { SecretService, Memory };
    static constexpr std::chrono::milliseconds kDefaultLimit{5000};

    explicit Keychain(std::shared_ptr<KeychainBackend> backend);

    // The application's keychain: the Secret Service, made on first use. Tests and benches put
    // another backend in its place before that (setBackend).
    static Keychain& shared();
    static std::shared_ptr<KeychainBackend> makeBackend(BackendKind kind);

    // Replaces the backend (tests of code that uses shared()).
    void setBackend(std::shared_ptr<KeychainBackend> backend);

    using Done = std::function<void(const KeychainResult&)>;
    void read(const KeychainKey& key, const DispatchQueue& queue, Done done) const;
    void write(const KeychainKey& key, const QByteArray& secret, const DispatchQueue& queue, Done done) const;
    void remove(const KeychainKey& key, const DispatchQueue& queue, Done done) const;
    // Gets the keychain ready (see KeychainBackend::prepare) without blocking the caller: call it
    // before a "Now" operation on the main thread, so the window stays responsive while the
    // desktop asks the user.
    void prepare(const DispatchQueue& queue, Done done) const;

    KeychainResult readNow(const KeychainKey& key, std::chrono::milliseconds limit = kDefaultLimit) const;
    KeychainResult writeNow(const KeychainKey& key, const QByteArray& secret,
                            std::chrono::milliseconds limit = kDefaultLimit) const;
    KeychainResult removeNow(const KeychainKey& key, std::chrono::milliseconds limit = kDefaultLimit) const;

private:
    std::shared_ptr<KeychainBackend> backend() const;
    static KeychainResult waitFor(const KeychainBackend& backend,
                                  const std::function<void(KeychainBackend::Done)>& start,
                                  std::chrono::milliseconds limit);

    mutable std::mutex mutex_;
    mutable std::shared_ptr<KeychainBackend> backend_;
};

} // namespace nuvra::platform
