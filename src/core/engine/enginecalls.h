/*
 * Checked engine calls: each wrapper makes one engine call and, when the
 * engine answers with a negative value, shows the standard failure box
 * (reportEngineFailure). The engine's answer is returned unchanged; the
 * wrappers never raise. They may run on any thread.
 */
#pragma once

#include <cstdint>

// Failure bits of reportEngineFailure; callers pass exactly one.
enum EngineFailureBit : uint32_t {
    kEngineFailConfigFile = 1,
    kEngineFailConfigEditor = 2,
    kEngineFailGetNewHandle = 4,
    kEngineFailSetInteger = 8,
    kEngineFailRunJob = 16,
    kEngineFailFreeHandle = 32,
    kEngineFailSetString = 64,
    kEngineFailGetFlag = 128,
    kEngineFailSetFlag = 256,
    kEngineFailSetString3 = 512,
};

// PYXFreeHandle(handle, arg); a negative handle is not passed on and gives 0.
int32_t checkedFreeHandle(int32_t handle, int32_t arg);
// As checkedFreeHandle, then sets handle to -1.
int32_t checkedFreeHandleAndReset(int32_t &handle, int32_t arg);
// PYXGetFlag: nonzero when set, negative on failure.
int32_t checkedGetFlag(int32_t handle, int32_t flagWord, uint32_t mask);
// A new job handle (the job bit 2 must be in kindBits), or -1 after a report.
int32_t checkedGetNewHandle(int32_t kindBits);
// PYXRunJob: the result handle, or a negative answer; -10 and -20 are
// returned without a report, other failures show the job's failure text.
int32_t checkedRunJob(intptr_t owner, int32_t configuration, int32_t job, int32_t arg);
// PYXSetInteger(job, 5008, code page or -1); nothing for a negative job
// (answers 0 then). Never reports.
int32_t setJobCodePage(int32_t job, int32_t codePage);
int32_t checkedSetInteger(int32_t handle, int32_t id, int32_t value);
int32_t checkedSetString(int32_t handle, int32_t id, const char16_t *text);
int32_t checkedSetString3(int32_t id, const char16_t *text);
int32_t checkedSetFlag(int32_t handle, int32_t flagWord, uint32_t mask, bool on);

// Shows the failure message of `bits` (the highest known bit wins); job is
// the failed job for kEngineFailRunJob, else -1. Nothing for unknown bits.
void reportEngineFailure(uint32_t bits, int32_t job);
