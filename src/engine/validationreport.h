/*
 * The text report of a validation by path. The editor validates a dropped or
 * revalidated file by its path and frees the result at once, so the engine
 * writes the messages to a report file in the user's data folder and opens
 * it with the viewer of PYXDisplayHelpW(35001).
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checker.h"

#include <QString>

namespace qx::engine {

struct JobInput;

/// Whether a run writes a report: a by-path validation from the editor
/// (job flags 16, 2048 and 2), not a batch run, which makes its own reports.
bool wantsReport(const JobInput &input);

/// The report's text: the file, the counts and one line per message.
QString validationReportText(const JobInput &input, const CheckResult &result);

/// Writes the report (replacing the previous one of a file of that name) and
/// opens it. The report's path, empty when it could not be written.
QString writeAndOpenValidationReport(const JobInput &input, const CheckResult &result);

} // namespace qx::engine
