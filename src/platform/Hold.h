#pragma once

#include <functional>
#include <utility>

namespace nuvra::platform {

// Something held back for as long as this lives: a move-only handle whose release runs once, when
// release() is called or the handle goes, whichever comes first. A library that can hold work back
// (the launch's) hands one out per hold, so no path that takes a hold can forget to give it back.
// An empty handle (default-made, or moved from) releases nothing.
class [[nodiscard]] Hold {
public:
    Hold() = default;
    explicit Hold(std::function<void()> release) : release_(std::move(release)) {}
    Hold(Hold&& other) noexcept : release_(std::exchange(other.release_, {})) {}
    // Releases what this held before it takes the other's.
    Hold& operator=(Hold&& other) noexcept {
        if (this != &other) {
            release();
            release_ = std::exchange(other.release_, {});
        }
        return *this;
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { release(); }

    void release() {
        if (std::function<void()> release = std::exchange(release_, {}))
            release();
    }
    bool holds() const { return bool(release_); }

private:
    std::function<void()> release_;
};

} // namespace nuvra::platform
