/*
 * The installed engine configuration reader.
 */
#include "support/engineconfigreader.h"

#include <atomic>

namespace {
// Keeps one process-wide pointer, stored with release and loaded with acquire order, so a thread
// that sees a reader sees it fully built.
std::atomic<const JyxEngineConfigReader *> installedReader{nullptr};
}

const JyxEngineConfigReader *engineConfigReader() noexcept
{
    return installedReader.load(std::memory_order_acquire);
}

void setEngineConfigReader(const JyxEngineConfigReader *reader) noexcept
{
    installedReader.store(reader, std::memory_order_release);
}
