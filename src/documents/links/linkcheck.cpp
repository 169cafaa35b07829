// Refreshing, media-type checks, counting and queueing of link stores.
#include "documents/links/linkcheck.h"

#include "core/engine/enginecalls.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "support/jyxexception.h"
#include "support/parallelfor.h"
#include "support/textcompare.h"

namespace id = qx::engine::id;

// Each row pairs a kind flag with an engine test and the two halves of the message that go around
// the delivered type. A style sheet delivered as text/html reads: Expected a CSS media type like
// "text/css" but got "text/html" (link was specified as CSS). Row order matters, because
// checkLinkMediaType() stops at the first row whose flag the link carries: with both kImage and
// kPng set, only the image test runs.
const MediaTypeExpectation kMediaTypeExpectations[7] = {
    {EditorLinkStore_Main::kStyleSheet, id::kIsCssType, u"Expected a CSS media type like \"text/css\" but got \"",
     u"\" (link was specified as CSS)"},
    {EditorLinkStore_Main::kImage, id::kIsImageType, u"Expected an image media type but got \"", u"\""},
    {EditorLinkStore_Main::kScript, id::kIsJavaScriptType, u"Expected a JavaScript media type but got \"",
     u"\" (link was used as a JavaScript source)"},
    {EditorLinkStore_Main::kAudio, id::kIsAudioType, u"Expected an audio media type but got \"", u"\""},
    {EditorLinkStore_Main::kVideo, id::kIsVideoType, u"Expected a video media type but got \"", u"\""},
    {EditorLinkStore_Main::kXml, id::kIsXmlType,
     u"Expected an XML media type like \"application/xml\" or \"text/xml\" but got \"", u"\""},
    {EditorLinkStore_Main::kPng, id::kIsPngType, u"Expected a PNG image media type like \"image/png\" but got \"",
     u"\""},
};

namespace {

// Below this many links per thread a refresh stays on the calling thread.
constexpr size_t kLinksPerRefreshThread = 2000;

// The refresh and the count have texts of their own, so the exception tells which of the two
// passes met the empty slot.
constexpr const char16_t *kNullOccurrence = u"fileinfoclass::updateLinkArray(): linklocptr is NULL";
constexpr const char16_t *kNullLink = u"fileinfoclass::updateLinkArray(): linkptr is NULL";
constexpr const char16_t *kNullOccurrenceRefresh = u"fileinfoclass::updateLinkArrayFromDLL(): linklocptr is NULL";
constexpr const char16_t *kNullLinkRefresh = u"fileinfoclass::updateLinkArrayFromDLL(): linkptr is NULL";

// A text from the engine copied at once (its buffer lasts until the next
// call); empty for none.
StrStoreW engineText(int32_t what, const StrStoreW &key)
{
    // A null entry point and a null answer both end as an empty text, so callers need to test only
    // isEmpty().
    const char16_t *t = pyx.PYXGetString5W ? pyx.PYXGetString5W(what, key.getString()) : nullptr;
    return t ? StrStoreW(t) : StrStoreW();
}

// The content type cut at ";" and trimmed.
StrStoreW bareMediaType(const char16_t *contentType)
{
    StrStoreW t(contentType);
    // Parameters go first, then the blanks left before the semicolon: "text/css ; charset=utf-8"
    // becomes "text/css", which is what the comparisons and the engine's type tests get.
    t.truncateAtChar(u';');
    t.trim();
    return t;
}

// Without the engine's entry point the answer is no, so two different JavaScript types then count
// as a mismatch.
bool isJavaScriptType(const StrStoreW &essence)
{
    return pyx.PYXGetInteger5EZW && pyx.PYXGetInteger5EZW(id::kIsJavaScriptType, essence.getString()) != 0;
}

// Whether a link declared as one media type may deliver another: equal
// essences, two JavaScript types, Ogg for Ogg audio or video, or a generic
// type that servers and file-name guesses give for many specific ones.
bool deliveredAsDeclared(const StrStoreW &declaredType, const StrStoreW &deliveredType)
{
    using qx::support::equalsNoCase;
    const std::u16string_view declared = declaredType.view();
    const std::u16string_view delivered = deliveredType.view();
    if (equalsNoCase(declared, delivered))
        return true;
    // Only the delivered side may be generic. Declared image/png and delivered text/plain passes;
    // declared text/plain and delivered image/png goes on to the later tests and is refused unless
    // both are JavaScript types.
    for (const char16_t *generic : {u"application/xml", u"text/xml", u"text/plain", u"application/octet-stream"}) {
        if (equalsNoCase(delivered, generic))
            return true;
    }
    if (equalsNoCase(delivered, u"application/ogg") &&
        (equalsNoCase(declared, u"audio/ogg") || equalsNoCase(declared, u"video/ogg")))
        return true;
    // Asked last because it takes up to two engine calls, while the tests above are plain text
    // comparisons.
    return isJavaScriptType(declaredType) && isJavaScriptType(deliveredType);
}

// Counts by status into the array's counters (made and grown as needed).
template <class Array>
void writeCounts(Array &array, int32_t good, int32_t bad, int32_t notChecked, int32_t warning)
{
    if (!array.counters)
        array.counters = std::make_unique<IntStoreW>(linkcounter::kCount, 0);
    array.counters->setLength(linkcounter::kCount, 0);
    IntStoreW &c = *array.counters;
    c[linkcounter::kGood] = good;
    c[linkcounter::kBad] = bad;
    c[linkcounter::kNotChecked] = notChecked;
    c[linkcounter::kWarning] = warning;
    // Marks the counts as fresh; countsStale() looks for a 0 here. kHoldsResult is left as it was.
    c[linkcounter::kCurrent] = 1;
}

// Gives -1 for missing counters or a missing slot, which callers can tell from a stored 0. The
// unsigned cast makes a negative slot fail the range test too.
template <class Array>
int32_t counterOf(const Array &array, int slot)
{
    if (!array.counters || uint32_t(slot) >= array.counters->getCount())
        return -1;
    return (*array.counters)[slot];
}

// Option 2 forces a new count. Otherwise kHoldsResult must be nonzero and kCurrent exactly 0. An
// array without counters yields -1 for both, which passes the first test but not the second, so it
// gets its first count only under option 2.
template <class Array>
bool countsStale(const Array &array, uint32_t options)
{
    return (options & 2) ||
           (counterOf(array, linkcounter::kHoldsResult) != 0 && counterOf(array, linkcounter::kCurrent) == 0);
}

// The link of slot i of either kind of array; raises the array's messages.
EditorLinkStore_Main *linkAt(LinkOccurrenceArray &array, uint32_t i, const char16_t *noOccurrence,
                             const char16_t *noLink)
{
    // A position past the allocated slots is treated like an empty slot, so a logical length
    // beyond the storage ends in an exception and not in a read outside the array.
    EditorLinkStore_Loc *loc = i < array.allocated ? array.items[i] : nullptr;
    if (!loc)
        throw JyxException(noOccurrence);
    if (!loc->link)
        throw JyxException(noLink);
    return loc->link;
}

// This array holds links directly, with no occurrence between. The unnamed parameter keeps the
// signature equal to the other overload, so recount() and the refresh loops can call either one
// the same way.
EditorLinkStore_Main *linkAt(LinkArray &array, uint32_t i, const char16_t *, const char16_t *noLink)
{
    EditorLinkStore_Main *link = i < array.allocated ? array.items[i] : nullptr;
    if (!link)
        throw JyxException(noLink);
    return link;
}

// Tallies into locals and stores them at the end. If linkAt() throws on an empty slot, the array
// keeps its earlier counters unchanged.
template <class Array>
void recount(Array &array)
{
    int32_t good = 0, bad = 0, notChecked = 0, warning = 0;
    for (uint32_t i = 0; i < array.logicalLength(); ++i) {
        switch (linkAt(array, i, kNullOccurrence, kNullLink)->status) {
        case linkstatus::kGood:
            ++good;
            break;
        case linkstatus::kBad:
            ++bad;
            break;
        // A status of -1 counts as not checked as well. A value outside these cases lands in no
        // counter, so the four counts can add up to less than the array's length.
        case linkstatus::kNotChecked:
        case -1:
            ++notChecked;
            break;
        case linkstatus::kWarning:
            ++warning;
            break;
        default:
            break;
        }
    }
    writeCounts(array, good, bad, notChecked, warning);
}

// Hands one link to the checker's queue with its settings.
void queueLink(EditorLinkStore_Main &link, LinkCheckJob *job)
{
    // The index returned for the URL addresses every setting below, so the URL has to be handed
    // over first.
    const int32_t index = checkedSetString3(id::kQueueLinkUrl, link.absoluteURL.getString());
    // No index of its own: the link shares a result queued or checked before.
    if (index < 0 || index == id::kQueueNoIndex || !pyx.PYXSetString7W)
        return;
    pyx.PYXSetString7W(id::kQueueUserAgent, index, link.getUserAgent());
    pyx.PYXSetString7W(id::kQueueAcceptLanguage, index, link.acceptLanguage() ? link.acceptLanguage()->getString() : u"");
    // With a job, its credentials alone decide and those stored in the link are not looked at.
    // Without one, the link's own are used when its kCredentials flag is set. When neither
    // applies, an empty user name is sent.
    if (job) {
        if (const LinkCheckJob::Credentials *c = job->findAuthForUrl(link)) {
            pyx.PYXSetString7W(id::kQueueUserName, index, c->userName.getString());
            pyx.PYXSetString7W(id::kQueuePassword, index, c->password.getString());
        } else {
            pyx.PYXSetString7W(id::kQueueUserName, index, u"");
        }
    } else if (link.flags & EditorLinkStore_Main::kCredentials) {
        pyx.PYXSetString7W(id::kQueueUserName, index, link.userName() ? link.userName()->getString() : nullptr);
        pyx.PYXSetString7W(id::kQueuePassword, index, link.password() ? link.password()->getString() : nullptr);
    } else {
        pyx.PYXSetString7W(id::kQueueUserName, index, u"");
    }
    if (link.linkType && qx::support::equalsNoCase(link.linkType->view(), kHtmlManifest))
        pyx.PYXSetString7W(id::kQueueLinkType, index, link.linkType->getString());
    // The hold flag is passed with value 0 only after the agent, language, credentials and link
    // type have been stored under the index.
    if (pyx.PYXSetFlag6)
        pyx.PYXSetFlag6(id::kQueueFlags, index, id::kQueueFlagHold, 0);
}

} // namespace

// ---- refresh and counts ----

void fileinfoclass::updateLinkFromDLL(EditorLinkStore_Main *link, LinkCheckJob *job)
{
    // Local links and links with a final path error leave here untouched, so the status and texts
    // they already carry survive each refresh.
    if (!link || link->isLocal || (link->flags & EditorLinkStore_Main::kPathErrorFinal))
        return;
    const StrStoreW &key = link->absoluteURL;
    int32_t v = 0;
    // Only a positive size replaces the stored one; a failed call or an answer of 0 keeps the size
    // known so far.
    if (pyx.PYXGetInteger5W && pyx.PYXGetInteger5W(id::kLinkBytes, key.getString(), &v) >= 0 && v > 0)
        link->bytes = v;
    int32_t s = -1;
    // A failed call may have written to s, so it is set back to -1, which the next statement turns
    // into kNotChecked.
    if (!pyx.PYXGetInteger5W || pyx.PYXGetInteger5W(id::kLinkStatus, key.getString(), &s) < 0)
        s = -1;
    link->status = s < 0 ? linkstatus::kNotChecked : int8_t(s);
    const StrStoreW t = engineText(id::kLinkStatusText, key);
    if (link->support) {
        // The pool is one for all links, behind one lock: asked only for a new text.
        const char16_t *status = t.isEmpty() ? EditorLinkStore::kNotCheckedText : t.getString();
        if (!link->statusText || link->statusText->view() != std::u16string_view(status))
            link->statusText = EditorLinkStoreSupport::intern(link->support->statusTexts, status);
    }
    // Status, status text and detail are rewritten from the engine's answer on each refresh, which
    // also wipes an earlier media-type warning. The check at the end has to raise it again.
    const StrStoreW d = engineText(id::kLinkDetail, key);
    link->setDetail(d.isEmpty() ? nullptr : std::make_unique<StrStoreW>(d));
    const StrStoreW c = engineText(id::kLinkContentType, key);
    if (c.isEmpty() || !link->support)
        link->contentType = nullptr;
    else if (!link->contentType || link->contentType->view() != c.view())
        link->contentType = EditorLinkStoreSupport::intern(link->support->contentTypes, c.getString());
    link->responseTime = pyx.PYXGetInteger5EZW ? pyx.PYXGetInteger5EZW(id::kLinkResponseTime, key.getString()) : -1;
    // Must stay last, because a mismatch overrides the status, status text and detail set above.
    // Bad links are left out, since the check would turn them into mere warnings. Without a job
    // the check cannot be switched off.
    const bool expects = link->expectedMediaType || (link->flags & EditorLinkStore_Main::kKindBits);
    if (link->status != linkstatus::kBad && !c.isEmpty() && expects && (!job || !job->mediaTypeCheckDisabled()))
        checkLinkMediaType(link, c.getString());
}

// An explicitly expected type is compared first, and a mismatch there ends the check. If it fits
// or is absent, the link's kind flags are tested against the table.
void fileinfoclass::checkLinkMediaType(EditorLinkStore_Main *link, const char16_t *contentType)
{
    if (!link || !contentType)
        return;
    const StrStoreW t = bareMediaType(contentType);
    if (link->expectedMediaType && !deliveredAsDeclared(*link->expectedMediaType, t)) {
        StrStoreW message(u"Expected media type \"");
        message += *link->expectedMediaType;
        message += u"\", got \"";
        // The message quotes the full header value, parameters included, although only the bare
        // type was compared: Expected media type "image/png", got "text/html; charset=utf-8".
        message += contentType;
        message += u"\"";
        setMediaTypeProblem(link, message);
        return;
    }
    if (!(link->flags & EditorLinkStore_Main::kKindBits))
        return;
    // Only the first row that matches a flag is tested; the return below ends the loop whether or
    // not the type fits.
    for (const MediaTypeExpectation &row : kMediaTypeExpectations) {
        if (!(link->flags & row.flag))
            continue;
        if (!pyx.PYXGetInteger5EZW || pyx.PYXGetInteger5EZW(row.engineTest, t.getString()) == 0) {
            StrStoreW message(row.before);
            message += contentType;
            message += row.after;
            setMediaTypeProblem(link, message);
        }
        return;
    }
}

void fileinfoclass::setMediaTypeProblem(EditorLinkStore_Main *link, const StrStoreW &message)
{
    if (!link)
        return;
    link->setDetail(message.isEmpty() ? nullptr : std::make_unique<StrStoreW>(message));
    if (link->support)
        link->statusText = EditorLinkStoreSupport::intern(link->support->statusTexts, kCheckMediaType);
    // The link works: what it delivers is only not what the page says.
    link->status = linkstatus::kWarning;
}

// Runs on the calling thread and without a job, so media types are checked too. An empty slot
// raises an exception midway; the links before it stay refreshed.
void fileinfoclass::updateLinkArrayFromDLL(LinkOccurrenceArray *array)
{
    if (!array)
        return;
    for (uint32_t i = 0; i < array->logicalLength(); ++i)
        updateLinkFromDLL(linkAt(*array, i, kNullOccurrenceRefresh, kNullLinkRefresh), nullptr);
}

void fileinfoclass::updateLinkArrayFromDLL(LinkArray *array, LinkCheckJob *job)
{
    if (!array)
        return;
    // The records are distinct and the checker answers from any thread: a
    // run's many thousands of links are refreshed side by side.
    qx::support::parallelFor(array->logicalLength(), kLinksPerRefreshThread, [&](size_t i) {
        updateLinkFromDLL(linkAt(*array, uint32_t(i), kNullOccurrenceRefresh, kNullLinkRefresh), job);
    });
}

// Does nothing while the counts are current. Otherwise it refreshes first and counts second, since
// recount() reads the statuses the refresh writes. Option 8 skips the engine and counts the
// statuses already in the records.
void fileinfoclass::updateLinkArray(LinkOccurrenceArray *array, uint32_t options)
{
    if (!array || !countsStale(*array, options))
        return;
    if (!(options & 8))
        updateLinkArrayFromDLL(array);
    recount(*array);
}

// Follows the same steps for a run's distinct links; the job only matters to the refresh, where it
// can turn off the media-type check.
void fileinfoclass::updateLinkArray(LinkArray *array, LinkCheckJob *job, uint32_t options)
{
    if (!array || !countsStale(*array, options))
        return;
    if (!(options & 8))
        updateLinkArrayFromDLL(array, job);
    recount(*array);
}

// The value is applied only when bit 0 of the mask is set. The result is 0 in every case, also for
// a null document.
int fileinfoclass::setLinkCheckSuppressed(fileinfoclass *doc, int32_t on, uint8_t mask)
{
    if (doc && (mask & 0x1))
        doc->linkCheckSuppressed = on != 0;
    return 0;
}

// ---- queueing ----

void startBackgroundLinkChecks(LinkOccurrenceArray *array, LinkCheckJob *job)
{
    if (!array || array->logicalLength() == 0)
        return;
    // Set once, before the first link is queued, and only when no job drives the check.
    if (!job)
        checkedSetInteger(currentEngineConfiguration(), id::kCfgLinkCheckStart, 0);
    for (uint32_t i = 0; i < array->logicalLength(); ++i) {
        // Empty slots are skipped here, unlike in the refresh and the count, which raise an
        // exception for them.
        EditorLinkStore_Loc *loc = i < array->allocated ? array->items[i] : nullptr;
        EditorLinkStore_Main *link = loc ? loc->link : nullptr;
        if (!link || link->isLocal)
            continue;
        // Several occurrences can share one link record, so a later one finds the flag set and
        // does not queue it again. For a link with kNoAbsolutePath the job is still asked each
        // time, but its answer changes nothing here.
        if (link->flags & EditorLinkStore_Main::kQueued) {
            if (job && (link->flags & EditorLinkStore_Main::kNoAbsolutePath))
                job->fireLinkCanLinkCheck(*link);
            continue;
        }
        // The flag is set before the job is asked, so a link the job refuses is also marked and
        // its later occurrences do not queue it.
        link->flags |= EditorLinkStore_Main::kQueued;
        if (job && !job->fireLinkCanLinkCheck(*link))
            continue;
        queueLink(*link, job);
    }
}

void resetLinkCheckStateOfAll(PointerArrayManagerT<fileinfoclass> *list)
{
    if (!list)
        return;
    for (uint32_t i = 0; i < list->logicalLength(); ++i) {
        // Empty slots in the list are passed over.
        if (fileinfoclass *doc = i < list->allocated ? list->items[i] : nullptr)
            doc->resetLinkCheckState();
    }
}
