/*
 * Runs secret operations on one replaceable backend in two ways. The asynchronous calls hand the
 * backend a completion that posts the result to the caller's queue; the "Now" calls start the same
 * backend operation and block in waitFor until it answers or the limit passes. Both get the
 * backend through backend(), which makes the Secret Service one if none is set, with mutex_
 * guarding the pointer.
 */
#include "platform/Keychain.h"

#include "platform/LogCategories.h"
#include "platform/MemoryKeychainBackend.h"
#include "platform/SecretServiceKeychainBackend.h"

#include <algorithm>
#include <condition_variable>
#include <optional>

namespace nuvra::platform {

Keychain::Keychain(std::shared_ptr<KeychainBackend> backend) : backend_(std::move(backend)) {}

std::shared_ptr<KeychainBackend> Keychain::makeBackend(BackendKind kind) {
    if (kind == BackendKind::Memory)
        return std::make_shared<MemoryKeychainBackend>();
    return std::make_shared<SecretServiceKeychainBackend>();
}

Keychain& Keychain::shared() {
    // No backend until first use: a test's backend is set before the Secret Service is reached.
    static Keychain keychain(nullptr);
    return keychain;
}

void Keychain::setBackend(std::shared_ptr<KeychainBackend> backend) {
    std::lock_guard lock(mutex_);
    backend_ = std::move(backend);
}

// Returns a shared pointer and not a reference, so the lock is released before the operation runs,
// and a setBackend meanwhile cannot destroy the backend under its caller.
std::shared_ptr<KeychainBackend> Keychain::backend() const {
    std::lock_guard lock(mutex_);
    if (!backend_)
        backend_ = makeBackend(BackendKind::SecretService);
    return backend_;
}

namespace {
// The queue and callback are held by value, since the backend may complete on another thread after
// the caller has returned.
KeychainBackend::Done deliverOn(const DispatchQueue& queue, Keychain::Done done) {
    return [queue, done = std::move(done)](KeychainResult result) {
        queue.async([done, result = std::move(result)] { done(result); });
    };
}
} // namespace

void Keychain::read(const KeychainKey& key, const DispatchQueue& queue, Done done) const {
    backend()->read(key, deliverOn(queue, std::move(done)));
}

void Keychain::write(const KeychainKey& key, const QByteArray& secret, const DispatchQueue& queue, Done done) const {
    backend()->write(key, secret, deliverOn(queue, std::move(done)));
}

void Keychain::remove(const KeychainKey& key, const DispatchQueue& queue, Done done) const {
    backend()->remove(key, deliverOn(queue, std::move(done)));
}

void Keychain::prepare(const DispatchQueue& queue, Done done) const {
    backend()->prepare(deliverOn(queue, std::move(done)));
}

// Sleeps in steps of at most 50 ms, looking for an open prompt between them; a result wakes it at
// once. Each look that finds a prompt moves the deadline: with a 5 s limit and a prompt open for
// 20 s, it gives up about 25 s after the start.
KeychainResult Keychain::waitFor(const KeychainBackend& backend,
                                 const std::function<void(KeychainBackend::Done)>& start,
                                 std::chrono::milliseconds limit) {
    // How often an open prompt is looked at while waiting.
    constexpr std::chrono::milliseconds promptPoll{50};
    // Shared with the completion, which may arrive after we gave up waiting.
    struct Slot {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<KeychainResult> result;
    };
    auto slot = std::make_shared<Slot>();
    // Started before the lock is taken: a backend that completes inside this call locks the same
    // mutex on this thread and would deadlock otherwise.
    start([slot](KeychainResult result) {
        {
            std::lock_guard lock(slot->mutex);
            slot->result = std::move(result);
        }
        slot->ready.notify_all();
    });
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(slot->mutex);
    Clock::time_point deadline = Clock::now() + limit;
    while (!slot->result) {
        slot->ready.wait_until(lock, std::min(deadline, Clock::now() + promptPoll),
                               [&] { return slot->result.has_value(); });
        if (slot->result)
            break;
        // Looked at before the deadline, so a limit that runs out while the prompt is open is
        // renewed and does not fail the call.
        if (backend.promptOpen()) {
            deadline = Clock::now() + limit;
            continue;
        }
        if (Clock::now() >= deadline) {
            qCWarning(lcPlatform) << "keychain did not answer within" << limit.count() << "ms";
            // Giving up does not cancel the operation: a write or removal may still take effect
            // later, its result going into the slot unread.
            return KeychainResult{KeychainResult::Status::Unavailable, {}, QStringLiteral("keychain timed out")};
        }
    }
    return std::move(*slot->result);
}

KeychainResult Keychain::readNow(const KeychainKey& key, std::chrono::milliseconds limit) const {
    // Held for the whole wait, because waitFor keeps only a reference to the backend.
    auto b = backend();
    return waitFor(
        *b, [&](KeychainBackend::Done done) { b->read(key, std::move(done)); }, limit);
}

KeychainResult Keychain::writeNow(const KeychainKey& key, const QByteArray& secret,
                                  std::chrono::milliseconds limit) const {
    auto b = backend();
    return waitFor(
        *b, [&](KeychainBackend::Done done) { b->write(key, secret, std::move(done)); }, limit);
}

KeychainResult Keychain::removeNow(const KeychainKey& key, std::chrono::milliseconds limit) const {
    auto b = backend();
    return waitFor(
        *b, [&](KeychainBackend::Done done) { b->remove(key, std::move(done)); }, limit);
}

} // namespace nuvra::platform
