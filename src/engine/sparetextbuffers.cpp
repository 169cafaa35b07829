/*
 * Spare text buffers: a few, each of a size real pages reach, so that an
 * idle engine holds little.
 */
#include "engine/sparetextbuffers.h"

#include "platform/freedmemory.h"

namespace qx::engine {

namespace {

constexpr size_t kKeptBuffers = 2;
constexpr size_t kSmallestKept = size_t(4) << 10; // units: less is quickly grown again
constexpr size_t kLargestKept = size_t(4) << 20;

} // namespace

SpareTextBuffers &SpareTextBuffers::instance()
{
    static SpareTextBuffers buffers;
    return buffers;
}

std::shared_ptr<std::u16string> SpareTextBuffers::take()
{
    std::u16string room;
    {
        std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            room = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    return std::make_shared<std::u16string>(std::move(room));
}

void SpareTextBuffers::give(std::shared_ptr<std::u16string> &text)
{
    // A run that still reads the text holds it too: it is left to that run.
    // None is kept while the process gives freed memory back at once.
    if (!text || text.use_count() != 1 || text->capacity() < kSmallestKept || text->capacity() > kLargestKept
        || qx::platform::freedMemoryGoesBackAtOnce()) {
        text.reset();
        return;
    }
    std::u16string room = std::move(*text);
    text.reset();
    room.clear();
    std::lock_guard lock(m_mutex);
    if (m_spare.size() < kKeptBuffers)
        m_spare.push_back(std::move(room));
}

} // namespace qx::engine
