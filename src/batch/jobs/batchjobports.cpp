// The job's side of the report's and the link check's interfaces.
#include "batch/jobs/batchjobports.h"

#include "batch/jobs/batchwizardjobclass.h"
#include "batch/reports/batchreportport.h"
#include "batch/targets/batchwizclass2.h"
#include "documents/links/linkcheck.h"

namespace {

// Lets the report code reach the run through an abstract port: each call is passed to the job or
// reads its state, and the adapter adds only the locking, null tests and bool-to-int results
// around it. It holds a plain reference, so the job must outlive it. Record members are read and
// written under interpreterLock, the message list under its own lock.
class BatchJobReportPort : public BatchReportPort {
public:
    explicit BatchJobReportPort(BatchWizardJobClass &job) : m_job(job) {}

    void addMessage(int level, const StrStoreW &text, uint32_t flags) override { m_job.addMessage(level, text, flags); }
    bool isMessageLevelEnabled(int level) override { return m_job.isMessageLevelEnabled(level); }
    // Returns false, with out left cleared, when there is no record, it holds no array, the name
    // is missing, or the member is neither text nor a number.
    bool getMemberText(bool report, std::u16string_view name, StrStoreW &out) override
    {
        // Held until out is filled, because array and member are plain pointers into the record.
        const std::lock_guard lock(m_job.interpreterLock);
        out.clear();
        const VariableStore *record = report ? m_job.reportRecord() : m_job.jobRecord();
        const VariableStore::ArrayData *array = record ? record->getArray() : nullptr;
        const int index = array ? array->findKey(name) : -1;
        VariableStore *member = index >= 0 ? array->at(uint32_t(index)) : nullptr;
        if (!member)
            return false;
        if (member->isString()) {
            out = member->stringText();
            return true;
        }
        if (member->isInteger() || member->isFloat()) {
            out = *member->getNumberText();
            return true;
        }
        return false;
    }
    bool setReportMemberText(std::u16string_view name, const StrStoreW &text) override
    {
        const std::lock_guard lock(m_job.interpreterLock);
        // A string_view need not end in a zero, which c_str() guarantees, hence the copy.
        const std::u16string key(name);
        return m_job.setRecordMemberText(m_job.reportRecord(), text, key.c_str()) != nullptr;
    }
    bool isLinkCheckRequested() override { return m_job.isLinkCheckRequested(); }
    bool functionsLoaded() override { return m_job.functionsLoaded; }
    void targetProcessed(BatchWizTargetClass &target) override { m_job.fireTargetProcessed(&target); }
    bool hasLinkReportHook() override { return m_job.hookDefined(BatchWizardJobClass::kHookLinkReportAdding); }
    int linkReportAdding(BatchWizTargetClass &target, const EditorLinkStore_Main &link) override
    {
        return m_job.fireLinkReportAdding(&target, link.absoluteURL, link.comment(), link.linkType,
                                          link.statusText)
                   ? 1
                   : 0;
    }
    int beforeReportOpen(int open) override { return m_job.fireBeforeReportOpen(open != 0) ? 1 : 0; }
    void readImportantMessages(const std::function<void(const StringArrayStoreW &)> &read) override
    {
        // The receiver adds the error and important lines as it shows them, so waiting lines must
        // reach it before the list is read. Flushing comes before locking: a receiver on another
        // thread needs this same lock to add them.
        m_job.flushMessagesAndWait();
        const std::lock_guard lock(m_job.importantMessages.lock);
        // The callback gets the live list, so it may rely on it only until it returns.
        read(m_job.importantMessages.messages);
    }
    void waitWhilePaused() override
    {
        if (m_job.pauseRequested())
            m_job.waitWhilePaused();
    }
    void setPageProgress(int done, int total) override
    {
        // Page progress fills the range 95 to 98: with 4 pages, 1 done gives 95 + 3 / 4 = 95, 2
        // give 96 and 4 give 98. A total of 0 is skipped, as it would divide by zero.
        if (total > 0)
            m_job.requestPercentage(BatchWizardJobClass::kPercentSet, 95 + done * 3 / total, false);
    }
    void openReport(const StrStoreW &file) override
    {
        if (m_job.context)
            m_job.context->openReport(file);
    }
    void onUiThread(const std::function<void()> &work) override { m_job.onUiThread(work); }

private:
    BatchWizardJobClass &m_job;
};

class BatchJobLinkCheck : public LinkCheckJob {
public:
    explicit BatchJobLinkCheck(BatchWizardJobClass &job) : m_job(job) {}

    const Credentials *findAuthForUrl(const EditorLinkStore_Main &link) override
    {
        // Without a downloader there are no stored credentials to look up, so the link gets null.
        return m_job.downloader ? m_job.downloader->findAuthForLink(link) : nullptr;
    }
    bool fireLinkCanLinkCheck(EditorLinkStore_Main &link) override { return m_job.fireLinkCanLinkCheck(link); }
    bool mediaTypeCheckDisabled() const override
    {
        const batchwizclass2 *list = currentListOptions();
        // Without list options the media-type check stays on.
        return list && (list->optionFlags & batchwizclass2::kNoLinkMediaTypeCheck);
    }

private:
    BatchWizardJobClass &m_job;
};

} // namespace

// The port refers to the job without owning it, so the caller must drop it before the job goes.
std::unique_ptr<BatchReportPort> makeBatchJobReportPort(BatchWizardJobClass &job)
{
    return std::make_unique<BatchJobReportPort>(job);
}

std::unique_ptr<LinkCheckJob> makeBatchJobLinkCheck(BatchWizardJobClass &job)
{
    return std::make_unique<BatchJobLinkCheck>(job);
}
