/*
 * The message flags (bits of configuration word 1007) that the engine's own
 * messages carry: a message with a flag is reported only while the flag is
 * set, so a user can switch a whole family of messages off from the results
 * window. Messages not in the table carry none.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/messagesink.h"

#include <cstdint>

namespace qx::engine {

/// The flag bits of an own message; 0 for a message without flags.
uint32_t ownMessageFlags(OwnMessage which);

} // namespace qx::engine
