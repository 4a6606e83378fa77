#pragma once

namespace nuvra::platform {

// Asks the kernel to back the main heap with transparent huge pages, where it grants them on
// request (`/sys/kernel/mm/transparent_hugepage/enabled` set to "madvise" or "always"). Start-up
// touches tens of megabytes of fresh heap: the window's backing store, glyph caches, laid-out
// text, store rows. Each 4 KB page is a page fault, and on a virtual machine a fault can cost
// ten microseconds; a 2 MB page takes one fault for 512 of them.
//
// The first 16 MB the heap grows by are marked. Blocks up to 32 MB come from the heap too (glibc
// otherwise maps each block of 128 KB or more on its own pages, the window's backing store among
// them), and the heap keeps up to 32 MB freed at its top instead of giving it back at once. Call
// first thing in `main`, on the main thread. Returns whether the heap was marked.
bool useHugePagesForHeap();

} // namespace nuvra::platform
