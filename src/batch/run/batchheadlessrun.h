/*
 * BatchHeadlessRun: a batch run without a window, for the command line,
 * tests and benchmarks. It starts the same run the Batch Wizard window
 * starts, collects its progress lines, and does the run's UI-thread work
 * (copying results back, the documents to open) on the thread that waits
 * for the run, so the run's threads never touch what belongs to that
 * thread. The report is not opened; the documents to open are recorded.
 */
#pragma once

#include "batch/jobs/batchjobheadlessoutput.h"
#include "batch/run/batchrun.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class BatchHeadlessRun : public BatchRunContext {
public:
    BatchHeadlessRun();
    // Stops a run in progress and waits for it.
    ~BatchHeadlessRun() override;

    // Starts a run (BatchRun::start) without waiting; false when it could
    // not start.
    bool start(uint32_t mode = 0, std::vector<BatchDocumentSnapshot> documents = {});
    // Does the run's UI-thread work until the run has ended or ms passed;
    // true when it ended. Call it on the thread that started the run.
    bool serveUntilEnd(int ms);
    // Starts a run and serves it to its end.
    bool run(uint32_t mode = 0, std::vector<BatchDocumentSnapshot> documents = {});

    BatchRun &control() { return m_run; }
    // The lines shown so far (a newer "% complete" line replaces the one
    // before), and each as it comes (any thread; set before start).
    QStringList lines();
    std::function<void(const QString &line, uint32_t flags)> onLine;
    // What the run asked for.
    QStringList openedInEditor;
    QStringList reportsOpened;
    QStringList exceptions;
    int linkCheckerStarts = 0;
    // Whether the outcome holds each document's messages and bad links
    // (set before start).
    bool collectResults = false;
    // Each document whose results are final as its turn ends (the engine
    // work thread; set before start, with collectResults).
    std::function<void(const BatchDocumentResult &document)> onDocument;
    // Asked (on the job thread) when another run holds the lock of the
    // report: true waits for that run to let it go. None (the default):
    // the run ends as not run as asked. Set before start.
    std::function<bool(const QString &reportFile, const QString &lockFile)> onReportInUse;
    // What the run came to; none before its end.
    std::optional<BatchRunOutcome> outcome();

    // BatchRunContext.
    void synchronize(const std::function<void()> &work) override;
    void openInEditor(const std::vector<QString> &documents) override;
    void showThreadException(const QString &title, const QString &text) override;
    void startLinkCheckJob() override;
    void openReport(const StrStoreW &file) override;
    void runEnded() override;
    bool collectsDocumentResults() const override { return collectResults; }
    void runOutcome(const BatchRunOutcome &outcome) override;
    void documentDone(const BatchDocumentResult &document) override;
    bool waitForReport(const QString &reportFile, const QString &lockFile) override
    {
        return onReportInUse && onReportInUse(reportFile, lockFile);
    }

private:
    struct Task {
        const std::function<void()> *work = nullptr;
        bool done = false;
    };

    std::mutex m_lock;
    std::condition_variable m_signal;
    std::deque<Task *> m_tasks;
    std::thread::id m_server;
    QStringList m_lines;
    std::optional<BatchRunOutcome> m_outcome;
    BatchJobHeadlessOutput m_output;
    BatchRun m_run;
};
