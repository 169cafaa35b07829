/*
 * The report section of one batch target: its heading, the table of the
 * engine's messages (with an extract of the source around each), and the
 * table of its links, which also feeds the master link report. The message
 * table is written on the engine work thread right after the engine ran on
 * the target; the link table while the report is compiled.
 */
#pragma once

#include "batch/reports/batchreportclass.h"

#include <cstdint>
#include <string_view>

class EditorLinkStore_Main;

// Reads the target's engine results (counts, title and description, the
// messages) and writes its message table; frees its engine handles and its
// web request. Raises "bad valresults or jobhandle" for a negative handle;
// any exception marks the target failed, is reported and raised again.
void processValResults(BatchReportClass &report, BatchWizTargetClass &target);
// Starts the target's section with its heading once and gives it its page.
// Returns 0.
int report_Prepare(BatchReportClass &report, BatchWizTargetClass &target);
// Adds the target's link table to its section when the run checks links
// and the target has bad links or every link report is wanted.
void ProcessLinkReport(BatchReportClass &report, BatchWizTargetClass &target);
// The link table (and the master link report lines of the target).
void writeLinkTable(BatchReportClass &report, BatchWizTargetClass &target);
// The target's bad and warning links as master link report lines.
void collectMasterLinkReportData(BatchReportClass &report, BatchWizTargetClass &target);
// Whether the link table lists links of the status (the wizard's status
// filter in optionFlags1).
bool linkTableListsStatus(uint32_t optionFlags1, int8_t status);

// Ahead of the target's turn (on a checking thread): keeps the source lines
// its messages show in the report (resultHandle: its run's result) with
// the target, and lets the engine job of the target go of its text, so
// that the targets checked ahead hold little.
void keepSourceLines(const BatchReportClass &report, BatchWizTargetClass &target, int32_t resultHandle);

// The extract of a source line around a message: c the 1-based character
// position, m the marked length, w the spread (characters before and
// after); escaped and cleaned of characters XML does not allow. Appended
// to out.
void appendSourceExtract(StrStoreW &out, std::u16string_view line, int c, int m, int w);
