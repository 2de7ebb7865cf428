// What AddressSanitizer is told of memory that a pool keeps for reuse.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TRILLOT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRILLOT_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef TRILLOT_ADDRESS_SANITIZER
#define TRILLOT_ADDRESS_SANITIZER 0
#endif

#if TRILLOT_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

/// True in a build checked by AddressSanitizer. There every pool hands out plain heap blocks,
/// or keeps what it holds poisoned, so that a use after free is still reported.
inline constexpr bool kAddressSanitizer = TRILLOT_ADDRESS_SANITIZER != 0;

/// Marks bytes a pool keeps as not to be touched; without the sanitizer it does nothing.
inline void PoisonKept(const void* bytes, std::size_t size) {
#if TRILLOT_ADDRESS_SANITIZER
  ASAN_POISON_MEMORY_REGION(bytes, size);
#else
  (void)bytes;
  (void)size;
#endif
}

/// Marks bytes a pool hands out (or frees) as usable again.
inline void UnpoisonKept(const void* bytes, std::size_t size) {
#if TRILLOT_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(bytes, size);
#else
  (void)bytes;
  (void)size;
#endif
}

}  // namespace platform
