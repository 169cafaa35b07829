// A target's texts and properties: what the list view, the properties
// window, the report and the job read from it.
#include "batch/targets/batchwiztargetclass.h"

#include "batch/targets/batchwiztargetextraclass.h"
#include "batch/targets/targetpaths.h"
#include "documents/fileinfoclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "support/jyxexception.h"
#include "support/linkpaths.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

using T = BatchWizTargetClass;

constexpr const char16_t *kSupportAddress = u"support@quillox.example";
constexpr int kDisplayTextLength = 80;
constexpr int32_t kMaxShownCount = 99;

// fileinfoclass::getString: the name shown in the document's tab.
constexpr uint32_t kDocumentTabName = 10;

// Numbers go through StrStoreW's own constructor for a uint32_t, so the diagnostic text can append
// them like any other string.
StrStoreW numberText(uint32_t value)
{
    return StrStoreW(value);
}

} // namespace

// Fills out with the text the selector asks for and returns it. Because out is emptied first, a
// selector that matches nothing, or a target that lacks the value, gives an empty text. A failure
// is reported to the job and then thrown on, so the caller still has to catch it.
StrStoreW &BatchWizTargetClass::getStringAux(StrStoreW &out, uint32_t selector) const
{
    out.clear();
    try {
        fillText(out, selector);
    } catch (const JyxException &e) {
        reportTextFailure(e);
        throw;
    } catch (const std::exception &e) {
        // The JyxException made here serves the report only; the bare throw passes on the original
        // exception with its own type.
        reportTextFailure(JyxException(QString::fromLocal8Bit(e.what())));
        throw;
    }
    return out;
}

// Tests the selector's bits in a fixed order and stops at the first match: kTextDisplay together
// with kTextKind gives the display text alone. Several branches leave out untouched, so it has to
// arrive empty, as getStringAux sees to.
void BatchWizTargetClass::fillText(StrStoreW &out, uint32_t selector) const
{
    // Copies one string of the web request; a target without a request keeps out empty. The
    // lambdas passed in capture nothing, which lets them convert to this plain function pointer.
    const auto fromRequest = [&](const StrStoreW &(*field)(const fileinfoextraclass &)) {
        if (webRequest)
            out = field(*webRequest);
    };
    if (selector & kTextDisplay) {
        getDisplayText(out);
    } else if (selector & kTextKind) {
        getKindText(out);
    } else if (selector & kTextResults) {
        getResultsText(out);
    } else if (selector & (kTextDisplayName | kTextDisplayName2)) {
        getDisplayName(out);
    } else if (selector & kTextParentPath) {
        getParentPath(out);
    } else if (selector & kTextAgent) {
        fromRequest([](const fileinfoextraclass &r) -> const StrStoreW & { return r.agentText(); });
    } else if (selector & kTextUserName) {
        fromRequest([](const fileinfoextraclass &r) -> const StrStoreW & { return r.userName(); });
    } else if (selector & kTextPassword) {
        fromRequest([](const fileinfoextraclass &r) -> const StrStoreW & { return r.password(); });
    } else if (selector & kTextLimitTo) {
        if (limitTo)
            out = *limitTo;
    } else if (selector & kTextReserved) {
        // This exception takes the same way as a real failure: getStringAux reports it to the job
        // and rethrows it.
        throw JyxException(std::u16string_view(kReservedGetText));
    } else if (selector & kTextDiagnostic) {
        out.append(u"target: \"");
        out.append(targetText);
        out.append(u"\", flags: ");
        out.append(numberText(flags));
        out.append(u", flags2: ");
        out.append(numberText(stateFlags));
    } else if (selector & kTextAcceptLanguage) {
        fromRequest([](const fileinfoextraclass &r) -> const StrStoreW & { return r.acceptLanguage; });
    } else if (selector & kTextProcess) {
        // An open document gets neither word, so its text stays empty.
        if (!isOpenDocument())
            out.setString((flags & kProcess) ? u"Yes" : u"No");
    }
}

// Does nothing without both a job and a sink; getStringAux rethrows in either case, so the failure
// itself is not lost.
void BatchWizTargetClass::reportTextFailure(const JyxException &e) const
{
    if (!job || !s_jobErrorSink)
        return;
    StrStoreW line(u"2011032407 in getStringAux(): jobconfig: ptr:");
    // A 64-bit value has at most 20 decimal digits, so 24 characters hold it with its terminator.
    char address[24];
    std::snprintf(address, sizeof address, "%llu", static_cast<unsigned long long>(uintptr_t(job)));
    line.appendA(address);
    line.append(u". ");
    line.appendExceptionText(e);
    line.append(u". Please report this to ");
    line.append(kSupportAddress);
    line.append(u".");
    s_jobErrorSink(job, line);
}

void BatchWizTargetClass::getDisplayText(StrStoreW &out) const
{
    if (isOpenDocument())
        return;
    if (isUrl()) {
        // A URL with no file name part falls back to the whole URL. Only URL texts are shortened;
        // a file or folder name is given in full.
        getURLFileNamePart(out, targetText, 0);
        if (out.isEmpty())
            out = targetText;
        out.shortenWithEllipsis(kDisplayTextLength);
        return;
    }
    // Drive paths end their folders with "\" (or a drive's ":"), POSIX
    // paths with "/".
    getFileNamePart(out, targetText, batchpaths::isPosixPath(targetText));
}

// Gives the four counts in a fixed layout. With errors 3, warnings 120, badLinks 0 and
// misspellings -1 the text is "03e,99w,00b,00m". A negative error count gives no text at all.
void BatchWizTargetClass::getResultsText(StrStoreW &out) const
{
    if (isOpenDocument() || errors < 0)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%02de,%02dw,%02db,%02dm", std::min(errors, kMaxShownCount),
                  std::min(warnings, kMaxShownCount), std::min(badLinks, kMaxShownCount),
                  std::clamp(misspellings, 0, kMaxShownCount));
    out.appendA(text);
}

// Collects a word for each flag that is set, in the order tested, so a folder with
// kIncludeSubfolders and kFollowLinks gives "Folder + Subfolders" and then "Follow Links". It
// empties out itself and can be called without getStringAux.
StrStoreW &BatchWizTargetClass::getKindText(StrStoreW &out) const
{
    out.clear();
    if (isOpenDocument())
        return out;
    const auto add = [&out](const char16_t *word) { out.appendCommaSeparated(StrStoreW(word)); };
    if (flags & kKindFile)
        add(u"File");
    if (flags & kKindFolder)
        add((flags & kIncludeSubfolders) ? u"Folder + Subfolders" : u"Folder");
    if (flags & kKindUrl) {
        add(u"URL");
        if (webRequest && webRequest->isPost())
            add(u"POST");
        // The word only tells that credentials are sent; the password itself is not part of this
        // text.
        if (webRequest && (webRequest->flags & fileinfoextraclass::kSendCredentials))
            add(u"Password");
    }
    if (flags & kFollowLinks)
        add(u"Follow Links");
    if (flags & kNeverValidate)
        add(u"Never Validate");
    return out;
}

// Gives the full target text where getDisplayText gives only its last part, and names an open
// document by its tab, with kUntitled when the tab has no name.
StrStoreW &BatchWizTargetClass::getDisplayName(StrStoreW &out) const
{
    if (!isOpenDocument()) {
        out = targetText;
        return out;
    }
    document->getString(out, kDocumentTabName);
    if (out.isEmpty())
        out.setString(kUntitled);
    return out;
}

StrStoreW &BatchWizTargetClass::getParentPath(StrStoreW &out) const
{
    out.clear();
    if (!isOpenDocument()) {
        const std::u16string_view parent = parentPath();
        // The parent may be a view into the middle of targetText's characters, with no terminator
        // at its end, so the length has to be passed along.
        out.setStringAndStringLength_NoTerminatingNull(parent.data(), uint32_t(parent.size()));
    }
    return out;
}

// Hands out the parent without copying it. The view holds only as long as targetText and the
// cached parent stay unchanged.
std::u16string_view BatchWizTargetClass::sortParentPath() const
{
    return isOpenDocument() ? std::u16string_view() : parentPath();
}

// Computes the parent once and remembers it in one of two ways. An m_parentLength of 0 or more
// means that the parent is that many leading characters of targetText; -1 with m_parentPathCache
// set means that it is a string of its own. Any other state means not yet computed. The stored
// length is not checked against the text again, so whatever changes targetText must also reset
// this state. The first call writes these members and therefore belongs before the target is
// shared between threads.
std::u16string_view BatchWizTargetClass::parentPath() const
{
    // Once known it is only read, so threads sharing a run's targets may ask.
    if (m_parentLength >= 0)
        return targetText.view().substr(0, size_t(m_parentLength));
    if (m_parentLength == -1 && m_parentPathCache)
        return m_parentPathCache->view();
    // The buffer is reused by later calls on the same thread, so no view of it may be returned.
    thread_local StrStoreW scratch;
    scratch = targetText;
    scratch.removeLastPathPart(batchpaths::separatorOption(targetText));
    const std::u16string_view parent = scratch.view();
    // Usually the parent is a plain prefix and needs no second string: if it is the first 12
    // characters, 12 is stored. An empty parent also passes and stores 0, which counts as known.
    if (targetText.view().substr(0, parent.size()) == parent) {
        m_parentLength = int32_t(parent.size());
        m_parentPathCache.reset();
        return targetText.view().substr(0, parent.size());
    }
    // A parent that is not a prefix of the text gets its own copy, and the view returned points
    // into that copy rather than into scratch.
    m_parentPathCache = std::make_unique<StrStoreW>(scratch);
    m_parentPathCache->shrinkToFit();
    m_parentLength = -1;
    return m_parentPathCache->view();
}

// Computes the id on the first call and keeps it, so later changes to the target do not alter it.
// An id given through setAnchorId is returned as it is.
const StrStoreW &BatchWizTargetClass::getAnchorId() const
{
    if (m_anchorId.isEmpty()) {
        // From the target's identity (FNV-1a), not its place in memory: a
        // page keeps its anchor from run to run, so two reports of a site
        // compare. Besides the text, what tells targets of one text apart (an
        // open document from its file, a request's agent, user and POST
        // data) counts where it is there; never the password.
        uint64_t hash = 14695981039346656037ull;
        // Feeds the low byte of each character before the high one, so the result does not depend
        // on the machine's byte order: 0x0041 adds 0x41, then 0x00.
        const auto add = [&hash](std::u16string_view text) {
            for (const char16_t c : text) {
                hash = (hash ^ uint8_t(c)) * 1099511628211ull;
                hash = (hash ^ uint8_t(c >> 8)) * 1099511628211ull;
            }
        };
        add(targetText.view());
        if (isOpenDocument())
            add(u"\n[open document]");
        if (webRequest) {
            const fileinfoextraclass &r = *webRequest;
            // A user name counts only while credentials are sent; one left in the request without
            // the flag does not change the id.
            const bool user = (r.flags & fileinfoextraclass::kSendCredentials) && !r.userName().isEmpty();
            // The labels keep equal values in different places apart: "x" as agent and "x" as user
            // give different input to the hash.
            const std::pair<std::u16string_view, std::u16string_view> parts[] = {
                {u"\nagent ", r.agentText().view()},
                {u"\nuser ", user ? r.userName().view() : std::u16string_view()},
                {u"\npost ", r.postData ? r.postData->view() : std::u16string_view()},
            };
            for (const auto &[name, value] : parts) {
                // Skipping empty parts, label included, gives a request without agent, user or
                // POST data the same id as the bare text.
                if (value.empty())
                    continue;
                add(name);
                add(value);
            }
        }
        // The largest 64-bit number has 20 digits, so the conversion cannot run out of room, and
        // "p" plus the digits fits into the 26 characters below.
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, hash);
        (void)ec;
        char16_t text[26] = {u'p'};
        uint32_t length = 1;
        for (const char *c = digits; c != end; ++c)
            text[length++] = char16_t(*c);
        m_anchorId.setStringAndStringLength_NoTerminatingNull(text, length);
    }
    return m_anchorId;
}

// An empty anchor discards the stored one, and the next getAnchorId computes it afresh.
void BatchWizTargetClass::setAnchorId(std::u16string_view anchor)
{
    m_anchorId.setStringAndStringLength_NoTerminatingNull(anchor.data(), uint32_t(anchor.size()));
}

// Finds the folder that relative links start from by resolving "./" against the base. A given text
// replaces targetText, but the kind still comes from this target's flags. A target of no kind
// gives an empty text.
StrStoreW &BatchWizTargetClass::getBaseFolder(StrStoreW &out, const StrStoreW *text) const
{
    out.clear();
    const StrStoreW &base = text ? *text : targetText;
    const bool posix = batchpaths::isPosixPath(base);
    const uint32_t separator = posix ? kResolveSlash : kResolveBackslash;
    uint32_t resolveFlags = 0;
    // URLs use "/" whatever the path test says. URLs and files add kResolveDocumentBase because
    // their text names a document; a folder's text is already the base.
    if (flags & kKindUrl)
        resolveFlags = kResolveSlash | kResolveDocumentBase;
    else if (flags & kKindFile)
        resolveFlags = separator | kResolveDocumentBase;
    else if (flags & kKindFolder)
        resolveFlags = separator;
    if (resolveFlags == 0)
        return out;
    // "./" in the base's own separator.
    resolveLink(out, base, StrStoreW((resolveFlags & kResolveBackslash) ? u".\\" : u"./"), resolveFlags);
    return out;
}

// Returns a reference into the target or its request, so it must not outlive either one.
const StrStoreW &BatchWizTargetClass::getTargetWithRedirect() const
{
    if (webRequest && !webRequest->finalUrl.isEmpty())
        return webRequest->finalUrl;
    return targetText;
}

// Answers for the first matching bit in the order tested; -1 stands for no answer. kInfoClean
// ignores bad links while kInfoNoProblems counts them: with no errors or warnings but 2 bad links,
// the first gives 1 and the second 0.
int BatchWizTargetClass::getInfo(uint32_t selector) const
{
    if (selector & kInfoIcon)
        return listEntry ? listEntry->getIconIndex() : -1;
    if (selector & kInfoHasErrors)
        return errors > 0;
    if (selector & kInfoHasWarnings)
        return warnings > 0;
    if (selector & kInfoClean)
        return errors < 1 && warnings < 1;
    if (selector & kInfoNone)
        return -1;
    if (selector & kInfoHasBadLinks)
        return badLinks > 0;
    if (selector & kInfoNoProblems)
        return errors < 1 && warnings < 1 && badLinks < 1;
    if (selector & kInfoSendCredentials)
        return webRequest ? int((webRequest->flags & fileinfoextraclass::kSendCredentials) != 0) : 0;
    if (selector & kInfoDepthLimit)
        return depthLimit;
    return -1;
}

// If several kind flags are set, URL wins over folder and folder over file; 0 means no kind.
int BatchWizTargetClass::getKindRank() const
{
    if (flags & kKindUrl)
        return 1;
    if (flags & kKindFolder)
        return 2;
    if (flags & kKindFile)
        return 3;
    return 0;
}
