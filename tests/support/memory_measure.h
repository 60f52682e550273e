// Whether a test process's resident size says anything about the studio's:
// not under AddressSanitizer (freed memory sits in quarantine, with its
// shadow) nor under ThreadSanitizer (every byte has a shadow of its own).
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

namespace korvel::testing {

// The resident memory of this process now, in MB; -1 when it cannot be read.
inline double ResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    long kb = 0;
    if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kb) == 1) return static_cast<double>(kb) / 1024.0;
  }
  return -1;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kMemoryIsMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kMemoryIsMeasurable = false;
#else
inline constexpr bool kMemoryIsMeasurable = true;
#endif
#else
inline constexpr bool kMemoryIsMeasurable = true;
#endif

}  // namespace korvel::testing
