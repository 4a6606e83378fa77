/*
 * Lends parse buffers to threads and frees the idle ones after a quiet spell. take and giveBack
 * move whole sets out of and into one list under a mutex. A return that finds no releaser running
 * starts a detached thread, which empties the list once returns have stopped.
 */
#include "api/JSONParseBuffers.h"

#include <thread>

namespace nuvra::api {

ParseBufferShelf& ParseBufferShelf::shared() {
    // Never destroyed: the releasing thread may still be waiting on it while the process ends.
    static auto* const kShelf = new ParseBufferShelf;
    return *kShelf;
}

std::unique_ptr<ParseBuffers> ParseBufferShelf::take() {
    {
        const std::lock_guard lock(mutex_);
        if (!kept_.empty()) {
            auto buffers = std::move(kept_.back());
            kept_.pop_back();
            return buffers;
        }
    }
    return std::make_unique<ParseBuffers>();
}

void ParseBufferShelf::giveBack(std::unique_ptr<ParseBuffers> buffers) {
    if (buffers->parser.capacity() > kLargestKeptText)
        return;
    std::unique_lock lock(mutex_);
    // Stamped before the test for a full shelf, so a set that is dropped still postpones the
    // release.
    lastReturn_ = std::chrono::steady_clock::now();
    if (kept_.size() >= kMostKept)
        return;
    kept_.push_back(std::move(buffers));
    if (releaserRunning_)
        return;
    releaserRunning_ = true;
    lock.unlock();
    std::thread([this] { releaseWhenQuiet(); }).detach();
}

std::size_t ParseBufferShelf::keptSets() {
    const std::lock_guard lock(mutex_);
    return kept_.size();
}

void ParseBufferShelf::releaseWhenQuiet() {
    for (;;) {
        std::unique_lock lock(mutex_);
        // With returns at 0 s and 1.5 s, the thread wakes at 2 s, finds the limit moved to 3.5 s
        // and sleeps again.
        const auto quietFrom = lastReturn_ + kQuietWhile;
        if (std::chrono::steady_clock::now() < quietFrom) {
            lock.unlock();
            std::this_thread::sleep_until(quietFrom);
            continue;
        }
        // Moved out under the lock but destroyed after the unlock, so freeing the buffers holds up
        // no other thread.
        auto released = std::move(kept_);
        kept_.clear();
        releaserRunning_ = false;
        lock.unlock();
        return;
    }
}

} // namespace nuvra::api
