#pragma once

// Internal to src/store/.

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <new>
#include <vector>

namespace nuvra::store {

// Memory for the nodes of a container that holds one or two small nodes for each of thousands of
// rows: they are carved from blocks of its own, and a node given back is kept for the next one of
// its size, so a node costs a few instructions instead of an allocation of its own. The blocks
// start small (most results are short) and double up to 64 KB; larger pieces (a hash table's
// buckets) come from the ordinary heap. The blocks go with the pool. One thread at a time.
class NodePool : public std::pmr::memory_resource {
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool() override {
        for (std::byte* block : blocks_)
            ::operator delete(block);
    }

private:
    static constexpr std::size_t kGrain = alignof(std::max_align_t);
    static constexpr std::size_t kLargestNode = 256;
    static constexpr std::size_t kFirstBlockBytes = std::size_t(2) << 10;
    static constexpr std::size_t kDoublings = 5; // to 64 KB

    struct FreeNode {
        FreeNode* next;
    };

    static bool pooled(std::size_t bytes, std::size_t alignment) {
        return bytes <= kLargestNode && alignment <= kGrain;
    }
    // The free list of a node's size: its size in grains.
    static std::size_t grains(std::size_t bytes) { return (std::max<std::size_t>(bytes, 1) + kGrain - 1) / kGrain; }

    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        if (!pooled(bytes, alignment))
            return std::pmr::new_delete_resource()->allocate(bytes, alignment);
        const std::size_t size = grains(bytes);
        if (FreeNode* node = free_[size]) {
            free_[size] = node->next;
            return node;
        }
        const std::size_t rounded = size * kGrain;
        if (left_ < rounded) {
            const std::size_t blockBytes = kFirstBlockBytes << std::min(blocks_.size(), kDoublings);
            blocks_.push_back(static_cast<std::byte*>(::operator new(blockBytes)));
            next_ = blocks_.back();
            left_ = blockBytes;
        }
        void* node = next_;
        next_ += rounded;
        left_ -= rounded;
        return node;
    }

    void do_deallocate(void* pointer, std::size_t bytes, std::size_t alignment) override {
        if (!pooled(bytes, alignment)) {
            std::pmr::new_delete_resource()->deallocate(pointer, bytes, alignment);
            return;
        }
        const std::size_t size = grains(bytes);
        auto* node = static_cast<FreeNode*>(pointer);
        node->next = free_[size];
        free_[size] = node;
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::array<FreeNode*, kLargestNode / kGrain + 1> free_{};
    std::vector<std::byte*> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
};

} // namespace nuvra::store
