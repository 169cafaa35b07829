/*
 * The path mappings the engine keeps in its own settings (program-wide: the
 * lookups 24006 and 24010 and the link-mapping tool have no configuration).
 * The options dialog edits them through these two functions.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/tools/pathmapping.h"

#include <vector>

namespace qx::engine {

/// The stored mappings, in order; empty when none are stored.
std::vector<tools::PathMapping> readPathMappings();
/// Stores the mappings; false when they could not be written.
bool writePathMappings(const std::vector<tools::PathMapping> &mappings);

} // namespace qx::engine
