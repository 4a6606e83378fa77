#pragma once

#include "platform/Hold.h"

#include <cstddef>

// The heap's hold on freed memory: what it gives back, and when.
namespace nuvra::platform {

// Gives the memory the heap keeps of freed blocks back to the system, in every thread's arena:
// the allocator otherwise holds it for later allocations, and the process stays as large as it
// ever was. A pass over the free blocks (a millisecond or so for a heap of 100 MB): for after work
// that freed much (a trim of the stored data, a closed screen), not for every turn. Any thread.
void returnFreedMemory();

// Has every thread's heap give back the free memory at its top beyond 1 MB as it frees, rather
// than keeping as much as the largest block freed so far. glibc's default raises that limit with
// every large block freed (a decoded picture, a reply's parse buffers) up to 64 MB, and only the
// main thread's heap is trimmed again by returnFreedMemory(): the pool threads' heaps, where the
// rows of a long screen were built, kept tens of megabytes once the screen had closed. Blocks of
// 4 MB and more get pages of their own, which go back to the system when they are freed.
// Call once, first thing in main(), before any thread starts.
void keepHeapTopsSmall();

// Readies the main thread's heap for the launch: its top grows by `bytes` at once and a thread of
// its own faults those pages in, on another core, while the launch goes on. The window's first
// frame allocates that much on the main thread, which would otherwise take a page fault for every
// new page (the zeroing of each page and the trap, a tenth of that thread's time to the first row).
// Call once at the launch, after keepHeapTopsSmall(). The warm-up lasts while its hold lives (until
// the launch window's first frame): its release puts the heap's top back to its usual pad and gives
// back what the launch did not use. Empty where there is no warm-up to end.
Hold warmHeapForLaunch(std::size_t bytes);

} // namespace nuvra::platform
