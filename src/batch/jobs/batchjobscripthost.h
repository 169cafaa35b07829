/*
 * BatchJobScriptHost: what the job's interpreter asks of a batch run:
 * progress lines go to the job, the current target is the one the running
 * hook was called for, engine answers come from the loaded engine, and a
 * stop request of the run ends a running script (so a user function that
 * never returns cannot hold the run). Called with the job's
 * interpreterLock held.
 */
#pragma once

#include "script/scripthost.h"

class BatchWizardJobClass;

class BatchJobScriptHost : public ScriptHost {
public:
    explicit BatchJobScriptHost(BatchWizardJobClass &job) : m_job(job) {}

    bool isMessageLevelEnabled(int level) override;
    void addMessage(int level, const StrStoreW &text, uint32_t flags) override;
    bool hasCurrentTarget() override;
    void getCurrentTargetName(StrStoreW &out) override;
    void getCurrentTargetWithRedirect(StrStoreW &out) override;
    int32_t getResultInteger(int32_t id) override;
    bool getJobString(int32_t id, StrStoreW &out) override;
    uint32_t getEngineFlags(int32_t configurationHandle, int32_t id) override;
    int32_t getEngineAnswer(int32_t id, const StrStoreW &text) override;
    void clearCookies() override;
    bool isStopRequested() override;

private:
    BatchWizardJobClass &m_job;
};
