/*
 * Feeds a job's output to a callback on the thread that hands it over. Both entry points end in
 * show(), which sends the lines one by one through showLine(), merges the window requests and then
 * reports left-out lines; outputWaiting() first takes the output from the buffer, while
 * jobDetached() is given it. One mutex guards the scratch text, the totals and the progress state,
 * and it stays held while the sink runs, so the sink must not call back into this object.
 */
#include "batch/jobs/batchjobheadlessoutput.h"

#include "batch/jobs/batchjobprogressbuffer.h"
#include "support/textsearch.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

// The line flags the view acts on (the job's kMsg* values).
constexpr uint32_t kOrdinary = 0x1;
constexpr uint32_t kError = 0x2;
constexpr uint32_t kProgress = 0x8;
constexpr uint32_t kSuppressed = 0x20;
constexpr uint32_t kNotImportant = 0x40;
constexpr uint32_t kImportant = 0x400;
constexpr uint32_t kUser = 0x800;

// How long a line waits for the important-messages lock before it is shown
// without being listed (the lock is busy while the job repeats the list).
constexpr uint32_t kImportantLockWaitMs = 250;

} // namespace

BatchJobHeadlessOutput::BatchJobHeadlessOutput(LineSink sink) : m_sink(std::move(sink)) {}

void BatchJobHeadlessOutput::outputWaiting(BatchJobProgressBuffer &buffer)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    buffer.takeOutputLocked(m_output);
    show(buffer, m_output);
}

void BatchJobHeadlessOutput::jobDetached(BatchJobProgressBuffer &buffer, BatchJobOutput &rest)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    show(buffer, rest);
}

BatchJobWindowRequests BatchJobHeadlessOutput::requests()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

uint32_t BatchJobHeadlessOutput::droppedLines()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_dropped;
}

void BatchJobHeadlessOutput::show(BatchJobProgressBuffer &buffer, const BatchJobOutput &output)
{
    for (uint32_t i = 0; i < output.count; ++i)
        showLine(buffer.importantMessages(), *output.lines.items[i]);
    m_requests.merge(output.requests);
    if (output.droppedLines == 0)
        return;
    m_dropped += output.droppedLines;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, output.droppedLines).ptr;
    m_text.setString(u"Progress lines left out while the output was busy: ");
    m_text.appendA(digits, int(end - digits));
    // The notice is now the last line shown, so the next percentage line must go below it instead
    // of replacing it.
    m_lastIsProgress = false;
    if (m_sink)
        m_sink(m_text, kOrdinary, false);
}

void BatchJobHeadlessOutput::showLine(BatchJobImportantMessages &important, const ProgressCacheClass &line)
{
    uint32_t flags = line.flags;
    if (flags & kSuppressed)
        return;
    m_text.clear();
    if (flags & kUser)
        m_text.setString(u"User: ");
    m_text.append(line.text);
    // Must be worked out before the next statement overwrites m_lastIsProgress, which still
    // describes the previous line: "20% complete" flagged kProgress replaces "10% complete" but
    // not "Done".
    const bool replaces = (flags & kProgress) && m_lastIsProgress;
    m_lastIsProgress = m_text.findEx(u"% complete", kFindTextNoCase) >= 0;
    // An error counts as important unless kNotImportant is set: 0x2 becomes 0x402 and is listed,
    // 0x42 becomes 0x442 and is not. The sink receives the widened flags.
    if (flags & kError)
        flags |= kImportant;
    if ((flags & kImportant) && !(flags & kNotImportant))
        important.addLine(m_text, flags & kError, kImportantLockWaitMs);
    if (m_sink)
        m_sink(m_text, flags, replaces);
}
