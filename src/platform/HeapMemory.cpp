#include "platform/HeapMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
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
// The faulting thread's steps: each takes the address space's lock for reading, and the main
// thread's own mappings (a library loaded, a thread's stack) wait for it between steps only.
constexpr std::size_t kFaultInStep = 1024 * 1024;

std::atomic<bool> launchWarmUpOn{false};

void endLaunchHeapWarmUp() {
    if (!launchWarmUpOn.exchange(false))
        return;
    mallopt(M_TOP_PAD, kUsualTopPad);
    malloc_trim(kUsualTopPad);
}

} // namespace
#endif

Hold warmHeapForLaunch(std::size_t bytes) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (bytes == 0 || launchWarmUpOn.exchange(true))
        return {};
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
    // Faulting pages in writes nothing to them: the main thread may use them meanwhile.
    std::thread([begin, end] {
        for (char* at = begin; at < end; at += kFaultInStep)
            madvise(at, std::min<std::size_t>(kFaultInStep, std::size_t(end - at)), MADV_POPULATE_WRITE);
    }).detach();
    return Hold(&endLaunchHeapWarmUp);
#else
    (void)bytes;
    return {};
#endif
}

} // namespace nuvra::platform
