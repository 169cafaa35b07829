// Tests of what a process keeps once its allocator gives freed memory back at
// once, as a run that downloads its documents sets it
// (qx::platform::giveFreedMemoryBackAtOnce): the test runs again in a child
// with the batch allocator preloaded.
#pragma once

#include <QString>

namespace qxtest {

// Whether this build preloads an allocator for batch runs and it is installed.
bool batchAllocatorAvailable();
// Runs the test (its full name; a DISABLED_ test runs too) in a child with
// the batch allocator preloaded; the child's exit code as runTestInChild.
int runTestUnderBatchAllocator(const QString &test, QString *output);
// Kibibytes of this process's memory in RAM.
long residentKiB();

} // namespace qxtest
