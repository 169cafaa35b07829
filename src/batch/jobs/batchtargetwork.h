/*
 * The engine work on one target of a batch run, done on the engine work
 * thread: the run's tool applied to the target. Validate, Link check and
 * Spell check feed the document to the engine, read its links (checking
 * and following them) and hand the result to the report; the other tools
 * let the engine change the target's file in place.
 */
#pragma once

#include <cstdint>
#include <exception>

class BatchWizardJobClass;
class BatchWizTargetClass;

// The engine's part of validating one target: the job set up and run, and
// the links read from its result. It touches nothing of the run but the
// target's handles, input and link table (and the job's pools of link texts,
// which have their own lock), so it may run ahead of the target's turn on
// another thread (batchenginerunahead.h); the rest of the target's work takes
// it in the target's turn.
struct EngineStep {
    int result = 0;           // 0, or a go_Validate code below
    int32_t ran = -1;         // the result handle of a run
    std::exception_ptr error; // what an engine call raised
    bool errorInRun = false;  // raised by the run itself, not the set-up
    bool linksRead = false;   // the target's links were read from the result
    std::exception_ptr linkError; // what reading them raised
};

// Runs the job's tool on the target, adds its counts to the job's totals
// and reports the time taken; every hundred engine runs checks memory;
// hands the document to a starter that collects results. ahead: the
// target's engine step when it ran ahead.
void ProcessJob(BatchWizardJobClass &job, BatchWizTargetClass &target, EngineStep *ahead = nullptr);
// The engine run of a report-producing tool: 0, or -1 no job handle, -2 a
// job setting failed, -3 the engine run failed, -6 the set-up failed, -8 a
// file target without a name, -9 a URL target without a web request, -10
// one without a downloaded body, -11 a target without a job, -12 a body
// that does not match its declared character set, -13 a file larger than a
// page may be (webfetch.h's limit), never read.
int go_Validate(BatchWizTargetClass &target);
// Whether the job's tool validates through go_Validate, whose engine step
// may run ahead.
bool validatesThroughEngineStep(const BatchWizardJobClass &job);
// go_Validate's engine step, and the rest of it taking a step made before.
EngineStep runEngineStep(BatchWizTargetClass &target);
int finishValidate(BatchWizTargetClass &target, EngineStep step);
// Frees the handles of a step whose target never got its turn (a stopped
// run).
void discardEngineStep(BatchWizTargetClass &target, EngineStep &step);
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
