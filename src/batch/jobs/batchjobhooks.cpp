// User-function hooks of a batch run: the calling protocol, the hook
// names, and the hooks that decide something with their global variables.
// Every hook call and every hook variable is handled under interpreterLock,
// which both batch threads share.
#include "batch/jobs/batchwizardjobclass.h"

#include "documents/links/editorlinkstore.h"
#include "support/jyxexception.h"

#include <QUrl>

#include <algorithm>
#include <iterator>

namespace {

// Indexed by CachedHook, so the order must follow that enum; the assertion below catches a wrong
// count but not two swapped names.
constexpr const char16_t *kCachedHookNames[] = {
    u"onTargetExpandFolder", u"onTargetCanAdd",     u"onCookieSending",    u"onCookieReceived",
    u"onLinkCanLinkCheck",   u"onTargetProcessed",  u"onLinkReportAdding",
};
static_assert(std::size(kCachedHookNames) == BatchWizardJobClass::kCachedHookCount);

// The phase hooks: name and whether the call is announced as a progress line.
struct PhaseHookRow {
    const char16_t *name;
    uint32_t flags;
};
// Indexed by PhaseHook in the same way. These hooks set no variables and read no answer back.
constexpr PhaseHookRow kPhaseHooks[] = {
    {u"onFunctionsLoad", BatchWizardJobClass::kHookAnnounce},
    {u"onReportFooterLoaded", BatchWizardJobClass::kHookAnnounce},
    {u"onBeforeMainStart", BatchWizardJobClass::kHookAnnounce},
    {u"onFinishedMainProcessing", BatchWizardJobClass::kHookAnnounce},
    {u"onProcessingComplete", 0},
};
static_assert(std::size(kPhaseHooks) == BatchWizardJobClass::kPhaseHookCount);

// In neither table: fireBeforeReportOpen() searches for this function on each call instead of
// using the index cache.
constexpr char16_t kBeforeReportOpen[] = u"onBeforeReportOpen";

// Hook variables.
constexpr char16_t kOtefFolder[] = u"otef_folder";
constexpr char16_t kOtcaTarget[] = u"otca_target";
constexpr char16_t kOtcaAdd[] = u"otca_add";
constexpr char16_t kOcsAccept[] = u"ocs_accept";
constexpr char16_t kOcsData[] = u"ocs_data";
constexpr char16_t kOcsUrl[] = u"ocs_url";
constexpr char16_t kOcrAccept[] = u"ocr_accept";
constexpr char16_t kOcrData[] = u"ocr_data";
constexpr char16_t kOcrUrl[] = u"ocr_url";
constexpr char16_t kOlclc[] = u"olclc";
constexpr char16_t kOlclcLink[] = u"olclc_link";
constexpr char16_t kOlclcCheck[] = u"olclc_check";
constexpr char16_t kOlraAdd[] = u"olra_add";
constexpr char16_t kOlraLink[] = u"olra_link";
constexpr char16_t kOlraComment[] = u"olra_comment";
constexpr char16_t kOlraLinkType[] = u"olra_linktype";
constexpr char16_t kOlraStatus[] = u"olra_statusstring";
constexpr char16_t kObroOpen[] = u"obro_open";

// A missing decision variable reads as this (add, accept, open).
constexpr int32_t kMissingDecision = -1;

// The text a variable leaves for a text output: a string's own text, a
// number's text; false for a value without a text (or no variable).
bool textOfValue(VariableStore *value, StrStoreW &out)
{
    if (!value)
        return false;
    if (value->isString()) {
        const StrStoreW &text = value->stringText();
        out.setStringAndStringLength(text.getString(), int(text.getStringLength()));
        return true;
    }
    if (value->isInteger() || value->isFloat()) {
        const StrStoreW *text = value->getNumberText();
        out.setStringAndStringLength(text->getString(), int(text->getStringLength()));
        return true;
    }
    // Callers take false as an empty text and clear their output, so a variable that was removed
    // or turned into an array does not leave the old text standing.
    return false;
}

} // namespace

const char16_t *BatchWizardJobClass::hookName(CachedHook hook)
{
    return kCachedHookNames[hook];
}

const char16_t *BatchWizardJobClass::hookName(PhaseHook hook)
{
    return kPhaseHooks[hook].name;
}

// ---- calling ----

bool BatchWizardJobClass::callHook(const char16_t *name, int index, BatchWizTargetClass *target, uint32_t flags)
{
    // Spares the wait for the lock when no functions are loaded; callHookLocked() tests again
    // under the lock.
    if (!functionsLoaded)
        return false;
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    return callHookLocked(name, index, target, flags);
}

// The caller holds interpreterLock from setting the hook's variables until it has read them back;
// otherwise the other batch thread could overwrite them in between. False means that no functions
// are loaded or that the call failed, and the deciding hooks then fall back to their default.
bool BatchWizardJobClass::callHookLocked(const char16_t *name, int index, BatchWizTargetClass *target,
                                         uint32_t flags)
{
    if (!functionsLoaded)
        return false;
    // hookErrors is shared by successive calls; an error left from an earlier hook would make this
    // one count as failed.
    hookErrors.clear();
    // Without kHookKeepTarget a null target also replaces currentTarget, and the former value is
    // not restored after the call.
    if (!(flags & kHookKeepTarget))
        currentTarget = target;
    uint32_t callFlags = InterpreterW::kCallMissingIsNoError | InterpreterW::kCallKeepErrors;
    if (flags & kHookAnnounce)
        callFlags |= InterpreterW::kCallAnnounce;
    try {
        interpreter->callUserFunction(&hookResult, &hookErrors, StrStoreW(name), index, callFlags);
    } catch (const EOutOfMemoryError &) {
        // Running out of memory goes on to the caller instead of being recorded as the failure of
        // one hook.
        throw;
    } catch (const JyxException &e) {
        // An internal failure inside the function fails this hook only.
        StrStoreW text;
        text.appendExceptionText(e);
        // Recording the exception here makes hasError() true, so it takes the same reporting path
        // as an error the call itself left in hookErrors.
        hookErrors.addError(0, text.getString());
    }
    if (!hookErrors.hasError())
        return true;
    reportUserFunctionError(name, &hookErrors);
    return false;
}

// Returns the function's index, or a negative value when there is no program or it lacks the hook.
// That negative result is cached too, so an absent hook is searched for once per program state and
// not for each link or target. The lock is recursive, which lets the fire methods call this while
// they hold it.
int BatchWizardJobClass::hookIndex(CachedHook hook)
{
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    const JyxProgramStore *program = interpreter->loadedProgram();
    // The entries belong to the program they were found in.
    const uint32_t serial = program ? program->functionListSerial() : 0;
    // The pointer alone is not enough: the same program with a changed function list has a new
    // serial, and the old indexes could then name other functions. All entries are dropped
    // together, since they all came from the same list.
    if (program != m_hookProgram || serial != m_hookProgramSerial) {
        std::fill(std::begin(hookIndexes), std::end(hookIndexes), kHookNotLookedUp);
        m_hookProgram = program;
        m_hookProgramSerial = serial;
    }
    int &index = hookIndexes[hook];
    if (index == kHookNotLookedUp)
        index = program ? program->findFunction(StrStoreW(kCachedHookNames[hook]), 0) : -1;
    return index;
}

bool BatchWizardJobClass::hookDefined(CachedHook hook)
{
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    return functionsLoaded && hookIndex(hook) >= 0;
}

// Passes -1 as the index because no lookup is done here; the name stands for the function. The
// null target also clears currentTarget, as no row carries kHookKeepTarget.
bool BatchWizardJobClass::callPhaseHook(PhaseHook hook)
{
    const PhaseHookRow &row = kPhaseHooks[hook];
    return callHook(row.name, -1, nullptr, row.flags);
}

// ---- hook variables ----

VariableStore *BatchWizardJobClass::hookVariable(const char16_t *name)
{
    // Adds the variable when it does not exist yet, which the setters rely on, since they use the
    // result without a null test.
    return interpreter->variables().findOrAddValue(name);
}

void BatchWizardJobClass::setHookString(const char16_t *name, std::u16string_view text)
{
    // A default-constructed view has a null data pointer; it is passed on as an empty string with
    // length 0.
    hookVariable(name)->setString(text.data() ? text.data() : u"", uint32_t(text.size()));
}

void BatchWizardJobClass::setHookInteger(const char16_t *name, int32_t value)
{
    hookVariable(name)->setInteger(value);
}

int32_t BatchWizardJobClass::readHookInteger(const char16_t *name, int32_t missing)
{
    // Looked up again: the function may have removed or retyped it.
    const VariableStore *value = interpreter->variables().findValue(name);
    // The fallback covers just a variable that is gone; one that exists is converted, whatever
    // type the function gave it.
    return value ? scriptValueToInt(value) : missing;
}

// An empty "only" list lets every text through, while a filled one demands a match. The exclude
// list has the last word: a text that matches both lists is refused.
bool BatchWizardJobClass::passesPatternLists(const StrStoreW &text, const StringArrayStoreW &only,
                                             const StringArrayStoreW &exclude)
{
    if (only.inarray > 0 && !only.findMatchingPattern(text, nullptr))
        return false;
    return !exclude.findMatchingPattern(text, nullptr);
}

// ---- the deciding hooks ----

bool BatchWizardJobClass::fireTargetCanAdd(const StrStoreW &text)
{
    // The lists' verdict is the result when there is no hook or its call fails, and it is also the
    // starting value of otca_add that the function sees.
    bool add = passesPatternLists(text, processOnlyStrings, excludeStrings);
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    if (!functionsLoaded)
        return add;
    const int index = hookIndex(kHookTargetCanAdd);
    if (index < 0)
        return add;
    setHookString(kOtcaTarget, text.view());
    setHookInteger(kOtcaAdd, add ? 1 : 0);
    // Any value but 0 means yes. A removed variable reads as -1 and so accepts the target, even if
    // the lists had set it to 0.
    if (callHookLocked(kCachedHookNames[kHookTargetCanAdd], index, nullptr, 0))
        add = readHookInteger(kOtcaAdd, kMissingDecision) != 0;
    return add;
}

bool BatchWizardJobClass::fireTargetCanAdd(const BatchWizTargetClass &target)
{
    StrStoreW name;
    return fireTargetCanAdd(target.getDisplayName(name));
}

// Decides in three steps: the pattern lists give a verdict, the hook may overturn it, and the
// outcome is then written into the link. The link is therefore changed even when no hook is
// defined.
bool BatchWizardJobClass::fireLinkCanLinkCheck(EditorLinkStore_Main &link)
{
    bool check = passesPatternLists(link.absoluteURL, checkOnlyLinkStrings, excludeLinkStrings);
    const bool noAddress = link.flags & EditorLinkStore_Main::kNoAbsolutePath;
    if (noAddress) {
        // Its address could not be made: the lists judge the link as the
        // page writes it; one without a scheme stays in its page's site.
        static const StringArrayStoreW kEverything;
        const StrStoreW shown(link.shownAddress());
        // "img/a.png" has no scheme, so the empty kEverything list stands in and the exclude list
        // alone can refuse it; "mailto:x" has one and must also pass checkOnlyLinkStrings.
        const bool relative = QUrl(shown.toQString()).scheme().isEmpty();
        check = passesPatternLists(shown, relative ? kEverything : checkOnlyLinkStrings, excludeLinkStrings);
    }
    {
        const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
        const int index = functionsLoaded ? hookIndex(kHookLinkCanLinkCheck) : -1;
        if (index >= 0) {
            // Script variables outlive the call. Without the reset, a record that the function
            // built for an earlier link would be attached to this one.
            hookVariable(kOlclc)->reset();
            setHookString(kOlclcLink, link.absoluteURL.view());
            setHookInteger(kOlclcCheck, check ? 1 : 0);
            if (callHookLocked(kCachedHookNames[kHookLinkCanLinkCheck], index, nullptr, 0)) {
                check = readHookInteger(kOlclcCheck, kMissingDecision) != 0;
                // Looked up after the call because the function may have replaced or removed the
                // variable. A record is attached just when the link is accepted and the value is
                // an array.
                VariableStore *record = interpreter->variables().findValue(kOlclc);
                if (check && record && record->isArray())
                    link.setVariable(record);
            }
        }
    }
    // Set on each accepted link, also when the lists alone decided. A refused link keeps its
    // status unless it has no absolute address and was already marked bad.
    if (check)
        link.flags |= EditorLinkStore_Main::kHookAccepted;
    else if (noAddress && link.status == linkstatus::kBad) {
        // A link the run does not check is not reported bad either.
        link.status = linkstatus::kNotChecked;
        if (link.support)
            link.statusText = EditorLinkStoreSupport::intern(link.support->statusTexts, EditorLinkStore::kNotCheckedText);
    }
    return check;
}

// The folder is both input and output. Without the hook, or when its call fails, it stays as it
// was.
void BatchWizardJobClass::fireTargetExpandFolder(BatchWizTargetClass *target, StrStoreW &folder)
{
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    const int index = functionsLoaded ? hookIndex(kHookTargetExpandFolder) : -1;
    if (index < 0)
        return;
    setHookString(kOtefFolder, folder.view());
    if (!callHookLocked(kCachedHookNames[kHookTargetExpandFolder], index, target, 0))
        return;
    // A number is taken as its text, so 12 gives the folder "12"; a missing variable or a value
    // without text empties the folder.
    if (!textOfValue(interpreter->variables().findValue(kOtefFolder), folder))
        folder.clear();
}

// True means the cookie may be sent, with cookieData as the function left it; this is also the
// answer without a hook or after a failed call. The address is for the function to read: a change
// to ocs_url is not taken over.
bool BatchWizardJobClass::fireCookieSending(BatchWizTargetClass *target, const StrStoreW &url, StrStoreW &cookieData)
{
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    const int index = functionsLoaded ? hookIndex(kHookCookieSending) : -1;
    if (index < 0)
        return true;
    setHookInteger(kOcsAccept, 1);
    setHookString(kOcsData, cookieData.view());
    setHookString(kOcsUrl, url.view());
    if (!callHookLocked(kCachedHookNames[kHookCookieSending], index, target, 0))
        return true;
    // Tested before the data is read back, so a refusal leaves the caller's cookieData untouched.
    // A removed ocs_accept reads as -1 and counts as consent.
    if (readHookInteger(kOcsAccept, kMissingDecision) == 0)
        return false;
    if (!textOfValue(interpreter->variables().findValue(kOcsData), cookieData))
        cookieData.clear();
    return true;
}

// Follows the steps of fireCookieSending(), but the function may change the address as well as the
// data.
bool BatchWizardJobClass::fireCookieReceived(BatchWizTargetClass *target, StrStoreW &cookieData, StrStoreW &url)
{
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    const int index = functionsLoaded ? hookIndex(kHookCookieReceived) : -1;
    if (index < 0)
        return true;
    setHookInteger(kOcrAccept, 1);
    setHookString(kOcrData, cookieData.view());
    setHookString(kOcrUrl, url.view());
    if (!callHookLocked(kCachedHookNames[kHookCookieReceived], index, target, 0))
        return true;
    if (readHookInteger(kOcrAccept, kMissingDecision) == 0)
        return false;
    if (!textOfValue(interpreter->variables().findValue(kOcrData), cookieData))
        cookieData.clear();
    // Read back separately from the data: a function that removes just ocr_url empties the address
    // and keeps the cookie text.
    if (!textOfValue(interpreter->variables().findValue(kOcrUrl), url))
        url.clear();
    return true;
}

// True lets the link into the report. The comment, link type and status text may be null; the link
// address is always set.
bool BatchWizardJobClass::fireLinkReportAdding(BatchWizTargetClass *target, const StrStoreW &link,
                                               const StrStoreW *comment, const StrStoreW *linkType,
                                               const StrStoreW *statusText)
{
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    const int index = functionsLoaded ? hookIndex(kHookLinkReportAdding) : -1;
    if (index < 0)
        return true;
    setHookInteger(kOlraAdd, 1);
    setHookString(kOlraLink, link.view());
    // Texts the link lacks keep the variables of an earlier link.
    if (comment)
        setHookString(kOlraComment, comment->view());
    if (linkType)
        setHookString(kOlraLinkType, linkType->view());
    if (statusText)
        setHookString(kOlraStatus, statusText->view());
    // A failing function does not drop the link from the report; leaving it out takes a successful
    // call that sets olra_add to 0.
    if (!callHookLocked(kCachedHookNames[kHookLinkReportAdding], index, target, 0))
        return true;
    return readHookInteger(kOlraAdd, kMissingDecision) != 0;
}

bool BatchWizardJobClass::fireTargetProcessed(BatchWizTargetClass *target)
{
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    const int index = functionsLoaded ? hookIndex(kHookTargetProcessed) : -1;
    // An undefined hook counts as success as long as functions are loaded. False therefore means
    // either that none are loaded or that the call failed.
    if (index < 0)
        return functionsLoaded;
    return callHookLocked(kCachedHookNames[kHookTargetProcessed], index, target, 0);
}

// The caller's choice is offered to the function in obro_open and returned unchanged when the hook
// is absent or fails.
bool BatchWizardJobClass::fireBeforeReportOpen(bool open)
{
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    // With no functions loaded the program stays null and the index becomes -1, so one test below
    // covers a missing program and a missing function.
    const JyxProgramStore *program = functionsLoaded ? interpreter->loadedProgram() : nullptr;
    const int index = program ? program->findFunction(StrStoreW(kBeforeReportOpen), 0) : -1;
    if (index < 0)
        return open;
    setHookInteger(kObroOpen, open ? 1 : 0);
    if (!callHookLocked(kBeforeReportOpen, index, nullptr, kHookAnnounce))
        return open;
    return readHookInteger(kObroOpen, kMissingDecision) != 0;
}
