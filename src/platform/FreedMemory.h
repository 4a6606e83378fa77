#pragma once

namespace nuvra::platform {

// Gives the memory the heap keeps of freed blocks back to the system, in every thread's arena:
// the allocator otherwise holds it for later allocations, and the process stays as large as it
// ever was. A pass over the free blocks (a millisecond or so for a heap of 100 MB): for after work
// that freed much (a trim of the stored data, a closed screen), not for every turn. Any thread.
void returnFreedMemory();

} // namespace nuvra::platform
