/*
 * Table of message flags and their descriptions.
 */
#include "engine/messageflags.h"

#include "engine_ids.h"

#include <array>
#include <string_view>

namespace qx::engine {

namespace {

struct FlagText {
    uint32_t bit;
    std::u16string_view text;
};

constexpr std::array<FlagText, 8> kFlags{{
    {id::kMessageFlagProprietary, u"Report proprietary and other non-standard markup."},
    {id::kMessageFlagObsolete, u"Report obsolete and deprecated elements and attributes."},
    {id::kMessageFlagEmpty, u"Report empty elements and paragraphs."},
    {id::kMessageFlagReferences, u"Report problems with character references and encodings."},
    {id::kMessageFlagUnknownCss, u"Report unknown CSS properties."},
    {id::kMessageFlagRepeatedCss, u"Report repeated CSS properties in one rule."},
    {id::kMessageFlagScript, u"Report script syntax problems."},
    {id::kMessageFlagSpelling, u"Report possible misspellings."},
}};

} // namespace

// The comparison is for the whole value, so a combination of several bits matches no row; split a
// message's flags with firstMessageFlag and secondMessageFlag before asking.
std::u16string describeMessageFlag(uint32_t flag)
{
    for (const FlagText &f : kFlags)
        if (f.bit == flag)
            return std::u16string(f.text);
    return {};
}

// Adding 1 to the complement negates the unsigned value, and the AND keeps just the lowest set
// bit: 0b0110 gives 0b0010. For 0 the sum wraps round to 0.
uint32_t firstMessageFlag(uint32_t flags) { return flags & (~flags + 1u); }

// Clears the lowest bit, then isolates the lowest of the rest: 0b0110 gives 0b0100, a single bit
// gives 0.
uint32_t secondMessageFlag(uint32_t flags) { return firstMessageFlag(flags & ~firstMessageFlag(flags)); }

} // namespace qx::engine
