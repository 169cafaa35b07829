/*
 * The engine log's line for each job run: while the run's configuration has
 * logging on (flag word 1006 bit 8), PYXRunJob appends one line to the file
 * named in 7008 — the document, what ran, and how it ended (message counts
 * of a validation, "done" / "nothing changed" of a tool, or why it failed).
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>

namespace qx::engine {

/// Logs the run of job with configuration; answer is what PYXRunJob returns
/// (a result handle, or a failure code). Never fails the run.
void logJobRun(int32_t configuration, int32_t job, int32_t answer);

} // namespace qx::engine
