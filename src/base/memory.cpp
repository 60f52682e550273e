#include "base/memory.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvel::base {

void KeepFreedMemoryReturnable() {
#if defined(__GLIBC__)
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
  });
#endif
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace korvel::base
