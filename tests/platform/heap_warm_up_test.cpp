// The launch's warm-up of the main thread's heap, a program of its own (it sets the heap's
// thresholds for the whole process): the pages are faulted in ahead by another thread, and what the
// launch left unused is given back once it ends.
#include "platform/HeapMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace nuvra::platform;

namespace {

[[maybe_unused]] constexpr std::size_t kMiB = 1024 * 1024;

[[maybe_unused]] std::size_t residentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long long size = 0, resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%llu %llu", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE));
}

[[maybe_unused]] long pageFaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

TEST(HeapWarmUp, TheLaunchsAllocationsFindTheirPagesMappedAndTheUnusedOnesGoBackAfterIt) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the sanitizers' allocator has a heap of its own";
#else
    keepHeapTopsSmall();
    const std::size_t before = residentBytes();
    Hold warmUp = warmHeapForLaunch(16 * kMiB);
    ASSERT_TRUE(warmUp.holds());
    // A poll of the state the faulting thread reaches, which tells of no event to wait on; without Qt,
    // whose event loop would allocate on the heap being measured.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (residentBytes() < before + 15 * kMiB && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(residentBytes(), before + 15 * kMiB) << "the warm-up faulted in no pages";

    // What a launch allocates: many blocks of every size below the heap's own mappings, each page
    // written. Cold, every 4 KB page is a fault (2,048 here).
    std::vector<void*> blocks;
    blocks.reserve(1024);
    const long faultsBefore = pageFaultsOfThisThread();
    for (std::size_t allocated = 0; allocated < 8 * kMiB; allocated += 64 * 1024) {
        auto* block = static_cast<char*>(std::malloc(64 * 1024));
        for (std::size_t at = 0; at < 64 * 1024; at += 4096)
            block[at] = 1;
        blocks.push_back(block);
    }
    EXPECT_LT(pageFaultsOfThisThread() - faultsBefore, 64) << "the launch's allocations took a fault a page";

    for (void* block : blocks)
        std::free(block);
    warmUp.release();
    EXPECT_LT(residentBytes(), before + 4 * kMiB) << "the heap kept the launch's unused pages";
#endif
}

} // namespace
