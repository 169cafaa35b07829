/*
 * The job's side of two interfaces of the layers it uses: what the batch
 * report asks of the run (BatchReportPort: progress lines, the _JOB record,
 * the report hooks, the important messages, pausing, opening the report)
 * and what the background link check asks of it (LinkCheckJob: the link
 * filters and hook, stored credentials, the media-type option).
 */
#pragma once

#include <memory>

class BatchReportPort;
class BatchWizardJobClass;
class LinkCheckJob;

std::unique_ptr<BatchReportPort> makeBatchJobReportPort(BatchWizardJobClass &job);
std::unique_ptr<LinkCheckJob> makeBatchJobLinkCheck(BatchWizardJobClass &job);
