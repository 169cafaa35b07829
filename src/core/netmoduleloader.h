/*
 * The network module (netmodule/netmodule.h), loaded on its first use.
 */
#pragma once

#include "netmodule/netmodule.h"

namespace qx::core {

// The module; null when it cannot be loaded (the debug log then says why,
// once). Call on the thread that owns the application.
qx::net::NetModule *netModule();

} // namespace qx::core
