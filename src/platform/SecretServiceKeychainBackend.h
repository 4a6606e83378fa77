#pragma once

#include "platform/KeychainBackend.h"

#include <functional>

namespace nuvra::platform {

// Secrets in the desktop's Secret Service (gnome-keyring, KWallet) through qtkeychain. Every
// job runs on one private thread with its own event loop (shared by all instances), so callers on any thread (the main
// one included) never need to spin an event loop, and D-Bus replies never wait on the main
// thread. Plain-file fallbacks are off: without a Secret Service, operations fail. Each job first
// gets the keyring ready (KeyringPreparation), so any question to the user comes before the job
// and is reported by promptOpen() while it is open.
class SecretServiceKeychainBackend final : public KeychainBackend {
public:
    SecretServiceKeychainBackend();
    ~SecretServiceKeychainBackend() override;

    void read(const KeychainKey& key, Done done) override;
    void write(const KeychainKey& key, const QByteArray& secret, Done done) override;
    void remove(const KeychainKey& key, Done done) override;
    void prepare(Done done) override;
    bool promptOpen() const override;

private:
    // Runs the job on the worker once the keyring is ready; a keyring that cannot be made ready
    // (the user dismissed the question) fails the job.
    static void onReadyKeyring(Done done, std::function<void(Done)> job);
};

} // namespace nuvra::platform
