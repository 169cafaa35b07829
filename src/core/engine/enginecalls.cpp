/*
 * Wraps single engine calls made through the pyx table so that a failure reaches the user without
 * each caller testing for it. A typical wrapper passes its pointer to call(), which yields kFail
 * for an unbound entry, and hands the answer to reported(), which shows a box when it is negative
 * and returns it either way. reportEngineFailure picks the wording from kFailureTexts and adds
 * run-time detail for a configuration file or a failed job. Those detail strings are read with
 * plain pyx calls instead of the checked wrappers, so a failed read only shortens the message.
 */
#include "core/engine/enginecalls.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/engine/enginereport.h"
#include "engine_ids.h"
#include "support/proxysettings.h"
#include "support/qtext.h"

#include <utility>

namespace id = qx::engine::id;

namespace {

// Ties one failure bit to its box wording. A text may hold %1, but reportEngineFailure fills it in
// for the configuration file row only, so a new row with a placeholder needs its own branch there.
struct FailureText {
    uint32_t bit;
    const char16_t *title;
    const char16_t *text;
};

// In bit order: with several bits the last match wins.
constexpr FailureText kFailureTexts[] = {
    {kEngineFailConfigFile, u"Quillox: Error Opening Configuration File",
     u"There was an error opening the configuration file \"%1\". The configuration could not be loaded.\n\nIf "
     u"Quillox was trying to load the default configuration file (for example, at startup) then it may have tried "
     u"to load an incorrect or missing configuration file.\n\nMake sure that the configuration file (with a full "
     u"path) is specified in the 'Config File' page of the Validator Engine Options."},
    {kEngineFailConfigEditor, u"Quillox: Error Opening Configuration Editor",
     u"The Configuration Editor could not be opened."},
    {kEngineFailGetNewHandle, u"Quillox: PYXGetNewHandle() Failed", u"PYXGetNewHandle() or GetNewHandle() failed."},
    {kEngineFailSetInteger, u"Quillox: PYXSetInteger() Failed", u"PYXSetInteger() failed."},
    {kEngineFailRunJob, u"Quillox: PYXRunJob() Failed", u"PYXRunJob() failed."},
    {kEngineFailFreeHandle, u"Quillox: PYXFreeHandle() Failed", u"PYXFreeHandle() failed."},
    {kEngineFailSetString, u"Quillox: PYXSetStringW() Failed", u"PYXSetStringW() failed."},
    {kEngineFailGetFlag, u"Quillox: PYXGetFlag() Failed", u"PYXGetFlag() failed."},
    {kEngineFailSetFlag, u"Quillox: PYXSetFlag() Failed", u"PYXSetFlag() failed."},
    {kEngineFailSetString3, u"Quillox: PYXSetString3() Failed", u"PYXSetString3() failed."},
};

constexpr const char16_t *kFailureInstruction = u"Function failure.";
constexpr const char16_t *kContactPage = u"contactus.php?s=Bug/Need+Assistance";

QString footer()
{
    const QString url = QString::fromUtf16(kMakerWebSite) + QString::fromUtf16(kContactPage);
    return QStringLiteral("Please <a href=\"") + url +
           QStringLiteral("\">contact Brembly LLC</a> if you believe that you've found a bug or need assistance.");
}


// Gives an empty string when there is no configuration handle or no bound getter; the message then
// shows empty quotes in place of the name.
QString configurationFileName()
{
    const int32_t configuration = currentEngineConfiguration();
    if (configuration < 0 || !pyx.PYXGetStringW)
        return {};
    return qx::support::toQString(pyx.PYXGetStringW(configuration, id::kCfgFilePath));
}

// The blank line is part of the result, so the caller can append it unconditionally: a job without
// a failure text adds nothing, not even trailing space.
QString runFailureDetail(int32_t job)
{
    if (job < 0 || !pyx.PYXGetStringW)
        return {};
    const QString detail = qx::support::toQString(pyx.PYXGetStringW(job, id::kJobFailureText));
    return detail.isEmpty() ? QString() : QStringLiteral("\n\n") + detail;
}

// Calls an entry point when it is bound; an unbound one counts as a failure.
template <class Fn, class... Args>
int32_t call(Fn fn, Args &&...args)
{
    return fn ? fn(std::forward<Args>(args)...) : id::kFail;
}

// Zero counts as success; only negative answers are reported. The job matters for
// kEngineFailRunJob alone, which is why the other wrappers leave it at kNoHandle.
int32_t reported(int32_t answer, uint32_t bit, int32_t job = id::kNoHandle)
{
    if (answer < 0)
        reportEngineFailure(bit, job);
    return answer;
}

} // namespace

// The loop runs through the whole table without stopping, so a later row replaces an earlier
// match: bits 17 (1 and 16) first choose the configuration file row and end with the PYXRunJob
// one. Bits without a row show no box.
void reportEngineFailure(uint32_t bits, int32_t job)
{
    const FailureText *chosen = nullptr;
    for (const FailureText &row : kFailureTexts) {
        if (bits & row.bit)
            chosen = &row;
    }
    if (!chosen)
        return;
    QString text = QString::fromUtf16(chosen->text);
    // Tests the chosen row, not the bits passed in, so that the added detail belongs to the
    // message shown when several bits are set.
    if (chosen->bit == kEngineFailConfigFile)
        text.replace(u"%1"_qs, configurationFileName());
    else if (chosen->bit == kEngineFailRunJob)
        text += runFailureDetail(job);

    EngineBox box;
    box.title = QString::fromUtf16(chosen->title);
    box.instruction = QString::fromUtf16(kFailureInstruction);
    box.content = text;
    box.footer = footer();
    box.mainFormMayShow = true;
    showEngineBox(box);
}

int32_t checkedFreeHandle(int32_t handle, int32_t arg)
{
    // Lets clean-up code free a handle that was never obtained, with neither an engine call nor a
    // box.
    if (handle < 0)
        return 0;
    return reported(call(pyx.PYXFreeHandle, handle, arg), kEngineFailFreeHandle);
}

int32_t checkedFreeHandleAndReset(int32_t &handle, int32_t arg)
{
    const int32_t answer = checkedFreeHandle(handle, arg);
    // Reset even when freeing failed, so a second call with the same variable stops at the
    // negative test instead of passing the old handle to the engine again.
    handle = id::kNoHandle;
    return answer;
}

int32_t checkedGetFlag(int32_t handle, int32_t flagWord, uint32_t mask)
{
    return reported(call(pyx.PYXGetFlag, handle, flagWord, mask), kEngineFailGetFlag);
}

int32_t checkedGetNewHandle(int32_t kindBits)
{
    // Only job handles are made here, whatever other bits come along.
    (void)kindBits;
    const int32_t answer = call(pyx.PYXGetNewHandle, id::kKindJob);
    if (answer >= 0)
        return answer;
    // Does not go through reported(), because that would return the engine's own negative code;
    // here every failure becomes kNoHandle.
    reportEngineFailure(kEngineFailGetNewHandle, id::kNoHandle);
    return id::kNoHandle;
}

int32_t checkedRunJob(intptr_t owner, int32_t configuration, int32_t job, int32_t arg)
{
    const int32_t answer = call(pyx.PYXRunJob, owner, configuration, job, arg);
    // Both answers are negative, so they have to be let through before reported() would turn them
    // into a failure box.
    if (answer == id::kRunBusy || answer == id::kRunNothingToDo)
        return answer;
    return reported(answer, kEngineFailRunJob, job);
}

int32_t setJobCodePage(int32_t job, int32_t codePage)
{
    if (job < 0)
        return 0;
    // Every negative code page is sent as -1: -5 becomes -1, while 1252 goes through unchanged.
    // The answer is returned without reported(), so a caller that cares must test it.
    return call(pyx.PYXSetInteger, job, id::kJobCodePage, codePage < 0 ? -1 : codePage);
}

int32_t checkedSetInteger(int32_t handle, int32_t integerId, int32_t value)
{
    return reported(call(pyx.PYXSetInteger, handle, integerId, value), kEngineFailSetInteger);
}

int32_t checkedSetString(int32_t handle, int32_t stringId, const char16_t *text)
{
    return reported(call(pyx.PYXSetStringW, handle, stringId, text), kEngineFailSetString);
}

int32_t checkedSetString3(int32_t stringId, const char16_t *text)
{
    return reported(call(pyx.PYXSetString3W, stringId, text), kEngineFailSetString3);
}

int32_t checkedSetFlag(int32_t handle, int32_t flagWord, uint32_t mask, bool on)
{
    return reported(call(pyx.PYXSetFlag, handle, flagWord, mask, on ? 1 : 0), kEngineFailSetFlag);
}
