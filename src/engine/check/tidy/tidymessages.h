/*
 * The stable message id and category of every libtidy report key. libtidy's
 * numeric codes may change between its versions; its keys do not, and the
 * ids here are tied to the keys (tidy_messages.inc, appended to only).
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>

namespace qx::engine {

struct TidyMessageInfo {
    int id;
    const char16_t *category;
    bool accessibility;
};

/// Info for a libtidy message code; key is the message's key, used for
/// codes the table does not know (their id is derived from the key).
TidyMessageInfo tidyMessageInfo(unsigned code, const char *key);

} // namespace qx::engine
