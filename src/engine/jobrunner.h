/*
 * PYXRunJob: takes what a job and its configuration say, runs the check (or
 * answers that a tool is not built yet), and makes the result handle. No
 * engine lock is held while the document is checked, so callbacks may call
 * back into the engine.
 */
#pragma once

#include <cstdint>

namespace qx::engine {

/// Runs job with configuration (-1: built-in defaults). A new result handle,
/// or a negative code with the job's failure text (8007) set.
int32_t runJob(int32_t configuration, int32_t job);

} // namespace qx::engine
