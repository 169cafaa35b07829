// The file side of a document: loading, code pages, saving to its path or
// to copies, the on-disk change check, reloads, tool output and the
// snapshots of the last major change.
#include "documents/fileinfoclass.h"

#include "core/engine/engineentrypoints.h"
#include "core/globalconfigclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/prgclass.h"
#include "core/windows/saveerror.h"
#include "documents/documentfiles.h"
#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "documents/jobs/documentjobs.h"
#include "documents/web/fileinfoextraclass.h"
#include "engine_ids.h"
#include "support/filestorew.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace id = qx::engine::id;

namespace {

// A disk check made 500 ms or less after the last completed one returns at once.
constexpr uint64_t kDiskCheckIntervalMs = 500;
constexpr const char16_t *kSaveFailedTitle = u"PYX Quillox: Save Failed";
constexpr const char16_t *kSaveFailedInstruction = u"Can't save.";
constexpr const char16_t *kReloadFileName = u"PYXReloadFromWeb.txt";
// This bit turns link mapping on for browser copies, and the next one overrides it: with both set,
// the links stay as they are.
constexpr uint32_t kFlags5BrowserCopyMapLinks = 0x400;
constexpr uint32_t kFlags5BrowserCopyNoMapLinks = 0x800;
constexpr int kUndoLevels = 3;

// The next free name for a temporary copy: folder/prefix_name, then
// folder/prefix1_name, prefix2_name, ...
QString freeCopyName(const QString &folder, const QString &prefix, const QString &name)
{
    QString candidate = folder + u'/' + prefix + u'_' + name;
    // The prefix's own trailing underscore stays: "~pyx_" and "a.html" give "~pyx__a.html" first,
    // then "~pyx_1_a.html". The test and the later write are separate steps, so the name is not
    // reserved here.
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = folder + u'/' + prefix + QString::number(n) + u'_' + name;
    return candidate;
}

// Serves the copy modes of saveDocumentToFile(). A failed save of the document's own file shows no
// box here and leaves its text in loadErrors instead.
void showSaveFailure(const QString &target, const QString &reason)
{
    StrStoreW text;
    JyxTDInfo info;
    buildSaveErrorMessage(text, StrStoreW(u'"' + target + u'"'), &info, StrStoreW(reason));
    documentsPort().showMessageBox(text.toQString(), QString::fromUtf16(kSaveFailedTitle), DocumentsPort::kBoxError,
                                   QString::fromUtf16(kSaveFailedInstruction),
                                   info.footerText ? info.footerText->toQString() : QString());
}

} // namespace

// ---- loading ----

int fileinfoclass::loadFile(const StrStoreW &fileName)
{
    loadErrors.clear();
    int32_t codePage = editorCodePage;
    // The request to detect again counts for one load and is used up even if that load fails. It
    // passes -1 to the loader while editorCodePage keeps its value until a load succeeds.
    if (flags & kDetectCodePageAgain) {
        codePage = -1;
        flags &= ~kDetectCodePageAgain;
    }
    LoadRequest request;
    request.editorDocument = document;
    request.codePage = codePage;
    request.errorText = &loadErrors;
    request.fileInfo = this;
    request.fileName = fileName;
    // A failure returns before the encodings, the saved state and the file stamp are touched, so
    // they still describe the previous text.
    if (loadDocumentFile(request) < 0)
        return -1;
    // The loader may have settled on another encoding than the requested one, so it is read back
    // from the editor document. After a load the disk pair and the editor pair are equal.
    editorCodePage = diskCodePage = document->codePage();
    editorUsesSignature = diskUsesSignature = document->useSignature();
    setSaved(true);
    if (!fileName.isEmpty())
        setFileTime(fileName);
    if (flags & kBrowserSource)
        clearResults(0x13);
    return 0;
}

// Loads from memory, so no file time is recorded. The editor's code page is passed on as it
// stands.
int fileinfoclass::loadFileFromBytes(const QByteArray &bytes)
{
    loadErrors.clear();
    LoadRequest request;
    request.editorDocument = document;
    request.codePage = editorCodePage;
    request.errorText = &loadErrors;
    request.fileInfo = this;
    request.stream = &bytes;
    if (loadDocumentFile(request) < 0)
        return -1;
    editorCodePage = diskCodePage = document->codePage();
    editorUsesSignature = diskUsesSignature = document->useSignature();
    setSaved(true);
    return 0;
}

// ---- code pages ----

void fileinfoclass::setCodePage(int32_t codePage, bool force)
{
    // Without force this fills a gap: the disk encoding must be unknown, and an editor document
    // must exist whose own code page is still 0. Otherwise the call changes nothing.
    if (!force && (diskCodePage != -1 || !document || document->codePage() != 0))
        return;
    if (document)
        document->setCodePage(codePage);
    diskCodePage = codePage;
    // An encoding already chosen for the editor survives an unforced call; a forced one replaces
    // it.
    if (force || editorCodePage == -1)
        editorCodePage = codePage;
}

void fileinfoclass::setEncoding(int32_t codePage, bool signature, uint32_t options)
{
    // Option 1 addresses the encoding of the file on disk; without it the pair used for the next
    // save is set. The editor document itself is not told.
    if (options & 1) {
        diskCodePage = codePage;
        diskUsesSignature = signature;
    } else {
        editorCodePage = codePage;
        editorUsesSignature = signature;
    }
}

void fileinfoclass::updateDiskEncoding()
{
    // Fills in an unknown disk encoding; a known one is kept even when the editor's differs.
    if (editorCodePage >= 0 && diskCodePage < 0) {
        diskCodePage = editorCodePage;
        diskUsesSignature = editorUsesSignature;
    }
}

bool fileinfoclass::detectCodePageFromContent(int32_t &out) const
{
    if ((flags & kEncodingChecked) || editorCodePage != -1 || !document)
        return false;
    QByteArray joined;
    // Whole lines are added without their breaks until more than 2048 bytes are held, so the
    // sample can run over: 2000 bytes followed by a 500-byte line give 2500.
    for (int i = 0; i < document->lineCount() && joined.size() <= 2048; ++i)
        joined += document->lineText(i).toUtf8();
    const int32_t sniffing = (type == doctype::kHtml || type == doctype::kPhp || type == doctype::kUnknown) ? 1 : 0;
    const int32_t codePage = FileStoreW::detectCharsetInBuffer(joined.constData(), joined.size(), sniffing);
    if (codePage < 0)
        return false;
    out = codePage;
    return true;
}

void fileinfoclass::detectAndSetCodePage(int32_t *out)
{
    int32_t codePage = -1;
    // When nothing is detected, the caller's value stays as it was. When something is, the caller
    // gets it even if the unforced setCodePage() below declines to store it.
    if (!detectCodePageFromContent(codePage))
        return;
    if (out)
        *out = codePage;
    setCodePage(codePage, false);
}

// ---- saving ----

int fileinfoclass::save()
{
    SaveRequest request;
    request.fileInfo = this;
    request.targetPath = path;
    request.codePage = editorCodePage;
    request.signature = editorUsesSignature;
    request.mode = SaveRequest::kOwnFile;
    const int result = saveDocumentToFile(request);
    if (result >= 0)
        updateDiskEncoding();
    return result;
}

// Returns 0 when written, 1 when the old browser copy is busy, -1 when writing fails, -2 without a
// document and -3 without a usable target. Copies are written from a separate EditDocument; the
// own-file path writes the document itself and then updates its saved state.
int saveDocumentToFile(SaveRequest &request)
{
    fileinfoclass *doc = request.fileInfo;
    if (!doc || !doc->document)
        return -2;
    doc->loadErrors.clear();
    int32_t codePage = request.codePage;
    // The value stays -1 if detection finds nothing; the two write paths below each have their own
    // fallback for that.
    if (codePage == -1)
        doc->detectAndSetCodePage(&codePage);
    const uint32_t mode = request.mode;
    QString target = request.targetPath.toQString();
    if (mode & (SaveRequest::kTemporaryCopy | SaveRequest::kBrowserCopy)) {
        StrStoreW &recorded = (mode & SaveRequest::kBrowserCopy) ? doc->browserCopyPath : doc->tempCopyPath;
        if (!recorded.isEmpty()) {
            const QByteArray native = QFile::encodeName(recorded.toQString());
            // A busy browser copy ends the call with its path still recorded, so a later call can
            // try again. Other unlink errors, such as a file that is already gone, are passed over
            // and the path is forgotten.
            if (::unlink(native.constData()) != 0 && errno == EBUSY && (mode & SaveRequest::kBrowserCopy))
                return 1;
            recorded.clear();
        }
        if (target.isEmpty()) {
            // The base is split at its last slash: "/home/u/a.html" gives the folder "/home/u" and
            // the name "a.html".
            const QString base = doc->getString(0x40).toQString();
            const qsizetype cut = base.lastIndexOf(u'/');
            QString folder = base.left(cut);
            // The browser's copy goes to the private temporary folder, never
            // beside the document where others may read or replace it.
            if (mode & SaveRequest::kBrowserCopy)
                folder = (prg && prg->vol) ? prg->vol->tempFolder.toQString() : QString();
            if (folder.isEmpty())
                return -3;
            const QString prefix = (mode & SaveRequest::kBrowserCopy) ? QStringLiteral("~pyx_wb") : QStringLiteral("~pyx_");
            target = freeCopyName(folder, prefix, base.mid(cut + 1));
        }
        // Recorded before writing, so that even a failed attempt leaves a path for the next call
        // of the same kind to remove.
        recorded.setQString(target);
    }
    if ((mode & SaveRequest::kCopy) && target.isEmpty())
        return -3;
    if (mode != SaveRequest::kOwnFile) {
        // A copy leaves the document as it is.
        EditDocument copy;
        // The line break and encoding settings are carried over before the text so that the copy
        // is written in the document's format. The base element and the mapped links below go into
        // this object alone.
        copy.setLineBreak(doc->document->lineBreak());
        copy.setKeepsMixedLineBreaks(doc->document->keepsMixedLineBreaks());
        copy.setCodePage(doc->document->codePage());
        copy.setUseSignature(doc->document->useSignature());
        if (request.baseHref.isEmpty())
            copy.setUtf8Text(doc->document->utf8View());
        else
            copy.setUtf8Text(withBaseElement(QByteArray(doc->document->utf8View()), request.baseHref));
        const uint32_t flags5 = (prg && prg->ifc) ? prg->ifc->flags5 : 0;
        if ((mode & SaveRequest::kBrowserCopy) && (flags5 & kFlags5BrowserCopyMapLinks) &&
            !(flags5 & kFlags5BrowserCopyNoMapLinks)) {
            // The copy lives elsewhere: its relative links are mapped from
            // the document's own place.
            const std::u16string origin = doc->hasDiskFile ? doc->path.toQString().toStdU16String() : std::u16string();
            runToolJobOnDocument(nullptr, &copy, origin.empty() ? nullptr : origin.c_str(), id::kToolMapLinks);
        }
        QString error;
        // With no known encoding a copy is written as UTF-8 (65001) with a signature, whatever the
        // request says about signatures. An own-file save in that case follows the request.
        const bool ok = codePage < 0 ? JyxSaveToFile(&copy, target, 65001, true, nullptr, &error)
                                     : JyxSaveToFile(&copy, target, codePage, request.signature, nullptr, &error);
        if (!ok) {
            showSaveFailure(target, error);
            return -1;
        }
        return 0;
    }
    // A document that no file and no declaration gave an encoding is UTF-8.
    if (codePage == -1 && doc->document->codePage() == 0)
        codePage = 65001;
    int32_t markKind = 0;
    QString error;
    const bool ok = JyxSaveToFile(doc->document, target, codePage, request.signature, &markKind, &error);
    if (!ok) {
        // Returning here leaves the document unsaved and its old file stamp in place; the caller
        // finds the reason in loadErrors.
        doc->loadErrors.appendCommaSeparated(StrStoreW(error));
        return -1;
    }
    if (codePage >= 0)
        doc->signatureKind = uint32_t(markKind);
    // The text now belongs to a file: it counts as saved, is no longer browser source and can be
    // reloaded.
    doc->setSaved(true);
    doc->setBrowserSourceMode(false);
    doc->flags &= ~fileinfoclass::kNotReloadable;
    // The new stamp keeps the next checkFileChangedOnDisk() from taking this save for a change
    // made elsewhere.
    doc->hasFileTime = fileStamp(target, doc->fileTime, doc->fileSize);
    return 0;
}

// ---- file time and the on-disk check ----

void fileinfoclass::setFileTime(const StrStoreW &fileName)
{
    if (fileStamp(fileName.toQString(), fileTime, fileSize)) {
        hasFileTime = true;
        return;
    }
    documentsPort().showMessageBox(QStringLiteral("fileinfoclass::setFileTime() failed"), QString(), 0, QString());
    fileTime = 0;
    fileSize = 0;
    hasFileTime = false;
}

// Returns 0 for unchanged or not checked, 1 for changed, 2 for a missing file and -1 when no
// comparison is possible. Option 1 makes a missing file turn the document unsaved.
int fileinfoclass::checkFileChangedOnDisk(uint32_t options)
{
    if (!hasDiskFile)
        return 0;
    const uint64_t now = tickCount64();
    // Tick 0 means no check has completed yet. After a check at 1000, a call at 1500 is skipped
    // and one at 1501 looks at the disk.
    if (lastDiskCheckTick != 0 && now - lastDiskCheckTick <= kDiskCheckIntervalMs)
        return 0;
    const QString file = path.toQString();
    const bool exists = QFileInfo::exists(file);
    // Without a recorded time there is nothing to compare. A missing file with option 1 still goes
    // on, to reach the branch that reports the loss once.
    if (!hasFileTime && (exists || !(options & 1)))
        return -1;
    if (!exists) {
        if (!(options & 1))
            return 2;
        // The first call that finds the file missing clears the stamp and returns 2. The next
        // finds no time and size 0 and returns 0, so the user is not told again.
        if (hasFileTime || fileSize != 0) {
            fileTime = 0;
            fileSize = 0;
            hasFileTime = false;
            setSaved(false);
            return 2;
        }
        return 0;
    }
    int64_t time = 0;
    uint64_t size = 0;
    if (!fileStamp(file, time, size))
        return -1;
    // Set after a successful look, so a missing or unreadable file is examined again on the next
    // call without the delay.
    lastDiskCheckTick = now;
    // The recorded stamp is not updated, so a change is reported again until a load or save
    // records a new one.
    return (time != fileTime || size != fileSize) ? 1 : 0;
}

// ---- reload and tool output ----

int fileinfoclass::reload()
{
    // Ends as 1 for a reload from disk, 2 from the web, 0 when there is no source, -1 for a failed
    // disk load and -2 for a failed fetch or web load. A disk file takes precedence over a web
    // request.
    int result = 0;
    if (hasDiskFile) {
        result = loadFile(path) < 0 ? -1 : 1;
    } else if (webRequest && !webRequest->url.isEmpty()) {
        const QString temp = ((prg && prg->vol) ? prg->vol->tempFolder.toQString() : QString()) + u'/' +
                             QString::fromUtf16(kReloadFileName);
        webRequest->bodyFilePath.setQString(temp);
        webRequest->state |= fileinfoextraclass::kStateWait;
        // The body file is read as soon as this call returns, so the fetch must be complete by
        // then.
        if (documentsPort().fetchFromWeb(this, temp) < 0) {
            result = -2;
        } else {
            // The charset of the response must be set before loadFile(), which hands
            // editorCodePage to the loader.
            const int32_t codePage = webRequest->charsetCodePage();
            if (codePage >= 0)
                editorCodePage = codePage;
            updateDiskEncoding();
            result = loadFile(StrStoreW(temp)) < 0 ? -2 : 2;
        }
        QFile::remove(temp);
    }
    // After a failed reload the old results stay with the old text.
    if (result >= 0)
        clearResults(3);
    return result;
}

// Option 4 leaves the editor text alone, option 1 marks it modified, and option 2 fills the
// structure document if it is not built yet.
void fileinfoclass::takeToolOutput(int32_t job, uint32_t options)
{
    if (!(options & 4) && document) {
        if (editorCodePage >= 0) {
            document->setCodePage(editorCodePage);
            document->setUseSignature(editorUsesSignature);
        }
        // Passing no fileinfoclass keeps this document's recorded encodings unchanged. The editor
        // document itself still takes the signature setting from the job, and its code page if the
        // job reports one, over the values set just above.
        loadEngineTextIntoDocument(document, nullptr, job);
    }
    if ((options & 1) && document)
        document->setModified(true);
    if ((options & 2) && !(contentFlags & kStructureBuilt)) {
        retire(structureDocument);
        structureDocument = new EditDocument();
        setupEditDocument(structureDocument, 1);
        if (job >= 0 && pyx.PYXGetIntegerEZ && pyx.PYXGetString2W) {
            const int32_t n = pyx.PYXGetIntegerEZ(job, id::kResStructureCount);
            if (n >= 0) {
                QStringList lines;
                for (int32_t i = 0; i < n; ++i) {
                    const char16_t *text = pyx.PYXGetString2W(job, id::kStructText, i);
                    // A null line ends the list, and the lines read so far are kept.
                    if (!text)
                        break;
                    lines.append(QString::fromUtf16(text));
                }
                structureDocument->setLines(lines);
                // Set once the engine gave a count, 0 included. Without it the structure document
                // stays empty and the next call with option 2 tries again.
                contentFlags |= kStructureBuilt;
            }
        }
    }
}

bool loadEngineTextIntoDocument(EditDocument *editorDocument, fileinfoclass *doc, int32_t job)
{
    if (!editorDocument || !pyx.PYXGetIntegerEZ || !pyx.PYXGetString2W)
        return false;
    // Cleared before the count is known, so a job without output leaves an empty editor document
    // and a false result.
    editorDocument->clearLines();
    const int32_t n = pyx.PYXGetIntegerEZ(job, id::kJobOutputLineCount);
    if (n < 0)
        return false;
    const int32_t codePage = pyx.PYXGetIntegerEZ(job, id::kJobOutputCodePage);
    if (codePage >= 0) {
        // The forced setter writes to the document that doc owns, so editorDocument is expected to
        // be that same one when doc is given.
        if (doc)
            doc->setCodePage(codePage, true);
        else
            editorDocument->setCodePage(codePage);
    }
    const bool signature = pyx.PYXGetIntegerEZ(job, id::kJobOutputHasMark) != 0;
    editorDocument->setUseSignature(signature);
    if (doc)
        doc->editorUsesSignature = doc->diskUsesSignature = signature;
    QStringList lines;
    lines.reserve(n);
    for (int32_t i = 0; i < n; ++i) {
        if (const char16_t *text = pyx.PYXGetString2W(job, id::kJobOutputLine, i))
            lines.append(QString::fromUtf16(text));
    }
    editorDocument->beginUpdate();
    editorDocument->setLines(lines);
    editorDocument->endUpdate();
    // Editor undo cannot step back across a tool's output; the undo snapshots cover that change.
    editorDocument->clearUndo();
    return true;
}

// ---- snapshots of the last major change ----

void fileinfoclass::setUndoSnapshot(fileinfoclass *current, fileinfoclass *previous, const StrStoreW *description)
{
    // current takes over previous as its undo version and takes its place in the owner list. Both
    // must be different objects, since previous is left without an owner.
    if (!current || !previous)
        return;
    if (current->undoSnapshot && current->undoSnapshot != previous) {
        fileinfoclass *old = current->undoSnapshot;
        // Snapshot pointers own their targets, so the link back to current is cut first; otherwise
        // deleting the old snapshot could take current with it.
        if (old->redoSnapshot == current)
            old->redoSnapshot = nullptr;
        delete old;
    }
    current->undoSnapshot = previous;
    current->owner = previous->owner ? previous->owner : current->owner;
    previous->owner = nullptr;
    // The two must not own each other, so the opposite link goes.
    if (previous->redoSnapshot == current)
        previous->redoSnapshot = nullptr;
    // The description is kept on the snapshot rather than on the open document. Without a new one,
    // the text current carries moves over to previous.
    if (description) {
        previous->changeDescription = *description;
        current->changeDescription.clear();
    } else if (!current->changeDescription.isEmpty()) {
        previous->changeDescription = current->changeDescription;
        current->changeDescription.clear();
    }
    // At most three undo levels remain.
    fileinfoclass *level = current;
    // Three steps lead from current to its third undo version. In the chain C, U1, U2, U3, U4 the
    // walk stops at U3, and U4 is cut off and deleted; a shorter chain ends in null or has nothing
    // to cut.
    for (int depth = 1; level && depth <= kUndoLevels; ++depth)
        level = level->undoSnapshot;
    if (level && level->undoSnapshot) {
        fileinfoclass *gone = level->undoSnapshot;
        level->undoSnapshot = nullptr;
        if (level->redoSnapshot) {
            fileinfoclass *redo = level->redoSnapshot;
            level->redoSnapshot = nullptr;
            // The redo version is spared if it is current or if it holds this level as its own
            // undo version, because it is then still part of the chain.
            if (redo != current && redo->undoSnapshot != level)
                delete redo;
        }
        if (gone->redoSnapshot == level)
            gone->redoSnapshot = nullptr;
        delete gone;
    }
}

// The mirror of setUndoSnapshot(): restored becomes the open document and owns current as its redo
// version. The list link and the description move the same way, and the opposite undo link is cut
// so that neither owns the other.
void fileinfoclass::setRedoSnapshot(fileinfoclass *restored, fileinfoclass *current)
{
    if (!restored || !current)
        return;
    if (restored->redoSnapshot && restored->redoSnapshot != current) {
        fileinfoclass *old = restored->redoSnapshot;
        if (old->undoSnapshot == restored)
            old->undoSnapshot = nullptr;
        delete old;
    }
    restored->redoSnapshot = current;
    restored->owner = current->owner ? current->owner : restored->owner;
    current->owner = nullptr;
    if (current->undoSnapshot == restored)
        current->undoSnapshot = nullptr;
    if (!restored->changeDescription.isEmpty()) {
        current->changeDescription = restored->changeDescription;
        restored->changeDescription.clear();
    }
}

// Frees the undo and redo versions but leaves the open documents in the list; null entries are
// skipped.
void freeMajorChangeSnapshots(OpenDocumentList *list)
{
    if (!list)
        return;
    for (uint32_t i = 0; i < list->logicalLength(); ++i) {
        if (fileinfoclass *doc = list->items[i])
            doc->freeSnapshots();
    }
}

bool fileinfoclass::hasLineLongerThanParseLimit(bool &computedNow, int32_t &longestLength, int32_t &longestLine)
{
    longestLength = 0;
    longestLine = 0;
    // The answer is cached, with -1 for not computed. A cached answer leaves both lengths at 0, so
    // callers may read them only when computedNow is true.
    if (longLineState != -1) {
        computedNow = false;
        return longLineState == 1;
    }
    const int32_t limit = (prg && prg->ifc) ? int32_t(prg->ifc->maxLineLengthToParse) : 2000;
    const int lines = document ? document->lineCount() : 0;
    for (int i = 0; i < lines; ++i) {
        const int length = document->lineLength(i);
        // The strict comparison keeps the first of equally long lines, and the line number counts
        // from 1.
        if (length > longestLength) {
            longestLength = length;
            longestLine = i + 1;
        }
    }
    // A line exactly at the limit still passes: with 2000, a length of 2000 gives 0 and 2001 gives
    // 1.
    longLineState = longestLength > limit ? 1 : 0;
    computedNow = true;
    return longLineState == 1;
}
