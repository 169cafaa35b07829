/*
 * Which sanitizers this translation unit is built with. GCC and Clang name
 * them apart: QX_ASAN and QX_TSAN are defined to 1 under either compiler.
 */
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define QX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QX_TSAN 1
#endif
#endif
