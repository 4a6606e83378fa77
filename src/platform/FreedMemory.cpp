/*
 * Trims glibc's heap; with another C library or address or thread sanitizer, does nothing.
 */
#include "platform/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace nuvra::platform {

void returnFreedMemory() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    malloc_trim(0);
#endif
}

} // namespace nuvra::platform
