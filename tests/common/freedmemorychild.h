// Tests of what a process keeps once its allocator gives freed memory back at
// once, as a run that downloads its documents sets it
// (qx::platform::giveFreedMemoryBackAtOnce): the test runs again in a child
// with the batch allocator preloaded.
#pragma once

#include <QString>

namespace qxtest {

// Runs the test (its full name; a DISABLED_ test runs too) in a child with
// the batch allocator preloaded and expects it to pass; skips the calling
// test when this build preloads no allocator or it is not installed.
void expectPassesUnderBatchAllocator(const QString &test);
// Kibibytes of this process's memory in RAM.
long residentKiB();

} // namespace qxtest
