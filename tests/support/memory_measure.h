// Whether a test process's resident size says anything about the studio's:
// not under AddressSanitizer (freed memory sits in quarantine, with its
// shadow) nor under ThreadSanitizer (every byte has a shadow of its own).
#pragma once

namespace korvel::testing {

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
