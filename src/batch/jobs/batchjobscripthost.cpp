/*
 * Answers a script interpreter's questions about the running job by forwarding them to the job, to
 * its current target or to the engine's entry points. The job is held by reference, so it has to
 * outlive this host. Output texts are cleared first, so a query that finds nothing leaves an empty
 * text. Without a target, a valid handle or a loaded entry point, an engine query returns a
 * neutral value instead of calling out.
 */
#include "batch/jobs/batchjobscripthost.h"

#include "batch/jobs/batchwizardjobclass.h"
#include "core/engine/engineentrypoints.h"

bool BatchJobScriptHost::isMessageLevelEnabled(int level)
{
    return m_job.isMessageLevelEnabled(level);
}

void BatchJobScriptHost::addMessage(int level, const StrStoreW &text, uint32_t flags)
{
    m_job.addMessage(level, text, flags);
}

bool BatchJobScriptHost::hasCurrentTarget()
{
    return m_job.currentTarget != nullptr;
}

void BatchJobScriptHost::getCurrentTargetName(StrStoreW &out)
{
    out.clear();
    if (m_job.currentTarget)
        m_job.currentTarget->getDisplayName(out);
}

void BatchJobScriptHost::getCurrentTargetWithRedirect(StrStoreW &out)
{
    out.clear();
    if (!m_job.currentTarget)
        return;
    const StrStoreW &text = m_job.currentTarget->getTargetWithRedirect();
    out.setStringAndStringLength(text.getString(), int(text.getStringLength()));
}

int32_t BatchJobScriptHost::getResultInteger(int32_t id)
{
    const BatchWizTargetClass *target = m_job.currentTarget;
    if (!target || target->resultHandle < 0 || !pyx.PYXGetIntegerEZ)
        return -1;
    return pyx.PYXGetIntegerEZ(target->resultHandle, id);
}

bool BatchJobScriptHost::getJobString(int32_t id, StrStoreW &out)
{
    out.clear();
    const BatchWizTargetClass *target = m_job.currentTarget;
    if (!target || target->jobHandle < 0 || !pyx.PYXGetStringW)
        return false;
    const char16_t *text = pyx.PYXGetStringW(target->jobHandle, id);
    if (!text)
        return false;
    out.setString(text);
    return true;
}

uint32_t BatchJobScriptHost::getEngineFlags(int32_t configurationHandle, int32_t id)
{
    if (configurationHandle < 0 || !pyx.PYXGetFlag)
        return 0;
    const int32_t flags = pyx.PYXGetFlag(configurationHandle, id, 0);
    // A negative return is a failure; cast as it stands, -1 would become 0xFFFFFFFF and read as
    // every flag set.
    return flags < 0 ? 0 : uint32_t(flags);
}

int32_t BatchJobScriptHost::getEngineAnswer(int32_t id, const StrStoreW &text)
{
    int32_t answer = 0;
    // A failed call also gives 0, so a caller cannot tell it from a real answer of 0.
    if (!pyx.PYXGetInteger5W || pyx.PYXGetInteger5W(id, text.getString(), &answer) < 0)
        return 0;
    return answer;
}

void BatchJobScriptHost::clearCookies()
{
    if (pyx.PYXSetCookie)
        pyx.PYXSetCookie(nullptr, u"*");
}

bool BatchJobScriptHost::isStopRequested()
{
    // Only the stop bit counts: a paused run does not end the script.
    return m_job.runControl->load() & BatchWizardJobClass::kRunStop;
}
