/*
 * The engine's small message windows for PYXDisplayMessage: quick help on
 * the message options (34000), the About box (34001) and the question asked
 * before a tool runs on a document that is not markup (34003).
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>

namespace qx::engine {

/// Shows message what modal to owner. 34000: 0 when closed. 34001: 1 when
/// the user asked for the update check (offered when arg bit 1 is set), else
/// 0. 34003: 1 to go on, 0 not. kUnknownId for another what; kFail when no
/// window can be shown (34003 then never answers "go on").
int32_t displayEngineMessage(intptr_t owner, int32_t what, int32_t arg);

} // namespace qx::engine
