// Following links: which links of a checked target may become targets of
// the run (images never; the limit-to prefix, onTargetCanAdd, the kind of
// the parent and the extension lists decide the rest), and adding them to
// the job's followed targets with one level less of the depth limit. Links
// are compared after normalising their URLs, so one page is never fetched
// twice in a run. Runs on the engine work thread, under followLock.
#include "batch/jobs/batchwizardjobclass.h"

#include "core/batchwizclass.h"
#include "core/prgclass.h"
#include "documents/links/editorlinkstore.h"
#include "support/fileurls.h"
#include "support/jyxexception.h"
#include "support/jyxurl.h"
#include "support/linkpaths.h"
#include "support/textwords.h"

#include <QString>

#include <mutex>

namespace {

using T = BatchWizTargetClass;

constexpr uint32_t kFollowWithMediaCheck = 0x1;
constexpr const char16_t *kImageLinkType = u"img src";
constexpr const char16_t *kSessionId = u";jsessionid=";
constexpr const char16_t *kNotMade = u"BatchWizTargetClass::addFLLinks(): Exception 2011033007";
constexpr const char16_t *kFailedTag = u"BatchWizTargetClass::addFLLinks(): Exception 2011033006: ";

const BatchWizClass *wizard()
{
    return prg ? prg->batch.get() : nullptr;
}

bool startsWithNoCase(std::u16string_view text, const StrStoreW &prefix)
{
    return QStringView(text.data(), qsizetype(text.size())).startsWith(prefix.toQStringView(), Qt::CaseInsensitive);
}

bool startsWithNoCase(const StrStoreW &text, const StrStoreW &prefix)
{
    return startsWithNoCase(text.view(), prefix);
}

bool isWebAddress(const StrStoreW &text)
{
    const QStringView v = text.toQStringView();
    return v.startsWith(u"http:", Qt::CaseInsensitive) || v.startsWith(u"https:", Qt::CaseInsensitive);
}

// A local absolute path: a drive path, or a POSIX one.
bool isLocalAbsolutePath(const StrStoreW &text)
{
    const QStringView v = text.toQStringView();
    return hasDriveLetter(text, kDriveWithBackslash) || (v.startsWith(u'/') && !v.startsWith(u"//"));
}

bool inList(const StrStoreW &item, const StrStoreW *list)
{
    return list && !list->isEmpty() && item.findInCommaList(*list, 1) >= 0;
}

const StrStoreW *listOr(const StrStoreW *own, const StrStoreW *fallback)
{
    return own ? own : fallback;
}

void extensionOf(StrStoreW &ext, const StrStoreW &path)
{
    getFileExtension(ext, path, kExtensionAfterSeparator);
}

// The page a link leads to, in one form: a local path, or the URL with its
// scheme and host in lower case, no default port, no dot segments and no
// fragment.
StrStoreW followedText(const EditorLinkStore_Main &link)
{
    StrStoreW text = link.localPath && !link.localPath->isEmpty() ? *link.localPath : link.absoluteURL;
    if (text.toQStringView().startsWith(u"file:", Qt::CaseInsensitive)) {
        StrStoreW path(text);
        if (pathFromFileURL(path))
            return path;
    }
    if (!isWebAddress(text))
        return text;
    JyxURL url;
    url.setFlags(JyxURL::kNoWindowsPath);
    if (url.parse(text, nullptr) != 1)
        return text;
    StrStoreW normal;
    url.serialize(normal, JyxURL::kWithoutFragment);
    return normal;
}

int compareTargetPointersNoCase(const T *a, const T *b)
{
    return a->compareTargets(*b, 1);
}

// The first element equal to item by compare, else -1.
int findPointerLinear(const BatchTargetList &list, const T *item, int (*compare)(const T *, const T *))
{
    for (uint32_t i = 0; i < list.inarray; ++i) {
        if (list.items[i] && compare(item, list.items[i]) == 0)
            return int(i);
    }
    return -1;
}

int findTarget(const BatchTargetList &list, const T *item, bool noCase)
{
    const int index = list.findPointer(item, compareTargetPointers);
    if (index >= 0 || !noCase)
        return index < 0 ? -1 : index;
    return findPointerLinear(list, item, compareTargetPointersNoCase);
}

} // namespace

bool BatchWizTargetClass::canFollowLink(const EditorLinkStore_Main *link, uint32_t &out) const
{
    out = 0;
    if (!link)
        return false;
    if (link->linkType && link->linkType->equalsNoCase(kImageLinkType))
        return false;
    const StrStoreW &dest = link->localPath && !link->localPath->isEmpty() ? *link->localPath : link->absoluteURL;
    if (dest.isEmpty())
        return false;
    if (limitTo && !limitTo->isEmpty() && !startsWithNoCase(dest, *limitTo) &&
        !startsWithNoCase(link->linkText(), *limitTo))
        return false;
    if (job && !job->fireTargetCanAdd(link->absoluteURL))
        return false;
    // A page on the web can only lead to pages on the web; a file to files.
    if (isUrl() ? !isWebAddress(dest) : !isLocalAbsolutePath(dest))
        return false;
    StrStoreW u(dest);
    u.removeQueryString();
    u.removeFragment();
    StrStoreW ext;
    extensionOf(ext, u);
    const bool ownMediaTypes = isUrl() && mimeTypes && !mimeTypes->isEmpty();
    if (ext.isEmpty()) {
        if (ownMediaTypes)
            out |= kFollowWithMediaCheck;
        return true;
    }
    const BatchWizClass *w = wizard();
    const StrStoreW *noFollow = listOr(noFollowExtensions, w ? &w->noFollowExtensions : nullptr);
    const StrStoreW *follow = listOr(followExtensions, w ? &w->followExtensions : nullptr);
    if (inList(ext, noFollow))
        return false;
    if (inList(ext, follow))
        return true;
    const qsizetype session = u.toQStringView().indexOf(QStringView(kSessionId), 0, Qt::CaseInsensitive);
    if (session >= 0) {
        u.setStringLength(uint32_t(session) + 1); // n is the length plus one
        extensionOf(ext, u);
        if (ext.isEmpty())
            return true;
        if (inList(ext, noFollow))
            return false;
        if (inList(ext, follow))
            return true;
    }
    if (ownMediaTypes) {
        out |= kFollowWithMediaCheck;
        return true;
    }
    return false;
}

int BatchWizTargetClass::addFLLinks()
{
    if (!linkTable)
        return -1;
    if (job && job->noMoreTargets)
        return 1;
    if (depthLimit != -1 && depthLimit <= 0) {
        if (job)
            job->addMessage(3, u"Follow links depth limit reached. Not following any links in this target.",
                            BatchWizardJobClass::kMsgOrdinary);
        return 0;
    }
    const int32_t childDepth = depthLimit - 1 < 0 ? -1 : depthLimit - 1;
    BatchTargetList *followed = job ? &job->followTargets : nullptr;
    BatchTargetList *running = job ? &job->tempTargets : nullptr;
    uint32_t added = 0;
    try {
        std::unique_lock<std::recursive_mutex> hold;
        if (job)
            hold = std::unique_lock<std::recursive_mutex>(job->followLock);
        for (uint32_t i = 0; i < linkTable->inarray; ++i) {
            const EditorLinkStore_Loc *entry = linkTable->items[i];
            uint32_t out = 0;
            if (!entry || !entry->link || !canFollowLink(entry->link, out))
                continue;
            const StrStoreW text = followedText(*entry->link);
            std::unique_ptr<T> target = createFromText(job, &text, this, kMakeFollowedLink | kMakeNoListEntry);
            if (!target)
                throw JyxException(std::u16string_view(kNotMade));
            if (!followed)
                continue; // nothing to add to
            const bool noCase = job->isCaseInsensitiveTarget(target->targetText);
            const int waiting = findTarget(*followed, target.get(), noCase);
            const int inRun = waiting >= 0 ? -1 : findTarget(*running, target.get(), noCase);
            if (waiting >= 0) {
                T *known = followed->items[waiting];
                if (childDepth == -1 || (known->depthLimit != -1 && childDepth > known->depthLimit))
                    known->depthLimit = childDepth;
                continue;
            }
            if (inRun >= 0)
                continue;
            target->depthLimit = childDepth;
            if (out & kFollowWithMediaCheck)
                target->stateFlags |= kStateCheckMediaType;
            if (followed->addPointer(target.get(), compareTargetPointers) < 0)
                throw JyxException(std::u16string_view(u"addPointer() failed: Error 2003092400"));
            target.release();
            ++added;
        }
        if (followed)
            job->followTargetCount = int(followed->inarray);
    } catch (const JyxException &e) {
        // A worker thread shows no window: the failure is a line of the run.
        StrStoreW line(kFailedTag);
        line.appendExceptionText(e);
        if (job)
            job->addMessage(1, line, 0x83);
        throw;
    }
    if (job && job->isMessageLevelEnabled(2))
        job->addMessage(2,
                        StrStoreW(QStringLiteral("Added %1 new link %2 to follow.")
                                      .arg(added)
                                      .arg(added == 1 ? QStringLiteral("target") : QStringLiteral("targets"))),
                        BatchWizardJobClass::kMsgOrdinary);
    return 0;
}
