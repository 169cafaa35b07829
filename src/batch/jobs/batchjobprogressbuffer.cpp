// The progress hand-over of a batch job: the buffer under the status lock,
// the receiver, the window requests and the important-messages list.
#include "batch/jobs/batchjobprogressbuffer.h"

#include "support/textsearch.h"

#include <chrono>
#include <thread>

namespace {

using B = BatchJobProgressBuffer;

constexpr char16_t kProgressMark[] = u"% complete";

// Both the flag and the text are needed: a kProgress line without the mark stays in the buffer
// when the next one arrives.
bool isProgressLine(const ProgressCacheClass &line)
{
    return (line.flags & B::kProgress) && line.text.findEx(kProgressMark, kFindTextNoCase) >= 0;
}

// Lines kept even when the buffer is full.
bool mustKeep(uint32_t flags)
{
    return flags & (B::kError | B::kImportant);
}

// The text is copied rather than the entry pointer moved, so the buffer and the output each keep
// their own entries for reuse.
void copyLine(ProgressCacheClass &to, const ProgressCacheClass &from)
{
    to.text.setStringAndStringLength(from.text.getString(), int(from.text.getStringLength()));
    to.level = from.level;
    to.flags = from.flags;
}

// Takes lock within waitMs: tried at once, then every few milliseconds.
// (Plain tries rather than a timed lock, which ThreadSanitizer cannot
// follow.)
bool lockWithin(std::unique_lock<std::recursive_mutex> &lock, uint32_t waitMs)
{
    // This first try happens even when waitMs is 0, which makes a wait of 0 a single attempt.
    if (lock.try_lock())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // The last sleep may run slightly past the deadline, and one more try follows it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (lock.try_lock())
            return true;
    }
    return false;
}

// The lock, or nothing when it is busy and the request may not wait.
std::unique_lock<std::recursive_mutex> lockForRequest(std::recursive_mutex &lock, bool mayWait)
{
    // The caller must test owns_lock() on the result; only the waiting form is certain to hold the
    // lock.
    if (mayWait)
        return std::unique_lock<std::recursive_mutex>(lock);
    return std::unique_lock<std::recursive_mutex>(lock, std::try_to_lock);
}

} // namespace

BatchJobOutputReceiver::~BatchJobOutputReceiver() = default;

ProgressCacheClass &BatchJobOutput::nextEntry()
{
    // A reused entry still has its old text, level and flags, so the caller must overwrite all
    // three, as copyLine does.
    if (count >= lines.inarray)
        lines.appendPointer(new ProgressCacheClass);
    return *lines.items[count++];
}

// ---- important messages ----

bool BatchJobImportantMessages::addLine(const StrStoreW &text, bool error, uint32_t waitMs)
{
    std::unique_lock<std::recursive_mutex> held(lock, std::defer_lock);
    if (!lockWithin(held, waitMs))
        return false;
    messages.addStringEx2(text.getString(), nullptr, StringArrayStoreW::kAtEnd | StringArrayStoreW::kAcceptEmpty);
    // Counted under the same lock as the list, so the two agree for whoever holds it.
    if (error)
        ++errorCount;
    return true;
}

int BatchJobImportantMessages::getCount()
{
    const std::lock_guard<std::recursive_mutex> held(lock);
    return int(messages.inarray);
}

int BatchJobImportantMessages::getErrorCount()
{
    const std::lock_guard<std::recursive_mutex> held(lock);
    return errorCount;
}

// ---- the buffer ----

BatchJobProgressBuffer::BatchJobProgressBuffer(std::recursive_mutex &statusLock,
                                               BatchJobImportantMessages &important)
    : m_lock(statusLock), m_important(important)
{
}

// The receiver gets the remaining output while the members are still intact; the status lock must
// therefore still exist here.
BatchJobProgressBuffer::~BatchJobProgressBuffer()
{
    detachReceiver();
}

void BatchJobProgressBuffer::addLocked(int level, std::u16string_view text, uint32_t flags)
{
    uint32_t count = messageCount.load(std::memory_order_relaxed);
    // A run of percentage lines keeps only the newest.
    if ((flags & kProgress) && count > 0 && isProgressLine(*messageBuffer.items[count - 1]))
        --count;
    // Tested after a percentage line has been given up: with 20000 waiting and the last one
    // replaceable, count is 19999 and the new line still fits.
    if (count >= kMaxWaitingLines && !mustKeep(flags)) {
        ++droppedMessages;
        messageCount.store(count, std::memory_order_relaxed);
        synchronize();
        return;
    }
    if (count >= messageBuffer.inarray)
        messageBuffer.appendPointer(new ProgressCacheClass);
    ProgressCacheClass &entry = *messageBuffer.items[count];
    // A default-constructed view has a null data pointer, so an empty literal stands in for it.
    entry.text.setStringAndStringLength(text.data() ? text.data() : u"", int(text.size()));
    entry.level = level;
    entry.flags = flags;
    // Stored before synchronize(), since a receiver that takes the lines inside that call reads
    // this count and would miss the new line.
    messageCount.store(count + 1, std::memory_order_relaxed);
    // With 29 lines waiting, the next makes 30 and tells the receiver. Later lines come here too,
    // but synchronize() ignores them until a take.
    if (count + 1 >= kFlushAtLines || (flags & kFlushNow))
        synchronize();
}

// With takeLock false the caller must already hold the status lock. Left-out lines alone are
// enough to tell the receiver; window requests alone are not.
void BatchJobProgressBuffer::flush(bool takeLock)
{
    std::unique_lock<std::recursive_mutex> lock(m_lock, std::defer_lock);
    if (takeLock)
        lock.lock();
    if (messageCount.load(std::memory_order_relaxed) > 0 || droppedMessages > 0)
        synchronize();
}

void BatchJobProgressBuffer::synchronize()
{
    if (!m_receiver || m_receiverTold)
        return;
    // Set before the call, because a receiver that takes the output at once resets it in
    // takeOutputLocked. Set afterwards, it would stay true with nothing waiting, and later lines
    // would not be announced.
    m_receiverTold = true;
    m_receiver->outputWaiting(*this);
}

// ---- window requests ----

void BatchJobProgressBuffer::requestPercentage(int kind, int value, bool mayWait)
{
    const auto lock = lockForRequest(m_lock, mayWait);
    if (!lock.owns_lock())
        return;
    // There is one slot, not a queue: setting 40 and then 50 before a take leaves only 50. The
    // request does not tell the receiver; it travels with the next take.
    windowRequests.percentagePending = true;
    windowRequests.percentageKind = kind;
    windowRequests.percentageValue = value;
}

void BatchJobProgressBuffer::requestEndState(int value, bool mayWait)
{
    const auto lock = lockForRequest(m_lock, mayWait);
    if (!lock.owns_lock())
        return;
    // Kept apart from the percentage, so neither request overwrites the other.
    windowRequests.endStatePending = true;
    windowRequests.endState = value;
}

void BatchJobProgressBuffer::requestLinkCheckProgress(bool mayWait)
{
    constexpr int kLinkProgressKind = 64;
    const auto lock = lockForRequest(m_lock, mayWait);
    if (!lock.owns_lock())
        return;
    windowRequests.linkProgressPending = true;
    windowRequests.linkProgress[0] = windowRequests.linkProgress[1] = windowRequests.linkProgress[2] = -1;
    windowRequests.linkProgressKind = kLinkProgressKind;
}

// ---- the hand-over ----

void BatchJobProgressBuffer::attachReceiver(BatchJobOutputReceiver *receiver)
{
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_receiver = receiver;
    // A new receiver has been told nothing yet. Lines already waiting are not announced here, but
    // by the next flush or line that calls synchronize().
    m_receiverTold = false;
}

void BatchJobProgressBuffer::detachReceiver()
{
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Makes a second detach harmless, such as the destructor's after an explicit one.
    if (!m_receiver)
        return;
    BatchJobOutput rest;
    takeOutputLocked(rest);
    BatchJobOutputReceiver *receiver = m_receiver;
    // Cleared before the callback, so a line added during jobDetached is not announced to the
    // receiver that is leaving.
    m_receiver = nullptr;
    receiver->jobDetached(*this, rest);
}

bool BatchJobProgressBuffer::takeOutput(BatchJobOutput &out, uint32_t waitMs)
{
    std::unique_lock<std::recursive_mutex> lock(m_lock, std::defer_lock);
    // On failure out keeps what it held, and the lines stay waiting for a later take.
    if (!lockWithin(lock, waitMs))
        return false;
    takeOutputLocked(out);
    return true;
}

// Empties the buffer by setting its count to 0: after 30 lines are taken, the 30 entries remain
// and the next line overwrites entry 0. Everything is copied out before it is cleared, all under
// the caller's lock, so no line falls between two takes.
void BatchJobProgressBuffer::takeOutputLocked(BatchJobOutput &out)
{
    out.reset();
    const uint32_t count = messageCount.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < count; ++i)
        copyLine(out.nextEntry(), *messageBuffer.items[i]);
    out.droppedLines = droppedMessages;
    out.requests = windowRequests;
    windowRequests.clear();
    droppedMessages = 0;
    messageCount.store(0, std::memory_order_relaxed);
    // Allows the next notice; without it the receiver would be told only once.
    m_receiverTold = false;
}

uint32_t BatchJobProgressBuffer::waitingLineCount()
{
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    return messageCount.load(std::memory_order_relaxed);
}
