// A target's life: construction, copies for a run, creation from a text or
// a web request, its setters and flags, its order, and compacting it when a
// run is done with it.
#include "batch/targets/batchwiztargetclass.h"

#include "batch/targets/batchwizclass2.h"
#include "batch/targets/batchwiztargetextraclass.h"
#include "batch/targets/targetpaths.h"
#include "batch/targets/targetlist.h"
#include "batch/targets/targetlistmodel.h"
#include "batch/targets/targetpools.h"
#include "core/engine/enginecalls.h"
#include "core/engine/engineentrypoints.h"
#include "documents/web/fileinfoextraclass.h"
#include "engine_ids.h"
#include "support/jyxexception.h"
#include "support/jyxurl.h"
#include "support/linkpaths.h"
#include "support/textcompare.h"

#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <new>

namespace {

namespace id = qx::engine::id;

using T = BatchWizTargetClass;

// Asks the file system, so a path that does not exist there is not a folder.
bool namesFolder(const StrStoreW &path)
{
    return !path.isEmpty() && QFileInfo(path.toQString()).isDir();
}

bool beginsWithHttp(const StrStoreW &text)
{
    const std::u16string_view v = text.view();
    return qx::support::startsWith(v, u"http:", true) || qx::support::startsWith(v, u"https:", true);
}

// <0, 0, >0 of two optional texts with case; a missing text counts as empty.
int compareWithCase(const StrStoreW *a, const StrStoreW *b)
{
    const std::u16string_view va = a ? a->view() : std::u16string_view();
    const std::u16string_view vb = b ? b->view() : std::u16string_view();
    return va.compare(vb);
}

int compareNoCase(const StrStoreW &a, const StrStoreW &b)
{
    return qx::support::compareNoCase(a.getString(), b.getString());
}

// The kind of a followed link's text: URL, local path or none.
uint32_t followedLinkKind(const StrStoreW &text)
{
    // A text that is neither a web address nor a local path gets no kind bit, so the target made
    // from it ranks below the three known kinds.
    if (!batchpaths::isLocalPath(text))
        return 0;
    // The separator test comes first: a path that ends in one counts as a folder even when nothing
    // exists there, and the disk is not asked.
    return batchpaths::endsWithSeparator(text) || namesFolder(text) ? T::kKindFolder : T::kKindFile;
}

// A followed link's text without its fragment and, when query strings are
// ignored, without its query.
void trimFollowedLink(StrStoreW &text)
{
    const batchwizclass2 *options = currentListOptions();
    // Without current list options, query strings are treated as ignored, which agrees with the
    // default option word 0xFFFF, where bit 0x1 is set.
    if (!options || (options->optionFlags & batchwizclass2::kIgnoreQueryStrings)) {
        // Cutting at the question mark also drops a fragment behind it: "page?x=1#top" becomes
        // "page". Only a text without a query needs the separate fragment step.
        if (text.truncateAtChar(u'?') < 0)
            text.removeFragment();
    } else {
        text.removeFragment();
    }
}

} // namespace

TargetJobErrorSink BatchWizTargetClass::s_jobErrorSink = nullptr;

// One sink serves the targets of all jobs, which is why it receives the job as an argument. A
// second call replaces the first sink.
void setTargetJobErrorSink(TargetJobErrorSink sink)
{
    BatchWizTargetClass::s_jobErrorSink = sink;
}

// ---- construction ----

BatchWizTargetClass::BatchWizTargetClass(BatchWizardJobClass *owner) : job(owner)
{
    // Only the counts are reset here; the flag word is set as a whole on the next line.
    resetResults(kResetCounts);
    flags = kInitialFlags;
}

BatchWizTargetClass::~BatchWizTargetClass()
{
    // The list entry was constructed with a pointer to this target, so it goes first, while the
    // other fields still exist.
    listEntry.reset();
    reportSection.reset();
    linkTable.reset();
    if (webRequest) {
        stateFlags |= kStateRequestReleased;
        // The path is held by the request record, so the downloaded file has to be removed before
        // the record is released.
        if (!webRequest->bodyFilePath.isEmpty())
            QFile::remove(webRequest->bodyFilePath.toQString());
        webRequest.reset();
    }
    m_parentPathCache.reset();
    errorList.reset();
    // Handles start at -1, and zero is a valid handle, hence the test for not negative.
    if (resultHandle >= 0)
        checkedFreeHandleAndReset(resultHandle, 0);
    if (jobHandle >= 0)
        checkedFreeHandleAndReset(jobHandle, 0);
}

batchwiztargetextraclass &BatchWizTargetClass::ensureListEntry()
{
    if (!listEntry) {
        // The non-throwing new turns a failed allocation into the program's own exception type
        // with its identifying text, in place of std::bad_alloc.
        listEntry.reset(new (std::nothrow) batchwiztargetextraclass(this));
        if (!listEntry)
            throw EOutOfMemoryError(std::u16string_view(kListEntryFailed));
    }
    return *listEntry;
}

// Copies settings and counts but not what belongs to one run: link table, report lines, error list
// and engine handles stay with the source. Each handle therefore keeps a single owner that frees
// it.
std::unique_ptr<BatchWizTargetClass> BatchWizTargetClass::clone(uint32_t cloneFlags) const
{
    auto copy = std::make_unique<BatchWizTargetClass>(job);
    copy->warningLinks = warningLinks;
    copy->daysLimit = daysLimit;
    copy->errors = errors;
    copy->warnings = warnings;
    copy->badLinks = badLinks;
    copy->misspellings = misspellings;
    copy->repeatedWords = repeatedWords;
    // An atomic cannot be assigned from another atomic, so the value is loaded first. This
    // replaces the initial flags the constructor set.
    copy->flags = flags.load();
    copy->stateFlags = stateFlags.load();
    copy->depthLimit = depthLimit;
    copy->limitTo = limitTo;
    copy->followExtensions = followExtensions;
    copy->noFollowExtensions = noFollowExtensions;
    copy->mimeTypes = mimeTypes;
    copy->targetText = targetText;
    if (webRequest)
        copy->webRequest = std::make_unique<fileinfoextraclass>(*webRequest);
    // The clone keeps a plain pointer back to its source, through which results are written, so
    // the source must outlive every use of it. The cast is needed because clone is const.
    copy->origin = const_cast<BatchWizTargetClass *>(this);
    if (!(cloneFlags & kCloneNoListEntry) && listEntry)
        copy->ensureListEntry().copyFrom(*listEntry);
    if ((cloneFlags & kCloneResolveUrl) && isUrl()) {
        // The base is a separate copy because the call rewrites targetText, which would otherwise
        // be its input and output at once.
        const StrStoreW base(copy->targetText);
        resolveLinkAgainstTargetURL(copy->targetText, base.getString());
    }
    // The text was assigned directly and not through setTargetText, so its parent path has to be
    // made here.
    copy->settleText();
    return copy;
}

std::unique_ptr<BatchWizTargetClass> BatchWizTargetClass::cloneForJob(uint32_t cloneFlags) const
{
    if (!(cloneFlags & kCloneForJob))
        return nullptr;
    auto copy = clone(cloneFlags);
    if (cloneFlags & kCloneOptions)
        copy->copyOptionsFrom(*this, kCloneOptions);
    if (cloneFlags & kCloneFollowFlag)
        copy->flags |= flags & kFollowLinks;
    return copy;
}

void BatchWizTargetClass::copyOptionsFrom(const BatchWizTargetClass &other, uint32_t cloneFlags)
{
    if (cloneFlags & kCloneOptions) {
        daysLimit = other.daysLimit;
        depthLimit = other.depthLimit;
        limitTo = other.limitTo;
        followExtensions = other.followExtensions;
        noFollowExtensions = other.noFollowExtensions;
        mimeTypes = other.mimeTypes;
    }
    // The bits are only added, so a target that already follows links keeps doing so even when the
    // other does not.
    if (cloneFlags & kCloneFollowFlag)
        flags |= other.flags & (kFollowLinks | kIncludeSubfolders);
}

// The branches run from followed link down to URL and the first match wins, whatever other kind
// bits are set. With no match the target keeps its text but gets no kind bit. The kind is
// collected first and added to the flags once at the end.
std::unique_ptr<BatchWizTargetClass> BatchWizTargetClass::createFromText(BatchWizardJobClass *owner,
                                                                         const StrStoreW *text,
                                                                         BatchWizTargetClass *parent,
                                                                         uint32_t kindFlags)
{
    if (!text)
        return nullptr;
    if ((kindFlags & kMakeFollowedLink) && !parent)
        return nullptr;
    auto target = std::make_unique<BatchWizTargetClass>(owner);
    // The entry is tied to the list view now, but no row is made; that is left to updateListItem.
    if (!(kindFlags & kMakeNoListEntry))
        target->ensureListEntry().setListView(wizardTargetListView());
    uint32_t kind = 0;
    if (kindFlags & kMakeFollowedLink) {
        target->targetText = *text;
        trimFollowedLink(target->targetText);
        target->origin = parent;
        // The parent's limits and its follow and subfolder flags pass on to the link, so the
        // limits set on a root target reach the targets found through it.
        target->copyOptionsFrom(*parent, kCloneOptions | kCloneFollowFlag);
        if (beginsWithHttp(*text)) {
            target->webRequest = std::make_unique<fileinfoextraclass>();
            target->webRequest->initFrom(parent->webRequest.get(), fileinfoextraclass::kInheritAgent);
            // The request gets the trimmed text, so the record and the target text name the same
            // address.
            target->webRequest->url = target->targetText;
            kind = kKindUrl;
        } else {
            kind = followedLinkKind(*text);
        }
    } else if (kindFlags & kMakeFileOrFolder) {
        target->targetText = *text;
        // The disk decides between the two kinds; a missing path becomes a file.
        kind = namesFolder(*text) ? kKindFolder : kKindFile;
    } else if (kindFlags & kMakeFile) {
        target->targetText = *text;
        kind = kKindFile;
    } else if (kindFlags & kMakeFolder) {
        target->targetText = *text;
        // With kMakeWithSubfolders the kind is 0x2 | 0x8 = 0xA, and added to the initial flags
        // 0x3FC00010 it gives 0x3FC0001A. Without kMakeFolder the subfolder bit has no effect
        // here.
        kind = kKindFolder | ((kindFlags & kMakeWithSubfolders) ? kIncludeSubfolders : 0);
    } else if (kindFlags & kMakeUrl) {
        target->targetText = *text;
        target->webRequest = std::make_unique<fileinfoextraclass>();
        target->webRequest->url = *text;
        kind = kKindUrl;
    } else {
        target->targetText = *text;
    }
    target->flags |= kind;
    target->settleText();
    return target;
}

std::unique_ptr<BatchWizTargetClass> BatchWizTargetClass::createFromRequest(BatchWizardJobClass *owner,
                                                                            std::unique_ptr<fileinfoextraclass> request,
                                                                            uint32_t kindFlags)
{
    if (!request)
        return nullptr;
    auto target = std::make_unique<BatchWizTargetClass>(owner);
    if (!(kindFlags & kMakeNoListEntry))
        target->ensureListEntry().setListView(wizardTargetListView());
    // The address must be copied before the next line moves the record away, since request is null
    // afterwards.
    target->targetText = request->url;
    target->webRequest = std::move(request);
    target->flags |= kKindUrl;
    target->settleText();
    return target;
}

// ---- setters and flags ----

void BatchWizTargetClass::setIntValue(BatchTargetList *list, int32_t value, uint32_t selector)
{
    // The selectors are tested in turn and each handled one returns, so a combined selector word
    // changes a single value.
    if (selector & kIntFlags) {
        const uint32_t old = flags;
        flags = uint32_t(value);
        if (old != flags && list)
            list->isUnchanged = false;
        // The exclusive or leaves just the bits that differ: going from 0x3FC00010 to 0x3FC00000
        // leaves 0x10, the process bit, and the row is refreshed. Other flag changes do not touch
        // the row here.
        if ((old ^ flags) & kProcess)
            updateListItem(0x50);
        return;
    }
    if (selector & kIntSendCredentials) {
        if (!webRequest)
            return;
        if (value)
            webRequest->flags |= fileinfoextraclass::kSendCredentials;
        else
            webRequest->flags &= ~fileinfoextraclass::kSendCredentials;
        return;
    }
    if (selector & kIntDepthLimit) {
        // The limit is clamped before the comparison, so -5 given to a target already at -1 does
        // not mark the list changed.
        const int32_t limit = value < -1 ? -1 : value;
        if (limit != depthLimit && list)
            list->isUnchanged = false;
        depthLimit = limit;
    }
}

void BatchWizTargetClass::setTargetText(std::u16string_view text)
{
    // Compared before the text is overwritten; afterwards the difference could no longer be seen.
    const bool changed = targetText.view() != text;
    targetText.setStringAndStringLength_NoTerminatingNull(text.data(), uint32_t(text.size()));
    // The request's address is kept equal to the target text, even when the text itself has not
    // changed.
    if (webRequest)
        webRequest->url = targetText;
    if (!changed)
        return;
    // The cached icon was found for the old text and has to be looked up again.
    if (listEntry)
        listEntry->iconKnown = false;
    // The parent path follows the new text (a renamed target would otherwise
    // keep sorting and reporting under its old folder).
    m_parentLength = -2;
    m_parentPathCache.reset();
    // Must follow the two resets above, since it makes the parent path anew from the new text.
    settleText();
}

void BatchWizTargetClass::settleText()
{
    // One extra unit is allowed for the terminating null: a text of 10 units is left alone at
    // capacity 11 and shrunk at 12.
    if (targetText.hasBuffer() && targetText.getCapacity() > targetText.getStringLength() + 1)
        targetText.shrinkToFit();
    // The result is dropped on purpose. The call is made to fill the mutable parent path fields
    // now, so that later const calls find them ready.
    parentPath();
}

void BatchWizTargetClass::setStringValue(std::u16string_view text, uint32_t selector)
{
    // The target text is passed on as a view, without the temporary copy the other selectors need.
    if (selector & kSetTarget) {
        setTargetText(text);
        return;
    }
    StrStoreW value;
    value.setStringAndStringLength_NoTerminatingNull(text.data(), uint32_t(text.size()));
    setStringValue(&value, selector);
}

void BatchWizTargetClass::setStringValue(const char16_t *text, uint32_t selector)
{
    if (!text) {
        // The cast selects the StrStoreW overload; a bare nullptr would fit both pointer
        // overloads.
        setStringValue(static_cast<const StrStoreW *>(nullptr), selector);
        return;
    }
    const StrStoreW value(text);
    setStringValue(&value, selector);
}

void BatchWizTargetClass::setStringValue(const StrStoreW *text, uint32_t selector)
{
    // Past this line a null text is expected only for the two selectors named, so the other
    // branches use the pointer without a test of their own.
    if (!text && !(selector & (kSetLimitTo | kSetReserved)))
        return;
    if (selector & kSetTarget) {
        setTargetText(text->view());
    } else if (selector & kSetAgent) {
        // Request settings are dropped silently for a target without a web request record, such as
        // a file or folder.
        if (webRequest)
            webRequest->setAgent(text->getString());
    } else if (selector & kSetUserName) {
        if (webRequest && webRequest->userName().view() != text->view())
            webRequest->setUserName(*text);
    } else if (selector & kSetPassword) {
        if (webRequest && webRequest->password().view() != text->view())
            webRequest->setPassword(*text);
    } else if (selector & kSetLimitTo) {
        // The field points into a shared pool and is not owned, so targets can share one text. It
        // must not be deleted or edited through the pointer.
        limitTo = text ? limitToPool().intern(text->view()) : nullptr;
    } else if (selector & kSetReserved) {
        throw JyxException(std::u16string_view(kReservedSetText));
    } else if (selector & kSetError) {
        if (text->isEmpty())
            return;
        // The error list is made with the first error, so a null list means none has been added.
        if (!errorList)
            errorList = std::make_unique<ErrorStoreW>();
        errorList->addError(kTargetErrorCode, text->getString());
    } else if (selector & kSetAcceptLanguage) {
        if (webRequest)
            webRequest->acceptLanguage = *text;
    }
}

bool BatchWizTargetClass::setFlag(uint32_t bits, bool on, uint32_t options)
{
    // Read before either change below, because the result reports the earlier state. One set bit
    // is enough: flags 0x90 with bits 0x88 gives true.
    const bool wasSet = flags & bits;
    if (!on) {
        flags &= ~bits;
        return wasSet;
    }
    flags |= bits;
    // The comparison is exact, so 0x80 fills in a limit but 0x88, with the subfolder bit added,
    // does not. A limit that is already set is kept.
    if ((options & 1) && bits == kFollowLinks && (!limitTo || limitTo->isEmpty())) {
        StrStoreW base;
        getBaseFolder(base, nullptr);
        // A target for which no base folder can be found keeps its empty limit.
        if (!base.isEmpty())
            limitTo = limitToPool().intern(base.view());
    }
    return wasSet;
}

void BatchWizTargetClass::resetResults(uint32_t resetFlags)
{
    if (resetFlags & (kResetCounts | kResetForRun)) {
        // These four go to -1 and the link counts to 0, the same values a new target has. A
        // finished count of 0 thus stays distinct from no count.
        errors = -1;
        warnings = -1;
        misspellings = -1;
        repeatedWords = -1;
        badLinks = 0;
        warningLinks = 0;
    }
    if (resetFlags & kResetForRun) {
        // 0x120 is kProcessed (0x20) with kDownloadStarted (0x100), so the target can be
        // downloaded and processed again.
        flags &= ~uint32_t(0x120);
        stateFlags &= ~kStateFailed;
    }
    if (resetFlags & kResetSetProcess)
        flags |= kProcess;
    if (resetFlags & kResetClearProcessed)
        flags &= ~kProcessed;
}

void BatchWizTargetClass::compactAfterProcessing()
{
    const auto shrink = [](StrStoreW *s) {
        if (s && s->hasBuffer() && s->getCapacity() > s->getStringLength() + 1)
            s->shrinkToFit();
    };
    // Not the target text or its parent path: the job thread reads them
    // meanwhile (ordering followed links, naming a link's page), so they are
    // made to size when set instead.
    shrink(&m_anchorId);
    // The engine function is reached through a pointer that can be null, in which case the hint is
    // skipped. The handle itself stays open until the destructor frees it.
    if (jobHandle >= 0 && pyx.PYXSetInteger)
        pyx.PYXSetInteger(jobHandle, id::kJobRelease, 1);
    if (resultHandle >= 0 && pyx.PYXSetInteger)
        pyx.PYXSetInteger(resultHandle, id::kResRelease, 1);
    compactLinkArray(linkTable.get());
}

uint32_t BatchWizTargetClass::extractedLinkCount() const
{
    if (!linkTable)
        return 0;
    // If 500 links were found and the table was later cut to 20, the count kept in linksExtracted
    // still gives 500; at -1 the table's own length is used.
    return linksExtracted >= 0 ? uint32_t(linksExtracted) : linkTable->inarray;
}

void compactLinkArray(LinkOccurrenceArray *linkTable)
{
    if (!linkTable)
        return;
    for (uint32_t i = 0; i < linkTable->inarray; ++i) {
        // Entries and their link pointers may be null, so both are tested before use.
        EditorLinkStore_Loc *entry = linkTable->items[i];
        if (entry && entry->link)
            entry->link->compact();
    }
    linkTable->shrinkArrayLength();
}

// ---- order ----

int BatchWizTargetClass::compareTargets(const BatchWizTargetClass &other, uint32_t options) const
{
    const int rank = getKindRank();
    const int otherRank = other.getKindRank();
    // Ranks run 0 unknown, 1 URL, 2 folder, 3 file. A URL against a file gives 1 - 3 = -2, so URLs
    // sort before folders and folders before files.
    if (rank != otherRank)
        return rank - otherRank;
    if (rank >= 2 && !isOpenDocument() && !other.isOpenDocument()) {
        // Comparing parents first keeps the entries of one folder together. Open documents skip
        // this branch, as their parent path is empty, and are ordered by text alone.
        const int byParent = batchpaths::comparePaths(parentPath(), other.parentPath());
        return byParent != 0 ? byParent : batchpaths::comparePaths(targetText, other.targetText);
    }
    const bool withCase = isUrl() && !(options & 1);
    const int byText = withCase ? targetText.view().compare(other.targetText.view())
                                : compareNoCase(targetText, other.targetText);
    // Beyond this point both are URLs with equal text, and only their request records can tell
    // them apart. If either has no record, they count as equal.
    if (byText != 0 || !isUrl() || !other.isUrl() || !webRequest || !other.webRequest)
        return byText;
    const fileinfoextraclass &a = *webRequest;
    const fileinfoextraclass &b = *other.webRequest;
    if (const int byAgent = compareWithCase(a.agent, b.agent))
        return byAgent;
    // User name and password take part only when both requests send them; stored but unsent
    // credentials do not separate two targets.
    if ((a.flags & fileinfoextraclass::kSendCredentials) && (b.flags & fileinfoextraclass::kSendCredentials)) {
        if (const int byUser = a.userName().view().compare(b.userName().view()))
            return byUser;
        if (const int byPassword = a.password().view().compare(b.password().view()))
            return byPassword;
    }
    // Missing POST data compares like empty data, so a plain request and one with an empty body
    // are equal here.
    return compareWithCase(a.postData.get(), b.postData.get());
}

int compareTargetPointers(const BatchWizTargetClass *a, const BatchWizTargetClass *b)
{
    // Both pointers must be valid. With options 0, URLs that differ only in case stay separate
    // entries.
    return a->compareTargets(*b, 0);
}
