/*
 * PYXRunJob: takes what a job and its configuration say, runs the check (or
 * answers that a tool is not built yet), and makes the result handle. No
 * engine lock is held while the document is checked, so callbacks may call
 * back into the engine.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/documentreader.h"
#include "engine/engineresult.h"

#include <cstdint>

namespace qx::engine {

class EngineJob;
struct JobInput;

/// Runs job with configuration (-1: built-in defaults); owner is the window
/// (0 none) the engine's dialogs are modal to. A new result handle, or a
/// negative code with the job's failure text (8007) set.
int32_t runJob(intptr_t owner, int32_t configuration, int32_t job);

/// Shared by the kinds of runs: sets the job's failure text, returns code.
int32_t failJob(EngineJob &job, int32_t code, std::u16string text);
/// A new result handle for a finished run.
int32_t addResult(ResultInput input);
/// The file a by-path job names (8000: a path or a "file:" URL of one).
QString jobFilePath(const JobInput &input);
/// Reads the file a by-path job names (8000, a path or "file:" URL); nullopt
/// with error when there is none or it cannot be read.
std::optional<DecodedDocument> readJobFile(const JobInput &input, std::u16string &error, QByteArray *rawBytes = nullptr);

} // namespace qx::engine
