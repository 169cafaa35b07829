/*
 * The room of freed jobs' texts, kept for the next job's text. A page's text
 * grown in fresh memory costs the system a page fault for every few
 * kilobytes, more than handing its lines in; the editor frees one job and
 * makes the next for every check. None is kept when the process's allocator
 * gives freed memory back at once (platform/freedmemory.h).
 */
#pragma once

#include "engine/engineprivate.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qx::engine {

class SpareTextBuffers {
public:
    static SpareTextBuffers &instance();

    /// An empty text, with a spare buffer's room when one is kept.
    std::shared_ptr<std::u16string> take();
    /// Keeps the room of text when nothing else holds it and it is neither
    /// too small nor too large to keep; text is null afterwards.
    void give(std::shared_ptr<std::u16string> &text);

private:
    SpareTextBuffers() = default;
    std::mutex m_mutex;
    std::vector<std::u16string> m_spare;
};

} // namespace qx::engine
