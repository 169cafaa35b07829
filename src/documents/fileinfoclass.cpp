/*
 * Keeps the record of one open document: its editor document, disk state, engine results,
 * messages, web request and undo and redo snapshots. Signals from the editor document mark the
 * cached text stale and refresh the modified state, which in turn updates the tab caption and the
 * document list. For the engine, sendDocumentToJob() feeds the text line by line and
 * setJobOptions() adds code page and request data. Text is read on the UI thread; callers on other
 * threads block until it has been taken there. Helpers find a record by its tab or its editor
 * document.
 */
#include "documents/fileinfoclass.h"

#include "core/engine/enginecalls.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "documents/tabinfoclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "engine_ids.h"
#include "support/utf8decode.h"

#include <QCoreApplication>
#include <QFile>
#include <QTabBar>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace id = qx::engine::id;

namespace {

void destroyDocument(fileinfoclass *doc)
{
    delete doc;
}

// Without an application object the answer is true, so callers read directly instead of queueing a
// call to a null instance.
bool onUiThread()
{
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

void fileinfoclass::installDestroyHook()
{
    PointerArrayItemTraits<fileinfoclass>::destroyHook = &destroyDocument;
}

fileinfoclass::fileinfoclass(OpenDocumentList *ownerList)
    : messages(std::make_unique<PointerArrayManagerExT<msginfoclass>>()), owner(ownerList),
      categories(std::make_unique<PointerArrayManagerT<StrStoreExW>>())
{
    installDestroyHook();
    document = new EditDocument();
    setupEditDocument(document, 0x40);
    // The tag leads from the editor document back to this record; the destructor resets it before
    // the document is handed on.
    document->setTag(this);
    messages->counters = std::make_unique<IntStoreW>(kCounterCount, 0);
    messages->isUnchanged = true;
    resultsSortState = getInteger(0x8000);
    // An edit only sets the flag. The text is copied at the next textSnapshot() call, so a run of
    // edits costs one copy.
    QObject::connect(document, &EditDocument::textChanged, document, [this] { m_snapshotStale = true; });
    QObject::connect(document, &EditDocument::modificationChanged, document, [this] { refreshModifiedState(); });
}

fileinfoclass::~fileinfoclass()
{
    documentsPort().updateOpenedDocumentsList(this, 2);
    freeSnapshots();
    clearResults(documentsPort().currentFileInfo() == this ? 3 : 1);
    retire(structureDocument);
    links.reset();
    linkSupport.reset();
    webRequest.reset();
    currentMessage = nullptr;
    messages.reset();
    categories.reset();
    if (document) {
        document->markers(0).clear();
        document->markers(1).clear();
        // Both lambdas capture this, and the document is handed to documentsPort() rather than
        // deleted here, so its signals must be cut before this record is gone.
        QObject::disconnect(document, nullptr, document, nullptr);
        document->setTag(nullptr);
    }
    retire(document);
    removeTemporaryCopies();
}

void fileinfoclass::retire(EditDocument *&doc)
{
    if (!doc)
        return;
    // The member is nulled before the call, so code reached from documentsPort() no longer finds
    // the document in this record.
    EditDocument *gone = doc;
    doc = nullptr;
    documentsPort().retireEditDocument(gone);
}

void fileinfoclass::removeTemporaryCopies()
{
    if (!tempCopyPath.isEmpty())
        QFile::remove(tempCopyPath.toQString());
    if (!browserCopyPath.isEmpty())
        QFile::remove(browserCopyPath.toQString());
    tempCopyPath.clear();
    browserCopyPath.clear();
}

void fileinfoclass::freeSnapshots()
{
    // The snapshots' own destructors come through here as well. If A.undoSnapshot is B and
    // B.redoSnapshot is A, deleting A must clear B's pointer first, or B would delete A a second
    // time.
    fileinfoclass *undo = undoSnapshot;
    fileinfoclass *redo = redoSnapshot;
    undoSnapshot = nullptr;
    redoSnapshot = nullptr;
    // A snapshot may point back at this object; unlink before deleting.
    for (fileinfoclass *snapshot : {undo, redo}) {
        if (!snapshot)
            continue;
        if (snapshot->undoSnapshot == this)
            snapshot->undoSnapshot = nullptr;
        if (snapshot->redoSnapshot == this)
            snapshot->redoSnapshot = nullptr;
        delete snapshot;
    }
}

// Takes over another record's state but not its text, messages or snapshots. Returns -2 for a null
// source and 0 otherwise. Option 2 leaves the source its results, option 4 leaves this record
// without an owner list.
int fileinfoclass::copyFrom(fileinfoclass *source, uint32_t options)
{
    if (!source)
        return -2;
    links.reset();
    linkSupport.reset();
    presetType = source->presetType;
    baseLocation = source->baseLocation;
    takeDiskState(*source);
    copyPath = source->copyPath;
    if (document && source->document) {
        document->setLineBreak(source->document->lineBreak());
        document->setActiveColorScheme(source->document->activeColorScheme());
        document->setActiveSyntaxScheme(source->document->activeSyntaxScheme());
    }
    type = source->type;
    contentFlags = source->contentFlags;
    flags = source->flags;
    longLineState = source->longLineState;
    validationMode = source->validationMode;
    lineCountAtRefresh = source->lineCountAtRefresh;
    resultsListView = source->resultsListView;
    tagCountListView = source->tagCountListView;
    linksListView = source->linksListView;
    lineListView = source->lineListView;
    resultsSortState = source->resultsSortState;
    tagCountSortState = source->tagCountSortState;
    linksSortState = source->linksSortState;
    signatureKind = source->signatureKind;
    editorCodePage = source->editorCodePage;
    editorUsesSignature = source->editorUsesSignature;
    resultFlags = source->resultFlags;
    tabColor = source->tabColor;
    // Both keep where the document came from, each in its own record, so
    // undo can still reload and neither frees the other's.
    webRequest = source->webRequest ? std::make_unique<fileinfoextraclass>(*source->webRequest) : nullptr;
    currentMessage = nullptr;
    undoSnapshot = nullptr;
    redoSnapshot = nullptr;
    // Deletes this record's own temporary files. The source's two paths are not copied, so each
    // file keeps a single record that removes it.
    removeTemporaryCopies();
    owner = (options & 4) ? nullptr : source->owner;
    if (options & 2) {
        clearResults(1);
    } else {
        // The result handle is taken over before source->clearResults() runs, so that the source
        // is cleared only once its values have been read.
        resultHandle = source->resultHandle;
        resultMode = source->resultMode;
        validationMode = source->validationMode;
        linkCheckSuppressed = source->linkCheckSuppressed;
        source->clearResults(9);
    }
    emptyMessages();
    return 0;
}

void fileinfoclass::takeDiskState(const fileinfoclass &source)
{
    path = source.path;
    hasDiskFile = source.hasDiskFile;
    fileTime = source.fileTime;
    fileSize = source.fileSize;
    hasFileTime = source.hasFileTime;
    lastDiskCheckTick = source.lastDiskCheckTick;
    diskCodePage = source.diskCodePage;
    diskUsesSignature = source.diskUsesSignature;
    savePoint = source.savePoint;
}

// Leaves currentMessage alone, which must not point into the list any more; copyFrom() nulls it
// before calling here.
void fileinfoclass::emptyMessages()
{
    messages->clear();
    messages->counters = std::make_unique<IntStoreW>(kCounterCount, 0);
    categories->clear();
}

// ---- tests ----

bool fileinfoclass::canReload() const
{
    // Tested first, so browser source stays reloadable even with kNotReloadable set. Otherwise a
    // file on disk or a request with an address is needed.
    if (flags & kBrowserSource)
        return true;
    if (flags & kNotReloadable)
        return false;
    return hasDiskFile || (webRequest && !webRequest->url.isEmpty());
}

bool fileinfoclass::isEditable() const
{
    return document && !document->isReadOnly();
}

bool fileinfoclass::isMarkupType() const
{
    return type == doctype::kHtml || type == doctype::kUnknown || type == doctype::kPhp;
}

bool fileinfoclass::isValidatable() const
{
    switch (type) {
    case doctype::kHtml:
    case doctype::kCss:
    case doctype::kPhp:
    case doctype::kJavaScript:
    case doctype::kJson:
        return true;
    default:
        // Other types qualify only while they hold engine results.
        return resultHandle >= 0;
    }
}

bool fileinfoclass::hasLines() const
{
    return !(flags & kBrowserSource) && document && document->lineCount() > 0;
}

bool fileinfoclass::isFromWeb() const
{
    // A disk file takes precedence: a downloaded page that has one no longer counts as from the
    // web, even though its request is kept.
    return !hasDiskFile && webRequest && !webRequest->url.isEmpty();
}

bool fileinfoclass::isUnicodeCodePage() const
{
    if (!document)
        return false;
    // These are the Windows identifiers for UTF-16 (1200, 1201), UTF-32 (12000, 12001), UTF-7
    // (65000) and UTF-8 (65001).
    switch (document->codePage()) {
    case 1200:
    case 1201:
    case 12000:
    case 12001:
    case 65000:
    case 65001:
        return true;
    default:
        return false;
    }
}

bool fileinfoclass::isModified() const
{
    return document && document->isModified();
}

bool allDocumentsSaved(const OpenDocumentList *list)
{
    // A missing list gives false, while an empty one gives true. Null entries are skipped.
    if (!list)
        return false;
    for (uint32_t i = 0; i < list->logicalLength(); ++i) {
        const fileinfoclass *doc = list->items[i];
        if (doc && doc->isModified())
            return false;
    }
    return true;
}

// ---- setters ----

void fileinfoclass::setResultHandle(int32_t handle, uint32_t options)
{
    if (handle < 0)
        return;
    // With option 2 the results already held win and the new handle is freed here, so the caller
    // gives up a valid handle in either case.
    if ((options & 2) && resultHandle >= 0) {
        checkedFreeHandle(handle, 0);
        return;
    }
    // Setting the same handle again must stop here, or clearResults(1) would run on the very
    // results about to be stored.
    if (handle == resultHandle)
        return;
    clearResults(1);
    resultHandle = handle;
    linkCheckSuppressed = false;
    // A negative answer is raised to 0 before the conversion, since -1 would become 4294967295
    // links.
    linkCount = uint32_t(std::max(0, getInteger(4)));
    assignScheme();
    flags |= kNewResults;
}

int fileinfoclass::setWebRequest(fileinfoextraclass *request, uint32_t options)
{
    // Takes ownership and deletes the previous request, so the pointer passed in must not be the
    // one already held. Null just drops the request and its HTTPS flag.
    webRequest.reset(request);
    if (!request) {
        flags &= ~kHttps;
        return 0;
    }
    if (options & 1)
        path = request->url;
    if (!(options & 2)) {
        const int32_t codePage = request->charsetCodePage();
        // A negative code page means the request names none, and the editor's present one stays.
        if (codePage >= 0)
            editorCodePage = codePage;
    }
    const bool https = (request->flags & fileinfoextraclass::kHttps) != 0;
    flags = https ? (flags | kHttps) : (flags & ~kHttps);
    return https ? 1 : 0;
}

void fileinfoclass::setURL(const StrStoreW &text)
{
    if (webRequest)
        webRequest->clearResponse();
    else
        webRequest = std::make_unique<fileinfoextraclass>();
    webRequest->url = text;
}

void fileinfoclass::setLocationFromBrowser(const StrStoreW &text, bool pin)
{
    if (flags & kBaseLocationPinned)
        return;
    // Set before the location is stored, so this call still takes effect and later ones are
    // ignored.
    if (pin)
        flags |= kBaseLocationPinned;
    const QStringView view = text.toQStringView();
    if (view.startsWith(u"res:", Qt::CaseInsensitive)) {
        baseLocation.clear();
    } else if (view.startsWith(u"file:///", Qt::CaseInsensitive)) {
        // A local path here is a POSIX path: keep the "/" after "file://".
        baseLocation.setQString(view.mid(7));
    } else {
        baseLocation = text;
    }
}

void fileinfoclass::setBrowserSourceMode(bool on)
{
    if (on) {
        if (flags & kBrowserSource)
            return;
        flags |= kBrowserSource;
        // Only the default colour is replaced, and leaving the mode resets only the mode's own
        // colour, so a tab colour chosen otherwise survives both switches.
        if (getTabColor() == clBtnFace)
            tabColor = kBrowserSourceTabColor;
        if (document)
            document->setReadOnly(false);
        return;
    }
    if (!(flags & kBrowserSource))
        return;
    flags &= ~kBrowserSource;
    if (getTabColor() == kBrowserSourceTabColor)
        tabColor = clBtnFace;
    assignScheme();
    writeTabCaption();
}

void fileinfoclass::writeTabCaption()
{
    tabinfoclass::UpdateTabCaption(&tabInfoList(), this, owner, 0);
}

void fileinfoclass::setSaved(bool saved)
{
    if (document)
        document->setModified(!saved);
    if (saved) {
        // One counter serves all documents, so each save gets a number of its own, starting at 1.
        // Two records share a number only when takeDiskState() copied it.
        static std::atomic<uint64_t> lastSavePoint{0};
        savePoint = ++lastSavePoint;
    }
    // If setModified() already triggered this through the signal, the second call finds the state
    // unchanged and does nothing more.
    refreshModifiedState();
}

int fileinfoclass::refreshModifiedState()
{
    const int unmodified = isModified() ? 0 : 1;
    // The signal handler and setSaved() both come here, so the caption, list and display are
    // touched only when the state flips, not at each call.
    if (unmodified != lastUnmodifiedState) {
        if (owner)
            writeTabCaption();
        documentsPort().updateOpenedDocumentsList(this, 4);
        lastUnmodifiedState = unmodified;
        documentsPort().showModifiedState(this);
    }
    return unmodified;
}

int fileinfoclass::resetLinkCheckState()
{
    if (!links)
        return 0;
    // A link without an absolute URL stays marked: there is nothing to check.
    for (uint32_t i = 0; i < links->logicalLength(); ++i) {
        EditorLinkStore_Loc *loc = links->items[i];
        EditorLinkStore_Main *link = loc ? loc->link : nullptr;
        if (link && !link->isLocal && !(link->flags & EditorLinkStore_Main::kNoAbsolutePath))
            link->flags &= ~EditorLinkStore_Main::kQueued;
    }
    // This is links->inarray, not the number of links that were reset.
    return int(links->inarray);
}

int32_t fileinfoclass::setValidationMode(int32_t mode)
{
    const int32_t previous = validationMode;
    validationMode = mode;
    return previous;
}

// ---- tab lookups ----

int getTabIndexOfFileInfo(QTabBar *tabControl, const fileinfoclass *doc)
{
    if (!tabControl)
        return -1;
    // A null document asks for the current tab, whereas one without a tab gives -1.
    if (!doc)
        return tabControl->currentIndex();
    for (int i = 0; i < tabControl->count(); ++i) {
        if (tabDocument(tabControl, i) == doc)
            return i;
    }
    return -1;
}

fileinfoclass *getFileInfoOfTab(QTabBar *tabControl, int index)
{
    if (!tabControl || tabControl->count() == 0)
        return nullptr;
    if (index == -1)
        index = tabControl->currentIndex();
    // Checked after -1 has been replaced by the current tab, because QTabBar itself reports -1
    // when no tab is current.
    if (index < 0 || index >= tabControl->count())
        return nullptr;
    return tabDocument(tabControl, index);
}

fileinfoclass *findFileInfoByDocument(const OpenDocumentList *list, const EditDocument *component, uint32_t options)
{
    // Without option 1 nothing is looked up and the result is null.
    if (!(options & 1) || !list || !component)
        return nullptr;
    for (uint32_t i = 0; i < list->logicalLength(); ++i) {
        fileinfoclass *doc = list->items[i];
        if (doc && doc->document == component)
            return doc;
    }
    return nullptr;
}

// ---- engine job input ----

int32_t engineLineBreakOf(int editorLineBreak)
{
    switch (editorLineBreak) {
    case EditDocument::kLf:
        return id::kLineBreakLf;
    case EditDocument::kCr:
        return id::kLineBreakCr;
    default:
        return id::kLineBreakCrLf;
    }
}

int editorLineBreakForSaveFormat(int32_t saveFileFormat)
{
    switch (saveFileFormat) {
    case 2:
        return EditDocument::kLf;
    case 3:
        return EditDocument::kCr;
    default:
        return EditDocument::kCrLf;
    }
}

namespace {

// Multiplying kOnes by a byte repeats it eight times: '\n' gives 0x0A0A0A0A0A0A0A0A. XOR with that
// turns each line feed into a zero byte. hasZeroByte() then subtracts 1 from each byte: 0x00
// borrows and gets its high bit set, while "& ~v" drops bytes that had that bit before.
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// Whether any of the eight bytes is zero.
bool hasZeroByte(uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; }

// Decodes the line that starts at `at` into `out` (terminated) as
// QString::fromUtf8 would, without a string per line, and returns where
// its text ends (its line break or the end). `plain` turns false at
// anything but plain UTF-8 (a byte-order mark included): such a line is
// left to QString's own decoding.
qsizetype decodeLine(const char *data, qsizetype size, qsizetype at, std::vector<char16_t> &out, bool &plain)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *p = begin + at;
    const unsigned char *end = begin + size;
    size_t n = 0;
    // Makes room for `more` units plus the terminator. The buffer at least doubles when it grows
    // and never shrinks, so lines after a long one rarely allocate.
    const auto room = [&](size_t more) {
        if (out.size() < n + more + 1)
            out.resize(std::max(out.size() * 2, n + more + 1));
    };
    plain = true;
    while (p < end) {
        if (plain && end - p >= 8) {
            // Eight ASCII bytes without a break, the usual case, at once.
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            // A break or non-ASCII byte among the eight sends one character down the slow path,
            // and the block test is tried again behind it. In "hello\nworld" the five letters
            // before the break go singly. Only a yes or no is needed, so byte order does not
            // matter.
            if (!(word & kHighBits) && !hasZeroByte(word ^ (kOnes * '\n')) && !hasZeroByte(word ^ (kOnes * '\r'))) {
                room(8);
                for (size_t k = 0; k < 8; ++k)
                    out[n + k] = p[k];
                n += 8;
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c == '\n' || c == '\r')
            break;
        // The rest of an irregular line is only scanned for its end. That works bytewise, because
        // 0x0A and 0x0D never occur inside a multibyte UTF-8 sequence.
        if (!plain) {
            ++p;
            continue;
        }
        room(2);
        char32_t point = 0;
        const int length = qx::support::decodeUtf8(p, end, point);
        // A byte-order mark in the text is left to QString too.
        plain = length != 0 && point != 0xFEFF;
        if (!plain) {
            ++p;
            continue;
        }
        // Code points above 0xFFFF need two UTF-16 units, which is why room(2) was asked for:
        // U+1F600 becomes D83D DE00.
        if (point > 0xFFFF) {
            out[n++] = QChar::highSurrogate(point);
            out[n++] = QChar::lowSurrogate(point);
        } else {
            out[n++] = char16_t(point);
        }
        p += length;
    }
    room(0);
    out[n] = 0;
    return p - begin;
}

// A text and its line count taken together. The editor frees and moves its
// text on the UI thread, so another thread has them taken there, as
// fileinfoclass::textSnapshot() does.
struct LinesSnapshot {
    QByteArray utf8;
    int lines = 0;
};

LinesSnapshot takeLinesSnapshot(EditDocument *editorDocument)
{
    if (onUiThread())
        return {editorDocument->utf8View(), editorDocument->lineCount()}; // walked before any edit can run
    LinesSnapshot snapshot;
    // The caller sleeps until the lambda has run, so capturing the local by reference works. On
    // the UI thread itself this would deadlock, hence the test above; nor may the UI thread be
    // waiting for the caller.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [editorDocument, &snapshot] { snapshot = {editorDocument->utf8Text(), editorDocument->lineCount()}; },
        Qt::BlockingQueuedConnection);
    return snapshot;
}

} // namespace

void sendDocumentToJob(EditDocument *editorDocument, int32_t job, const fileinfoclass *doc)
{
    if (!pyx.PYXSetInteger || !pyx.PYXSetStringW)
        return;
    // The reset comes before the null check, so a missing document leaves the job without old
    // lines.
    pyx.PYXSetInteger(job, id::kJobReset, 0);
    if (!editorDocument)
        return;
    // A tool's output keeps the document's own line breaks.
    if (doc)
        pyx.PYXSetInteger(job, id::kJobLineBreak, engineLineBreakOf(editorDocument->lineBreak()));
    // Walk the lines of the UTF-8 text, each decoded into one reused buffer
    // in the pass that finds its end.
    const LinesSnapshot snapshot = takeLinesSnapshot(editorDocument);
    const int lines = snapshot.lines;
    const char *data = snapshot.utf8.constData();
    const qsizetype size = snapshot.utf8.size();
    qsizetype at = 0;
    std::vector<char16_t> line(256);
    // A position equal to size is still a line, the empty one after a final break. "a\r\nb\n" has
    // size 5 and three lines: they start at 0, 3 and 5, and the last is sent empty.
    for (int i = 0; i < lines && at <= size; ++i) {
        bool plain = true;
        qsizetype end = decodeLine(data, size, at, line, plain);
        if (plain) {
            pyx.PYXSetStringW(job, id::kJobLine, line.data());
        } else {
            const QString decoded = QString::fromUtf8(data + at, end - at);
            pyx.PYXSetStringW(job, id::kJobLine, reinterpret_cast<const char16_t *>(decoded.utf16()));
        }
        // Steps onto the '\n' of a CR LF pair so that the two count as one break, matching the
        // editor's line count.
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
            ++end;
        at = end + 1;
    }
}

void fileinfoclass::setJobOptions(int32_t job) const
{
    if (job < 0 || !pyx.PYXSetFlag)
        return;
    setJobCodePage(job, editorCodePage);
    pyx.PYXSetFlag(job, id::kJobFlags, id::kJobUnicodeCodePage, isUnicodeCodePage() ? 1 : 0);
    // The signature mark and the HTTPS flag are passed only when set; otherwise the job keeps what
    // it has.
    if (signatureKind != 0)
        pyx.PYXSetInteger(job, id::kJobDiskMark, int32_t(signatureKind));
    if (flags & kHttps)
        pyx.PYXSetFlag(job, id::kJobMarkFlags, id::kMarkHttps, 1);
    if (webRequest)
        webRequest->passToJob(job);
}

int startLinkCheckJob(uint32_t options)
{
    if (!pyx.PYXGetInteger3EZ || !pyx.PYXGetNewHandle)
        return -1;
    // Returns 2 when a check is already running, 0 when the job ran, -1 without the engine calls
    // or a handle, -2 when the job kind is refused and -3 when the run fails.
    if (pyx.PYXGetInteger3EZ(id::kLinkChecksRunning) > 0)
        return 2;
    const int32_t job = pyx.PYXGetNewHandle(id::kKindJob);
    if (job < 0)
        return -1;
    if (checkedSetInteger(job, id::kJobKind, id::kDocLinkCheck) < 0) {
        checkedFreeHandle(job, 0);
        return -2;
    }
    if (options & 8)
        pyx.PYXSetFlag(job, id::kJobFlags, id::kJobLinkCheckOption, 1);
    if (options & 0x20)
        pyx.PYXSetFlag(job, id::kJobFlags, id::kJobBatch, 1);
    // The options add up to one number: none gives 1, 0x10 alone gives 0, and 2, 4 and 0x10
    // together give 3 + 4 - 1 = 6.
    int32_t argument = (options & 2) ? 3 : 1;
    if (options & 4)
        argument += 4;
    if (options & 0x10)
        argument -= 1;
    const int32_t result = checkedRunJob(0, currentEngineConfiguration(), job, argument);
    // The job is freed before the result is tested, so a failed run does not leak it. A result
    // that is not negative is a handle too and is freed below.
    checkedFreeHandle(job, 0);
    if (result < 0)
        return -3;
    checkedFreeHandle(result, 0);
    return 0;
}

// ---- text snapshot ----

std::shared_ptr<const QString> fileinfoclass::textSnapshot() const
{
    if (onUiThread()) {
        std::lock_guard lock(m_snapshotLock);
        if (m_snapshotStale || !m_snapshot) {
            // An edit leads to a new string rather than a change to the old one, so holders of an
            // earlier snapshot keep their text. Calls without an edit in between share one string.
            m_snapshot = std::make_shared<const QString>(document ? document->text() : QString());
            m_snapshotStale = false;
        }
        return m_snapshot;
    }
    // The UI thread makes it: the text is whole, before or after an edit.
    std::shared_ptr<const QString> snapshot;
    // The queued call enters this method again on the UI thread and takes the branch above. The
    // lock is not held here, because the UI thread needs it while this thread waits.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this, &snapshot] { snapshot = textSnapshot(); }, Qt::BlockingQueuedConnection);
    return snapshot;
}
