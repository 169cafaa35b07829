/*
 * BatchJobProgressBuffer: the job's side of the progress hand-over. Lines
 * from any thread are buffered under the job's status lock; at 30 waiting
 * lines, or a line to be shown at once, the receiver is told (without
 * waiting for it), and it takes everything in one hand-over. A run of
 * percentage lines keeps only the newest; when a receiver does not keep up,
 * ordinary lines beyond kMaxWaitingLines are left out and counted, error
 * and important lines never.
 *
 * The level filter and the abort notice are the job's
 * (BatchWizardJobClass::addMessage); this class has no other dependency, so
 * its thread behaviour is tested on its own.
 */
#pragma once

#include "batch/jobs/batchjoboutput.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

class BatchJobProgressBuffer {
public:
    // Line flags the buffer acts on (the job's kMsg* values).
    static constexpr uint32_t kError = 0x2;
    static constexpr uint32_t kProgress = 0x8;
    static constexpr uint32_t kFlushNow = 0x80;
    static constexpr uint32_t kImportant = 0x400;
    // Lines waiting that make the buffer hand them over.
    static constexpr uint32_t kFlushAtLines = 30;
    // Lines that may wait before ordinary ones are left out.
    static constexpr uint32_t kMaxWaitingLines = 20000;

    // statusLock guards the buffer; important is the run's list, which the
    // receiver fills. Both outlive the buffer.
    BatchJobProgressBuffer(std::recursive_mutex &statusLock, BatchJobImportantMessages &important);
    ~BatchJobProgressBuffer();
    BatchJobProgressBuffer(const BatchJobProgressBuffer &) = delete;
    BatchJobProgressBuffer &operator=(const BatchJobProgressBuffer &) = delete;

    // Adds one line; the caller holds statusLock. A waiting percentage
    // line ("% complete" with kProgress) is replaced by a new kProgress
    // line. Hands the lines over at 30 or with kFlushNow.
    void addLocked(int level, std::u16string_view text, uint32_t flags);
    // When lines wait, tells the receiver (taking statusLock when asked).
    void flush(bool takeLock);
    // Tells the receiver that lines wait; the caller holds statusLock.
    // Without a receiver the lines wait.
    void synchronize();

    // Window requests; with mayWait false a busy statusLock skips them.
    void requestPercentage(int kind, int value, bool mayWait);
    void requestEndState(int value, bool mayWait);
    void requestLinkCheckProgress(bool mayWait);

    // Sets who takes the output (null: none).
    void attachReceiver(BatchJobOutputReceiver *receiver);
    // Hands what was not taken to the receiver and forgets it.
    void detachReceiver();
    // Takes every waiting line and pending request into out (replacing
    // what it held). takeOutput waits up to waitMs for statusLock and says
    // whether it got it; takeOutputLocked is for a caller holding it.
    bool takeOutput(BatchJobOutput &out, uint32_t waitMs);
    void takeOutputLocked(BatchJobOutput &out);
    // Lines waiting now.
    uint32_t waitingLineCount();

    BatchJobImportantMessages &importantMessages() { return m_important; }
    std::recursive_mutex &statusLock() { return m_lock; }

    // The buffer (statusLock): entries 0 .. messageCount - 1 wait.
    PointerArrayManagerT<ProgressCacheClass> messageBuffer;
    std::atomic<uint32_t> messageCount{0};
    uint32_t droppedMessages = 0;
    BatchJobWindowRequests windowRequests;

private:
    std::recursive_mutex &m_lock;
    BatchJobImportantMessages &m_important;
    BatchJobOutputReceiver *m_receiver = nullptr;
    bool m_receiverTold = false; // told since the last take
};
