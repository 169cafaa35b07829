/*
 * Tool jobs: the job's kind (5001) names a tool that rewrites the document.
 * A document handed as text comes back as the tool's output (6002/12000 on
 * the result and the job); a document named by path is rewritten in its
 * file. A tool that fails sets "tool failed" (3001 bit 2) and "no output"
 * (3000 bit 1), so its output can never replace a document.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/runsettings.h"

#include <cstdint>

namespace qx::engine {

class EngineJob;
struct JobInput;

/// Runs the tool input.kind names. A new result handle (also when the tool
/// failed: see its flags), or a negative code when a by-path job names no
/// readable file.
int32_t runToolJob(intptr_t owner, EngineJob &job, const JobInput &input, const RunSettings &settings);

} // namespace qx::engine
