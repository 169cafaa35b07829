/*
 * The engine's log file (configuration flag 1006 bit 8, path in 7008): one
 * line per run and per configuration problem, so failures the editor shows
 * only as a code can be looked up. Written only while logging is on.
 */
#pragma once

#include "engine/engineprivate.h"

#include <QString>

#include <string>

namespace qx::engine {

/// Appends a time-stamped line to the log at path (created with mode 0600).
/// Failures to write are ignored: the log must never fail a run.
void appendToEngineLog(const std::u16string &path, const QString &line);

} // namespace qx::engine
