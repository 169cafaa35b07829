/*
 * BatchDownloader: the web side of a batch run, behind a small interface
 * so that the run works on files and folders without it. A run calls it on
 * its job thread for its URL targets (start the pending downloads, wait for
 * them, abort them on a stop) and on the engine work thread for the links
 * a validated target has to follow. A downloaded target is handed to the
 * engine work with BatchWizardJobClass::queueForEngine (without
 * throttling, since it completes inside an event of the job thread).
 *
 * Without a downloader a URL target gets the message kNoDownloaderText and
 * is not processed, and no link is followed.
 */
#pragma once

#include "documents/links/linkcheck.h"

#include <functional>
#include <memory>

class BatchWizardJobClass;
class BatchWizTargetClass;

class BatchDownloader {
public:
    virtual ~BatchDownloader() = default;

    // Starts the downloads of the run's URL targets not started yet
    // (kDownloadStarted clear), within the run's limits. Sets the job's
    // kJobDownloadsPending when some must wait for a later call.
    virtual void initiateDownloads(BatchWizardJobClass &job) = 0;
    // Waits (dispatching the job thread's events) until no request is in
    // progress; a stop request aborts them.
    virtual void waitForDownloads(BatchWizardJobClass &job) = 0;
    // Aborts every request in progress (a stopped run).
    virtual void abortAll(BatchWizardJobClass &job) = 0;
    // Requests in progress.
    virtual int activeRequests() const = 0;
    // The credentials of a target taken into the run (its web request
    // sends credentials).
    virtual void addAuthForTarget(BatchWizardJobClass & /*job*/, BatchWizTargetClass & /*target*/) {}
    // Follows the links of a validated target with the L flag (engine work
    // thread): -1 no links, 1 the run takes no more targets, 0 otherwise.
    virtual int addFollowedLinks(BatchWizardJobClass & /*job*/, BatchWizTargetClass & /*target*/) { return -1; }
    // The stored credentials for a link that is checked; null when none.
    virtual const LinkCheckJob::Credentials *findAuthForLink(const EditorLinkStore_Main & /*link*/) { return nullptr; }
};

// Makes the downloader of a run (job thread, at the start of the run).
using BatchDownloaderFactory = std::function<std::unique_ptr<BatchDownloader>(BatchWizardJobClass &job)>;

// The factory runs use: the HTTP downloader (batchhttpdownloader.h) unless
// a test installs another (or none) before a run starts.
BatchDownloaderFactory &batchDownloaderFactory();

// The line a URL target gets when the run has no downloader.
inline constexpr const char16_t *kNoDownloaderText = u"URL targets cannot be downloaded in this build. Not processing \"";
