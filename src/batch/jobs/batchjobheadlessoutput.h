/*
 * BatchJobHeadlessOutput: the receiver of a run without a window (the
 * command line, tests, benchmarks). It takes the job's lines the moment
 * they wait, on the thread that produced them, and treats them as the
 * wizard's progress view does: user lines get their "User: " prefix, a
 * newer percentage line replaces the one before, and error and important
 * lines go to the job's important messages. Each shown line goes to a sink.
 */
#pragma once

#include "batch/jobs/batchjoboutput.h"

#include <functional>
#include <mutex>

class BatchJobHeadlessOutput : public BatchJobOutputReceiver {
public:
    // One shown line: its text, its flags, and whether it replaces the
    // line shown before it (a newer "% complete" line).
    using LineSink = std::function<void(const StrStoreW &text, uint32_t flags, bool replacesLast)>;

    explicit BatchJobHeadlessOutput(LineSink sink = {});

    void outputWaiting(BatchJobProgressBuffer &buffer) override;
    void jobDetached(BatchJobProgressBuffer &buffer, BatchJobOutput &rest) override;

    // The requests of the hand-overs so far (the newest of each kind), and
    // the number of ordinary lines the job left out.
    BatchJobWindowRequests requests();
    uint32_t droppedLines();

private:
    void show(BatchJobProgressBuffer &buffer, const BatchJobOutput &output);
    void showLine(BatchJobImportantMessages &important, const ProgressCacheClass &line);

    std::mutex m_lock; // the job's threads hand over one at a time anyway
    LineSink m_sink;
    BatchJobOutput m_output;
    BatchJobWindowRequests m_requests;
    uint32_t m_dropped = 0;
    StrStoreW m_text;
    bool m_lastIsProgress = false;
};
