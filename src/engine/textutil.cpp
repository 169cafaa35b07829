/*
 * Text helpers of the engine.
 */
#include "engine/textutil.h"

#include <charconv>

namespace qx::engine {

std::u16string numberText(int64_t n)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::u16string(buf, r.ptr);
}

} // namespace qx::engine
