#include "platform/HugePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace nuvra::platform {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// About what the start-up allocates. Every 2 MB page touched is resident whole, and the heap gives
// back what is freed at its top only beyond twice this: a reserve of 64 MB started no faster and
// kept the main window 35 MB larger.
constexpr std::size_t kHeapReserve = std::size_t(16) << 20;
constexpr int kLargestHeapBlock = 32 << 20;

} // namespace

bool useHugePagesForHeap() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false; // the sanitizers' allocators own the heap
#else
    // glibc grows the heap by what a block needs plus the top pad: one growth now reserves the
    // whole range, which can then be marked at once (a later growth is a new range, unmarked).
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TOP_PAD, int(kHeapReserve));
    mallopt(M_TRIM_THRESHOLD, int(2 * kHeapReserve));
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Written through a volatile pointer: an allocation freed unused may be left out by the compiler.
    char* volatile growth = static_cast<char*>(std::malloc(kHugePage));
    if (!growth)
        return false;
    growth[0] = 1;
    std::free(growth);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t from = (before + kHugePage - 1) & ~(kHugePage - 1);
    if (after <= from + kHugePage)
        return false;
    return madvise(reinterpret_cast<void*>(from), after - from, MADV_HUGEPAGE) == 0;
#endif
}

} // namespace nuvra::platform
