/*
 * Table of message flags and their descriptions.
 */
#include "engine/messageflags.h"

#include <array>
#include <string_view>

namespace qx::engine {

namespace {

struct FlagText {
    uint32_t bit;
    std::u16string_view text;
};

constexpr std::array<FlagText, 8> kFlags{{
    {0x1, u"Report proprietary and other non-standard markup."},
    {0x2, u"Report obsolete and deprecated elements and attributes."},
    {0x4, u"Report empty elements and paragraphs."},
    {0x8, u"Report problems with character references and encodings."},
    {0x10, u"Report unknown CSS properties."},
    {0x20, u"Report repeated CSS properties in one rule."},
    {0x40, u"Report script syntax problems."},
    {0x80, u"Report possible misspellings."},
}};

} // namespace

std::u16string describeMessageFlag(uint32_t flag)
{
    for (const FlagText &f : kFlags)
        if (f.bit == flag)
            return std::u16string(f.text);
    return {};
}

uint32_t firstMessageFlag(uint32_t flags) { return flags & (~flags + 1u); }

uint32_t secondMessageFlag(uint32_t flags) { return firstMessageFlag(flags & ~firstMessageFlag(flags)); }

} // namespace qx::engine
