/*
 * checkDocument: picks the check for the document kind, and keeps every
 * failure inside the result: no exception leaves the checking core.
 */
#include "engine/check/checker.h"

#include "engine/check/checkbudget.h"
#include "engine/check/css/csschecker.h"
#include "engine/check/html/htmlchecker.h"
#include "engine/check/script/jschecker.h"
#include "engine/check/messagesink.h"
#include "engine/check/spellchecker.h"
#include "engine/check/textmap.h"

#include <algorithm>
#include <new>

namespace qx::engine {

namespace {

constexpr std::u16string_view kOutOfMemory = u"Not enough memory to check this document.";
constexpr std::u16string_view kCheckFailed = u"The document could not be checked.";

/// Checks run by their own tokenizer over the whole text.
void checkWholeText(std::u16string_view text, const CheckOptions &options, CheckResult &result, CheckBudget &budget)
{
    const TextMap map(text, false);
    MessageSink sink(options, map, result.messages);
    if (options.documentKind == kKindCss)
        checkCss(sink, 0, text.size(), CssSource::StyleSheet, &result.links, &budget);
    else
        checkScriptDocument(sink, 0, text.size());
}

void run(std::u16string_view text, const CheckOptions &options, CheckResult &result, CheckBudget &budget)
{
    switch (options.documentKind) {
    case kKindText:
        return;
    case kKindSpelling:
        checkSpelling(text, options, result);
        return;
    case kKindCss:
    case kKindJavaScript:
        checkWholeText(text, options, result, budget);
        return;
    default: // kKindHtml, kKindLinksOnly, and HTML for any other kind
        checkHtml(text, options, result, budget);
        return;
    }
}

} // namespace

CheckResult checkDocument(std::u16string_view text, const CheckOptions &options)
{
    CheckResult result;
    CheckBudget budget(options.timeLimitSeconds, options.stop, options.onBudgetLook);
    try {
        run(text, options, result, budget);
        if (budget.why() == CheckBudget::Why::TimeUp)
            result.messages.push_back(unplacedMessage(OwnMessage::CheckTimeUp, {toDecimal(budget.seconds())}));
        else if (budget.why() == CheckBudget::Why::Stopped)
            result.messages.push_back(unplacedMessage(OwnMessage::CheckStopped));
        // Document order; messages without a place first, libtidy's order kept for ties.
        std::stable_sort(
            result.messages.begin(), result.messages.end(), [](const CheckMessage &a, const CheckMessage &b) {
                return a.line != b.line ? a.line < b.line : a.character < b.character;
            });
    } catch (const std::bad_alloc &) {
        result = CheckResult();
        result.failed = true;
        result.failureText = kOutOfMemory;
    } catch (...) {
        result = CheckResult();
        result.failed = true;
        result.failureText = kCheckFailed;
    }
    return result;
}

} // namespace qx::engine
