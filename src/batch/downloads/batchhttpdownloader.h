/*
 * BatchHttpDownloader: the web side of a batch run. It fetches the run's
 * URL targets over HTTP(S) with the program's HTTP client on the job thread
 * (BatchWizardJobClass::initiateHTTPDownloads and its companions), keeps the
 * credentials by folder, and follows the links of validated targets. Every
 * run gets one unless a test installs another factory.
 */
#pragma once

#include "batch/jobs/batchdownloader.h"

class BatchHttpDownloader : public BatchDownloader {
public:
    explicit BatchHttpDownloader(BatchWizardJobClass &job) : m_job(job) {}

    void initiateDownloads(BatchWizardJobClass &job) override;
    void waitForDownloads(BatchWizardJobClass &job) override;
    void abortAll(BatchWizardJobClass &job) override;
    int activeRequests() const override;
    void addAuthForTarget(BatchWizardJobClass &job, BatchWizTargetClass &target) override;
    int addFollowedLinks(BatchWizardJobClass &job, BatchWizTargetClass &target) override;
    const LinkCheckJob::Credentials *findAuthForLink(const EditorLinkStore_Main &link) override;

private:
    BatchWizardJobClass &m_job;
};
