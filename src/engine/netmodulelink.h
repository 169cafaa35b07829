/*
 * The editor's network module (netmodule/netmodule.h) as the engine reaches
 * it: loaded on first use, from beside the engine library first, else
 * through the system's search (which finds one already loaded). The engine
 * then loads Qt Network only when it needs cookies or asks about TLS.
 */
#pragma once

#include "engine/engineprivate.h"

#include "netmodule/netmodule.h"

namespace qx::engine {

// The module, or null when it cannot be loaded. Any thread.
qx::net::NetModule *netModule();

} // namespace qx::engine
