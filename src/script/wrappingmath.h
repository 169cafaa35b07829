// The language's integers are 32 bits and wrap around on overflow. The sums
// are taken unsigned, where wrapping is defined C++.
#pragma once

#include <cstdint>

namespace qx::script {

inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

} // namespace qx::script
