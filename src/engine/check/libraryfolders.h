/*
 * Where the engine finds the modules it loads beside itself: the folders of
 * the binary that holds its code, as named and with links resolved. They are
 * taken as the binary is loaded. It is never unloaded, and the file it was
 * loaded from may be a link that goes away while it stays (an update, a
 * test's folder): found later, the real file would be lost with the link.
 */
#pragma once

#include "engine/engineprivate.h"

#include <string>
#include <vector>

namespace qx::engine {

// Each ends with '/'; empty when the binary's file is not known.
const std::vector<std::string> &engineLibraryFolders();

} // namespace qx::engine
