/*
 * Message flags: the bits of configuration flag word 1007. A message that
 * carries a flag bit is reported only while that bit is set; the editor offers
 * to switch the flag of a message off and shows its description.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine_ids.h"

#include <cstdint>
#include <string>

namespace qx::engine {

/// Every flag bit the engine knows; word 1007 starts with all of them set.
inline constexpr uint32_t kKnownMessageFlags = 0xFF;
/// The flags of style-sheet messages (the options' "Style Flags" page).
inline constexpr uint32_t kStyleMessageFlags = id::kMessageFlagUnknownCss | id::kMessageFlagRepeatedCss;
/// The flag of possible misspellings (the options' "Spelling" page).
inline constexpr uint32_t kSpellingMessageFlag = id::kMessageFlagSpelling;

/// Description of message flag n (a single bit); empty for an unknown bit.
std::u16string describeMessageFlag(uint32_t flag);
/// The lowest and the next set bit of a message's flags (0 when none).
uint32_t firstMessageFlag(uint32_t flags);
uint32_t secondMessageFlag(uint32_t flags);

} // namespace qx::engine
