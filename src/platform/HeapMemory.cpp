#include "platform/HeapMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace nuvra::platform {

void returnFreedMemory() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    malloc_trim(0);
#endif
}

void keepHeapTopsSmall() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Setting either turns glibc's moving thresholds off for both.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {

// glibc's own pad of the main heap's top (mallopt(3)).
constexpr int kUsualTopPad = 128 * 1024;

std::atomic<bool> launchWarmUpOn{false};

} // namespace
#endif

void warmHeapForLaunch(std::size_t bytes) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (bytes == 0 || launchWarmUpOn.exchange(true))
        return;
    mallopt(M_TOP_PAD, int(bytes));
    // A block past what the top holds makes the heap grow, by the pad besides; once it is freed the
    // top keeps the pad (the trim leaves that much). Only what it grew by is faulted in.
    const auto* const before = static_cast<char*>(sbrk(0));
    void* volatile grow = std::malloc(512 * 1024);
    std::free(grow);
    auto* const end = static_cast<char*>(sbrk(0));
    const auto pageMask = ~std::uintptr_t(sysconf(_SC_PAGESIZE) - 1);
    const std::uintptr_t from =
        std::max(reinterpret_cast<std::uintptr_t>(end) - bytes, reinterpret_cast<std::uintptr_t>(before));
    auto* const begin = reinterpret_cast<char*>((from + ~pageMask) & pageMask);
    // Each page is faulted in by a write that changes nothing: a locked add of zero stores back what
    // the byte holds at that instant, whatever the main thread writes there meanwhile. Plain page
    // faults take only the mapping's own lock; faulting the range in with madvise (populating it)
    // held the whole address space's lock, and the main thread's own mappings (a library loaded, a
    // font file, a thread's stack) waited for it through the launch.
    const auto pageSize = std::size_t(sysconf(_SC_PAGESIZE));
    std::thread([begin, end, pageSize] {
        for (char* at = begin; at < end; at += pageSize)
            __atomic_fetch_add(at, char(0), __ATOMIC_RELAXED);
    }).detach();
#else
    (void)bytes;
#endif
}

void endLaunchHeapWarmUp() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (!launchWarmUpOn.exchange(false))
        return;
    mallopt(M_TOP_PAD, kUsualTopPad);
    malloc_trim(kUsualTopPad);
#endif
}

} // namespace nuvra::platform
