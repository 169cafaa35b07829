/*
 * Forwards the downloader interface to the batch job, and followed links to the target itself. The
 * request count and a link's credentials come from the job kept at construction; the other calls
 * use the job or target they are given.
 */
#include "batch/downloads/batchhttpdownloader.h"

#include "batch/downloads/jyxauthstore.h"
#include "batch/jobs/batchwizardjobclass.h"
#include "documents/links/editorlinkstore.h"

void BatchHttpDownloader::initiateDownloads(BatchWizardJobClass &job)
{
    job.initiateHTTPDownloads();
}

void BatchHttpDownloader::waitForDownloads(BatchWizardJobClass &job)
{
    job.waitForDownloads();
}

void BatchHttpDownloader::abortAll(BatchWizardJobClass &job)
{
    // Option 2 collects the active requests however long they have run.
    job.checkHttpClients(2);
}

int BatchHttpDownloader::activeRequests() const
{
    return m_job.activeRequests;
}

void BatchHttpDownloader::addAuthForTarget(BatchWizardJobClass &job, BatchWizTargetClass &target)
{
    job.addAuthForTarget(target);
}

int BatchHttpDownloader::addFollowedLinks(BatchWizardJobClass &, BatchWizTargetClass &target)
{
    return target.addFLLinks();
}

const LinkCheckJob::Credentials *BatchHttpDownloader::findAuthForLink(const EditorLinkStore_Main &link)
{
    return m_job.findAuthForUrl(link.absoluteURL);
}
