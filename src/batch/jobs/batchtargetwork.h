/*
 * The engine work on one target of a batch run, done on the engine work
 * thread: the run's tool applied to the target. Validate, Link check and
 * Spell check feed the document to the engine, read its links (checking
 * and following them) and hand the result to the report; the other tools
 * let the engine change the target's file in place.
 */
#pragma once

#include <cstdint>

class BatchWizardJobClass;
class BatchWizTargetClass;

// Runs the job's tool on the target, adds its counts to the job's totals
// and reports the time taken; every hundred engine runs checks memory.
void ProcessJob(BatchWizardJobClass &job, BatchWizTargetClass &target);
// The engine run of a report-producing tool: 0, or -1 no job handle, -2 a
// job setting failed, -3 the engine run failed, -6 the set-up failed, -8 a
// file target without a name, -9 a URL target without a web request, -10
// one without a downloaded body, -11 a target without a job, -12 a body
// that does not match its declared character set.
int go_Validate(BatchWizTargetClass &target);
// The engine run of a file tool of kind: 0, or -1, -2, -3, -6 as above and
// -7 when the engine says the tool failed. Bit 0x1 of *unchanged (when
// given) is set when the tool changed nothing.
int runTool(BatchWizTargetClass &target, int32_t kind, uint32_t *unchanged);
// Marks the target processed once (counted in the job's processedCount).
void markProcessed(BatchWizTargetClass &target);
// Moves the counts of from into origin (a negative origin count takes the
// value, else the sum; from's becomes -1; links above 0 are added and from's
// become 0). Whether anything moved.
bool addResultsTo(BatchWizTargetClass &from, BatchWizTargetClass &origin);
