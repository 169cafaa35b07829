// The batch job's progress lines: the level filter, the abort notice, the
// error line of a failed user function and the end-of-run repeat of the
// important messages. The buffer and the hand-over are
// BatchJobProgressBuffer's.
#include "batch/jobs/batchwizardjobclass.h"

#include "core/prgclass.h"
#include "support/jyxexception.h"

#include <charconv>

namespace {

constexpr char16_t kAbortNotice[] = u"*** Processing aborted due to problem or by user request. ***";
constexpr char16_t kUserFunctionErrorStart[] = u"An error occurred in the ";
constexpr char16_t kUserFunctionErrorEnd[] = u"() user function: ";
constexpr char16_t kRule[] = u"-----------";
constexpr char16_t kNoImportantMessages[] = u"No important messages or errors were generated for this job.";
constexpr char16_t kTagRepeat[] = u"2011120605: ";

StrStoreW &appendDecimal(StrStoreW &out, uint64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return out.appendA(digits, int(end - digits));
}

} // namespace

// ---- adding lines ----

bool BatchWizardJobClass::isMessageLevelEnabled(int level) const
{
    const BatchWizClass *options = prg ? prg->batch.get() : nullptr;
    switch (level) {
    case 1:
        return true;
    case 2:
        return !options || !(options->flags2 & BatchWizClass::kMinimumVerbosity);
    case 3:
        return options && (options->flags & BatchWizClass::kVerbose);
    default:
        return false;
    }
}

void BatchWizardJobClass::addMessage(int level, const char16_t *text, uint32_t flags)
{
    addMessage(level, text ? std::u16string_view(text) : std::u16string_view(), flags);
}

void BatchWizardJobClass::addMessage(int level, const StrStoreW &text, uint32_t flags)
{
    addMessage(level, text.view(), flags);
}

void BatchWizardJobClass::addMessage(int level, std::u16string_view text, uint32_t flags)
{
    if (flags & kMsgAbort) {
        // The first thread that notices the stop writes the notice, and it is
        // shown at once: it is the run's answer to the stop.
        // It is no error message of its own: a user's Stop is none, and a
        // problem that stopped the run said so in its own line.
        if (!(listFlags.fetch_or(kListAbortNoticeWritten) & kListAbortNoticeWritten)) {
            addMessage(1, std::u16string_view(kAbortNotice), kMsgError | kMsgNotImportant);
            progress.flush(true);
        }
        return;
    }
    if (!text.data())
        return;
    const std::lock_guard<std::recursive_mutex> lock(statusLock);
    if (flags & kMsgSuppressed)
        return;
    if (isMessageLevelEnabled(level))
        progress.addLocked(level, text, flags);
}

void BatchWizardJobClass::flushMessagesAndWait()
{
    progress.flush(true);
    // The window shows handed lines in turn on its own thread: a call
    // queued behind them returns once they are shown.
    if (context)
        context->synchronize([] {});
}

void BatchWizardJobClass::onUiThread(const std::function<void()> &work)
{
    if (context)
        context->synchronize(work);
    else
        work();
}

void BatchWizardJobClass::postToUiThread(std::function<void()> work)
{
    if (context)
        context->post(std::move(work));
    else
        work();
}

void BatchWizardJobClass::reportUserFunctionError(const char16_t *name, const ErrorStoreW *errors)
{
    StrStoreW line(kUserFunctionErrorStart);
    line.append(name ? name : u"");
    line.append(kUserFunctionErrorEnd);
    (errors ? *errors : hookErrors).appendErrorString(line);
    addMessage(1, line, kMsgError);
}

// ---- the repeat ----

void BatchWizardJobClass::repeatImportantMessages()
{
    const std::lock_guard<std::recursive_mutex> held(importantMessages.lock);
    try {
        const StringArrayStoreW &list = importantMessages.messages;
        const uint32_t count = list.inarray;
        addMessage(1, kRule, kMsgOrdinary);
        if (count == 0) {
            addMessage(1, kNoImportantMessages, kMsgOrdinary);
            addMessage(1, kRule, kMsgOrdinary);
            return;
        }
        const uint32_t errors = uint32_t(importantMessages.errorCount);
        StrStoreW line(u"Error messages: ");
        appendDecimal(line, errors).append(u" (out of ");
        appendDecimal(line, count).append(count == 1 ? u" important message)" : u" important messages)");
        addMessage(1, line, errors > 0 ? kMsgError | kMsgNotImportant : 0);
        if (count == 1) {
            addMessage(1, u"The following is a repeat of the 1 important message (or error) that was generated:",
                       kMsgOrdinary);
        } else {
            line.setString(u"The following is a repeat of the ");
            appendDecimal(line, count).append(u" important messages and errors that were generated:");
            addMessage(1, line, kMsgOrdinary);
        }
        for (uint32_t i = 0; i < count; ++i) {
            line.clear();
            appendDecimal(line, i + 1).append(u": ");
            if (const StringArrayStoreObject *text = list.items[i])
                line.append(*text);
            addMessage(1, line, kMsgOrdinary);
        }
        if (count == 1) {
            addMessage(1, u"The above is a repeat of the 1 important message (or error) that was generated.",
                       kMsgOrdinary);
        } else {
            line.setString(u"The above is a repeat of ");
            appendDecimal(line, count).append(u" important messages and errors that were generated.");
            addMessage(1, line, kMsgOrdinary);
        }
        addMessage(1, kRule, kMsgOrdinary);
    } catch (const JyxException &e) {
        StrStoreW line(kTagRepeat);
        line.appendExceptionText(e);
        addMessage(1, line, kMsgOrdinary | kMsgError | kMsgFlushNow);
        throw;
    }
}
