/*
 * Runs engine jobs for validation and for tools, and feeds raw bytes to a job as text. The runs
 * follow one path: get a job handle, set its kind and options, give it the text or a path, run it,
 * and test the result handle before using it. Validation hands its result to the document, while a
 * tool's output can become a new document object that takes the old one's tab, or be loaded into
 * the given editor document. Runs by path read the shared string behind pathToValidate(), which
 * has to be filled beforehand. The byte loader works out a code page, decodes, and sends the text
 * line by line.
 */
#include "documents/jobs/documentjobs.h"

#include "core/engine/enginecalls.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "core/windows/windowcontrol.h"
#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/jobs/enginehandle.h"
#include "documents/tabinfoclass.h"
#include "engine_ids.h"
#include "support/codepages.h"
#include "support/filestorew.h"
#include "support/jyxunicode.h"
#include "support/qtext.h"
#include "support/strstoreexw.h"
#include "support/utf8escape.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>

#include <algorithm>

namespace id = qx::engine::id;

namespace {

constexpr const char16_t *kNotAvailable = u"Not Available";
constexpr const char16_t *kValidating = u"Validating ";
constexpr const char16_t *kValidationFailed = u"Validation failed.";
constexpr const char16_t *kProcessing = u"Processing...";
constexpr const char16_t *kProcessingNotDone = u"Processing not done.";

// Failure classes of a job's set-up, in the order the results rank them.
enum class SetupFailure { None, KindOrMode, Setting };

void status(const QString &text, uint32_t flags)
{
    documentsPort().setStatusBarText(text, flags);
}

// The wait cursor for the whole run, restored on every exit path.
class BusyGuard {
public:
    // There is no destructor here: the cursor's return is left to m_control, whose life ends with
    // the guard.
    BusyGuard() : m_control(WindowControl::kScreenCursor, nullptr) { m_control.setBusyCursor(); }

private:
    WindowControl m_control;
};

// The window the engine gets as the job's owner; without a widget it is the main window.
intptr_t ownerHandle(QWidget *owner)
{
    if (owner)
        return intptr_t(owner->winId());
    return documentsPort().mainWindowHandle();
}

// Mode -2 is tested first, so it asks for links whatever the document's type is. A null document,
// as in a run by path, counts as HTML, and so does any type not listed.
int32_t documentKindFor(fileinfoclass *doc, int32_t mode)
{
    if (mode == -2)
        return id::kDocLinksOnly;
    switch (doc ? doc->getTypeUpdated(3) : doctype::kHtml) {
    case doctype::kCss:
        return id::kDocCss;
    case doctype::kJavaScript:
        return id::kDocJavaScript;
    case doctype::kPlainText:
        return id::kDocText;
    default:
        return id::kDocHtml;
    }
}

// Flags 2000/16, 2000/2048 and 2000/2: the document is given by path.
bool setByPathFlags(int32_t job)
{
    // A negative answer means the engine refused the flag; the first refusal skips the remaining
    // ones and makes the result false.
    return checkedSetFlag(job, id::kJobFlags, id::kJobByPath16, true) >= 0 &&
           checkedSetFlag(job, id::kJobFlags, id::kJobByPath2048, true) >= 0 &&
           checkedSetFlag(job, id::kJobFlags, id::kJobByPath2, true) >= 0;
}

std::u16string text16(const QString &text)
{
    return text.toStdU16String();
}

} // namespace

// Returns a reference to one string shared by the whole program: callers assign the path here,
// then start a run with the kPathToValidate option.
QString &pathToValidate()
{
    static QString path;
    return path;
}

QString resultPanePlaceholderText(int paneKind)
{
    switch (paneKind) {
    case 1:
        return QStringLiteral("You must first validate the document (F6 or click here) to see the messages.");
    case 2:
        return QStringLiteral("You must first validate the document (F6 or click here) to extract the links.");
    case 3:
        return QStringLiteral("You must first validate the document (F6 or click here) to see the structure.");
    default:
        return {};
    }
}

// Validates the document, or the file at pathToValidate() when that option is set. By path, doc
// may be null; if given, it supplies options and the mode, but the result is not stored in it.
// Set-up failures are collected in one variable and returned before the engine runs.
int runValidationOfDocument(fileinfoclass *doc, int32_t mode, uint32_t options)
{
    using namespace validateopt;
    const bool byPath = options & kPathToValidate;
    if (!byPath && !doc)
        return kValidateNoDocument;
    const bool silent = options & kSilent;
    const QString name = byPath ? pathToValidate() : doc->getString(10).toQString();
    if (!silent)
        status(QString::fromUtf16(kValidating) + name + QStringLiteral("..."), DocumentsPort::kStatusGreen);
    BusyGuard busy;
    EngineHandle job(checkedGetNewHandle(id::kKindJob));
    if (!job.valid())
        return kValidateNoJob;
    // The document's own options go in first, so that the kind, mode and flags set below come
    // after them.
    if (doc)
        doc->setJobOptions(job.get());
    SetupFailure failure = SetupFailure::None;
    if (checkedSetInteger(job.get(), id::kJobKind, documentKindFor(byPath ? nullptr : doc, mode)) < 0)
        failure = SetupFailure::KindOrMode;
    // Stored as passed in, before the steps below replace a -1 by an actual mode.
    if ((options & kStoreMode) && doc && failure == SetupFailure::None)
        doc->setValidationMode(mode);
    // A mode of -1 means none was asked for: the document's stored mode is taken if it is 0 or
    // more, otherwise the interface's. With -1 passed and 5 stored, the job runs with 5. A mode
    // still negative after this, such as -2, is not sent to the engine.
    if (mode == -1 && doc && doc->getValidationMode() >= 0)
        mode = doc->getValidationMode();
    if (mode == -1 && prg && prg->ifc)
        mode = prg->ifc->getEngineIntegerForText();
    if (failure == SetupFailure::None && mode >= 0 && checkedSetInteger(job.get(), id::kJobMode, mode) < 0)
        failure = SetupFailure::KindOrMode;
    if (failure == SetupFailure::None) {
        // Each step runs only while ok holds, so the first refused setting skips the rest and ends
        // as kValidateSettingFailed.
        bool ok = true;
        if (options & kSet2002Bit32)
            ok = ok && checkedSetFlag(job.get(), id::kJobFlags2, id::kJob2Option32, true) >= 0;
        if (options & kClear40000)
            ok = ok && checkedSetFlag(job.get(), id::kJobFlags, id::kJobOption40000, false) >= 0;
        ok = ok && checkedSetFlag(job.get(), id::kJobFlags, id::kJobValidate4000, true) >= 0;
        ok = ok && checkedSetFlag(job.get(), id::kJobFlags, id::kJobValidate8000, true) >= 0;
        if (ok && byPath) {
            const std::u16string path = text16(pathToValidate());
            // By path no text is sent; the engine gets the file's name and the flags that tell it
            // to read from there.
            ok = checkedSetString(job.get(), id::kJobName, path.c_str()) >= 0 && setByPathFlags(job.get());
        } else if (ok) {
            // doc cannot be null here, since a run without a path and without a document has
            // already returned.
            sendDocumentToJob(doc->document, job.get(), doc);
            ok = checkedSetFlag(job.get(), id::kJobFlags, id::kJobAsText, true) >= 0;
            // An untitled document has no name for the engine: "Not Available".
            const StrStoreW jobName = doc->getString(0x12A | 0x400);
            ok = ok && checkedSetString(job.get(), id::kJobName, jobName.isEmpty() ? kNotAvailable : jobName.getString()) >= 0;
        }
        if (ok && (options & kSet40000000))
            ok = checkedSetFlag(job.get(), id::kJobFlags, id::kJobOption40000000, true) >= 0;
        if (!ok)
            failure = SetupFailure::Setting;
    }
    if (failure != SetupFailure::None)
        return failure == SetupFailure::KindOrMode ? kValidateKindOrMode : kValidateSettingFailed;
    EngineHandle result(checkedRunJob(documentsPort().mainWindowHandle(), currentEngineConfiguration(), job.get(), 0));
    if (!result.valid()) {
        result.release(); // a failure answer is not a handle
        if (!silent)
            status(QString::fromUtf16(kValidationFailed), DocumentsPort::kStatusRed);
        return kValidateRunFailed;
    }
    if (prg && prg->tools) {
        // The last validated file is remembered by its path; a document that has no file on disk
        // leaves the earlier entry as it was.
        if (byPath)
            prg->tools->lastValidateToolFile.setQString(pathToValidate());
        else if (doc->hasDiskFile)
            prg->tools->lastValidateToolFile = doc->getString(0x402);
    }
    if (doc && !byPath) {
        // release() passes the result handle on to the document, so the reset below no longer
        // touches it. resultMode records the mode after -1 has been resolved, not the one passed
        // in.
        doc->setResultHandle(result.release(), 0);
        doc->resultMode = mode;
    }
    result.reset(); // a result by path is not kept: it goes before its job
    job.reset();
    if (!(options & (kSilent | kKeepCounts)))
        documentsPort().showMessageCountsInStatusBar();
    if (doc && !byPath)
        doc->assignScheme();
    return kValidated;
}

// Runs a tool on the current document or, with kPathToValidate, on the file at that path. A
// current document is needed in both cases, because its options go into the job. With
// kReplaceDocument the output becomes a new fileinfoclass in place of the old one.
int runToolJob(QWidget *owner, int32_t toolKind, uint32_t options)
{
    using namespace toolopt;
    const bool silent = options & kSilent;
    const bool byPath = options & kPathToValidate;
    // Engine entry points are pointers that may be null, so they are tested before the call;
    // without this one the tool's name is just empty in the status texts.
    const char16_t *engineName = pyx.PYXGetString6W ? pyx.PYXGetString6W(id::kToolName, toolKind) : nullptr;
    const QString toolName = engineName ? QString::fromUtf16(engineName) : QString();
    if (!silent)
        status(QString::fromUtf16(kProcessing), DocumentsPort::kStatusGreen);
    fileinfoclass *doc = documentsPort().currentFileInfo();
    if (!doc)
        return kToolNoDocument;
    if ((toolKind == id::kToolTidyDialog || toolKind == id::kToolTidy) && !byPath && !doc->isMarkupType()) {
        // Only the answer 1 lets the tool go on. If the question cannot be shown the answer counts
        // as 0, so the tool does not run on a document that is not markup.
        const int32_t answer = pyx.PYXDisplayMessage ? pyx.PYXDisplayMessage(0, id::kMessageAskToolOnOtherType, 0) : 0;
        if (answer != 1) {
            if (!silent)
                status(QString::fromUtf16(kProcessingNotDone), DocumentsPort::kStatusRed);
            return kToolNotConfirmed;
        }
    }
    BusyGuard busy;
    EngineHandle job(checkedGetNewHandle(id::kKindJob));
    if (!job.valid())
        return kToolNoJob;
    if (checkedSetInteger(job.get(), id::kJobKind, toolKind) < 0)
        return kToolKindNotSet;
    doc->setJobOptions(job.get());
    if (!byPath) {
        sendDocumentToJob(doc->document, job.get(), doc);
        // The job is named by the disk file if there is one, otherwise by the document's URL if it
        // has one. These answers are not tested: the text has been sent already, and the tool runs
        // without a name too.
        if (doc->hasDiskFile) {
            checkedSetString(job.get(), id::kJobName, doc->getString(0x402).getString());
        } else if (const char16_t *url = doc->getExtraString(0x10)) {
            const std::u16string copy(url);
            checkedSetString(job.get(), id::kJobUrl, copy.c_str());
        }
    } else {
        const std::u16string path = text16(pathToValidate());
        if (checkedSetString(job.get(), id::kJobName, path.c_str()) < 0 || !setByPathFlags(job.get()))
            return kToolSettingFailed;
    }
    EngineHandle result(checkedRunJob(ownerHandle(owner), currentEngineConfiguration(), job.get(), 0));
    if (!result.valid()) {
        // As in the validation, a failed run's answer is let go here so that it is not treated as
        // a handle to free.
        result.release();
        if (!silent)
            status(QString::fromUtf16(kProcessingNotDone), DocumentsPort::kStatusRed);
        return kToolRunFailed;
    }
    if (byPath && toolKind == id::kToolConvert && prg && prg->tools)
        prg->tools->lastToolFile.setQString(pathToValidate());
    // Testing for > 0 makes a negative answer, meaning the flag could not be read, count as not
    // set.
    const bool failed = checkedGetFlag(result.get(), id::kResToolFlags, id::kResToolFailed) > 0;
    const bool noOutput = checkedGetFlag(result.get(), id::kResFlags, id::kResNoOutput) > 0;
    const bool unchanged = checkedGetFlag(result.get(), id::kResFlags, id::kResUnchanged) > 0;
    fileinfoclass *replacement = nullptr;
    // A failed tool or one without output never replaces the document.
    if ((options & kReplaceDocument) && !noOutput && !unchanged && !failed) {
        // After these four tools the user should stay at the same place, so scroll position and
        // caret are carried over to the new text. That applies only if the current view shows this
        // very document; otherwise view becomes null and the steps for it are skipped.
        const bool keepsView = toolKind == id::kToolLowerCase || toolKind == id::kToolUpperCase ||
                               toolKind == id::kToolTemplate || toolKind == id::kToolQuoteValues;
        QsciScintilla *view = documentsPort().currentEditView();
        if (!keepsView || EditDocument::ofView(view) != doc->document)
            view = nullptr;
        int top = 0, line = 0, index = 0;
        if (view) {
            top = view->firstVisibleLine();
            view->getCursorPosition(&line, &index);
            // Painting stays off during the swap, so the jump to the top and back is not seen. The
            // matching call below depends on the same view pointer, and an early return between
            // them would leave the view frozen.
            view->setUpdatesEnabled(false);
        }
        // The output goes into a new object, so the old document stays intact and can serve as the
        // undo step. State is copied first and the tool's output taken afterwards, so that the
        // output is what remains as the text.
        replacement = new fileinfoclass(doc->owner);
        replacement->copyFrom(doc, keepsView ? 7 : 15);
        // Set again after copyFrom, so that the owner is right whatever the copy did to it.
        replacement->owner = doc->owner;
        replacement->takeToolOutput(result.get(), 1);
        const StrStoreW description(toolName);
        // The tool's name goes with the snapshot as the description of the undo step.
        fileinfoclass::setUndoSnapshot(replacement, doc, &description);
        replacement->setSaved(false);
        if (toolKind == id::kToolTidyDialog || toolKind == id::kToolTidy)
            replacement->flags |= fileinfoclass::kDetectCodePageAgain;
        // A document without an owning tab has no tab entry to change over to the replacement.
        if (replacement->owner)
            tabinfoclass::UpdateForFileInfoChange(&tabInfoList(), replacement, doc, replacement->owner, 13);
        replacement->assignScheme();
        documentsPort().updateOpenedDocumentsList(doc, 2);
        documentsPort().selectTab(nullptr, replacement, 0);
        if (view) {
            // Done after the replacement has been selected, so that the position applies to the
            // new text and not to the old one.
            view->setFirstVisibleLine(top);
            view->setCursorPosition(line, index);
            view->setUpdatesEnabled(true);
        }
    }
    // A tool that changed nothing or gave no output still counts as done; only the engine's
    // failure flag makes the outcome a failure.
    const int outcome = failed ? kToolReportedFailure : kToolDone;
    // Messages from before the tool ran refer to places in the old text and would not fit the new
    // one.
    if (replacement && !failed && !unchanged)
        replacement->clearResults(3);
    if (!silent) {
        if (failed) {
            // The engine's reason (a damaged profiles file, the document's
            // first errors) tells the user what to mend.
            const char16_t *why = pyx.PYXGetStringW ? pyx.PYXGetStringW(result.get(), id::kJobFailureText) : nullptr;
            const QString reason = qx::support::toQString(why).trimmed();
            status(toolName + QStringLiteral(" processing encountered an error.") +
                       (reason.isEmpty() ? QString() : u' ' + reason),
                   DocumentsPort::kStatusRed);
        } else if (unchanged) {
            status(toolName + QStringLiteral(" did not change anything."), DocumentsPort::kStatusGreen);
        } else if (toolKind == id::kToolQuoteValues) {
            // The count comes from the result: 1 gives "1 attribute value quoted or changed." and
            // 3 gives "3 attribute values quoted or changed." Without the entry point it reads as
            // 0.
            const int32_t n = pyx.PYXGetInteger2EZ ? pyx.PYXGetInteger2EZ(result.get(), id::kMsgQuotedCount, 0) : 0;
            status(QString::number(n) + QStringLiteral(" attribute value") + (n == 1 ? QString() : QStringLiteral("s")) +
                       QStringLiteral(" quoted or changed."),
                   DocumentsPort::kStatusGreen);
        } else {
            status(toolName + QStringLiteral(" processing completed successfully."), DocumentsPort::kStatusGreen);
        }
    }
    return outcome;
}

// The short form for an editor document without a fileinfoclass: no options are copied, no status
// is shown, and the output is loaded straight into the same document without an undo snapshot. On
// failure or without output the text stays as it was. A null name leaves the job unnamed.
int runToolJobOnDocument(QWidget *owner, EditDocument *editorDocument, const char16_t *name, int32_t toolKind)
{
    EngineHandle job(checkedGetNewHandle(id::kKindJob));
    if (!job.valid())
        return kToolNoJob;
    if (checkedSetInteger(job.get(), id::kJobKind, toolKind) < 0)
        return kToolKindNotSet;
    sendDocumentToJob(editorDocument, job.get(), nullptr);
    if (name)
        checkedSetString(job.get(), id::kJobName, name);
    EngineHandle result(checkedRunJob(ownerHandle(owner), currentEngineConfiguration(), job.get(), 0));
    if (!result.valid()) {
        result.release();
        return kToolRunFailed;
    }
    const bool failed = checkedGetFlag(result.get(), id::kResToolFlags, id::kResToolFailed) > 0;
    const bool noOutput = checkedGetFlag(result.get(), id::kResFlags, id::kResNoOutput) > 0;
    if (!failed && !noOutput)
        loadEngineTextIntoDocument(editorDocument, nullptr, result.get());
    return failed ? kToolReportedFailure : kToolDone;
}

namespace {

// Hands the text to the job a line at a time (a line ends at CR, LF or
// CRLF), in place: each line's end stands in as its terminator while the
// engine takes its copy, so a page's text is not copied again line by line.
// The text's own NUL characters are checked where they stand, as they are in
// a file. text[length] must be writable (a string's terminator).
void sendJobLines(int32_t job, char16_t *text, size_t length)
{
    std::replace(text, text + length, u'\0', id::kJobLineNul);
    size_t start = 0;
    // For "a\r\nb" (length 4) the first pass stops at 1 and sends "a"; start becomes 2 and then 3,
    // past the LF. The second pass stops at 4 and sends "b". An empty line is sent as an empty
    // string, but a break at the very end adds no further line.
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        // For a last line without a break, end equals length, so this reads and writes the
        // terminator. That is why text[length] must be writable.
        const char16_t lineEnd = text[end];
        text[end] = 0;
        pyx.PYXSetStringW(job, id::kJobLine, text + start);
        text[end] = lineEnd;
        start = end + 1;
        if (lineEnd == u'\r' && start < length && text[start] == u'\n')
            ++start;
    }
}

// The code page of bytes without a mark or a declared charset, as for a
// file read from disk: a charset the text declares in its first bytes
// (<meta>, XML declaration, @charset), else UTF-8 when the bytes are valid
// UTF-8; -1 (the ANSI code page) otherwise.
int32_t undeclaredCodePage(const char *bytes, size_t count, uint32_t detectOptions)
{
    // Only the first bytes are searched for a declared charset, but the UTF-8 test below reads the
    // whole body, since one bad byte further on decides against UTF-8.
    const size_t head = std::min(count, size_t(FileStoreW::kSniffBytes));
    const int32_t declared = FileStoreW::detectCharsetInBuffer(bytes, int64_t(head), int32_t(detectOptions));
    if (declared >= 0)
        return declared;
    // Stays null when the bytes are valid, so the pointer itself is the answer. Plain ASCII is
    // valid UTF-8 and therefore gets the UTF-8 code page.
    const char *message = nullptr;
    validateUtf8(bytes, count, &message, nullptr);
    return message ? -1 : int32_t(qx::support::kCodePageUtf8);
}

} // namespace

// Takes over the body, finds its code page, decodes it and sends the lines to the job. With an
// empty body, a negative job or a missing entry point it returns without touching the job.
void setJobTextFromBytes(QByteArray &&body, int32_t job, const char16_t *charsetName, uint32_t detectOptions)
{
    // Owning the array allows the bytes to be swapped in place and freed early. data() detaches
    // from any shared copy, so other holders of the same QByteArray do not see the swap.
    QByteArray owned = std::move(body);
    char *bytes = owned.data();
    const size_t count = size_t(owned.size());
    if (count == 0 || job < 0 || !pyx.PYXSetInteger || !pyx.PYXSetFlag || !pyx.PYXSetStringW)
        return;
    // Set before any text goes in, because sendJobLines delivers the text as single lines.
    pyx.PYXSetInteger(job, id::kJobInputKind, id::kInputLines);
    pyx.PYXSetInteger(job, id::kJobReset, 0);
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    size_t markLength = 0;
    int32_t markCodePage = -1;
    // The length is tested before the bytes are read. A body FF FE 41 00 gives markLength 2 and
    // code page 1200, leaving 41 00 as text. The mark is left out of the text even when a charset
    // name decides the code page.
    if (count > 2 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        markLength = 3;
        markCodePage = 65001;
        pyx.PYXSetFlag(job, id::kJobMarkFlags, id::kMarkUtf8, 1);
    } else if (count > 1 && b[0] == 0xFF && b[1] == 0xFE) {
        markLength = 2;
        markCodePage = 1200;
        pyx.PYXSetFlag(job, id::kJobMarkFlags, id::kMarkUtf16Le, 1);
    } else if (count > 1 && b[0] == 0xFE && b[1] == 0xFF) {
        markLength = 2;
        markCodePage = 1201;
        pyx.PYXSetFlag(job, id::kJobMarkFlags, id::kMarkUtf16Be, 1);
    } else {
        pyx.PYXSetFlag(job, id::kJobMarkFlags, id::kMarkNone, 1);
    }
    int32_t codePage = -1;
    // A response without a charset parameter declares none: an empty name
    // is no name.
    if (charsetName && !*charsetName)
        charsetName = nullptr;
    // A given charset name outranks the mark, and the mark outranks what the text itself declares.
    const QStringView declared = charsetName ? QStringView(charsetName) : QStringView();
    // The name "utf-16" leaves the byte order open. The mark settles it; without one, the first
    // 1024 units at most are read in place and a space found among them means 1200, otherwise
    // 1201. The bytes 20 00 read this way as U+0020, while 00 20 do not.
    if (charsetName && declared.compare(u"utf-16", Qt::CaseInsensitive) == 0) {
        if (count > 1 && b[0] == 0xFF && b[1] == 0xFE)
            codePage = 1200;
        else if (count > 1 && b[0] == 0xFE && b[1] == 0xFF)
            codePage = 1201;
        else if (markCodePage == 1200 || markCodePage == 1201)
            codePage = markCodePage;
        else
            codePage = findFirstSpace(reinterpret_cast<const char16_t *>(bytes), std::min(count / 2, size_t(1024)), nullptr)
                           ? 1200
                           : 1201;
    } else if (charsetName && declared.compare(u"utf-8", Qt::CaseInsensitive) == 0) {
        codePage = 65001;
    } else if (charsetName) {
        // An unknown charset name falls back to the mark. With no mark either, the code page stays
        // -1 and the bytes are read as ANSI, without looking for a declaration in the text.
        codePage = getCodePageFromCharsetName(charsetName);
        if (codePage < 0)
            codePage = markCodePage;
    } else {
        codePage = markCodePage >= 0 ? markCodePage : undeclaredCodePage(bytes, count, detectOptions);
    }
    StrStoreExW text;
    // UTF-8 text ends up here and text in any other code page in the StrStoreExW; the choice at
    // the end of the function has to follow the same split.
    std::u16string decoded;
    const char *data = bytes + markLength;
    const size_t size = count - markLength;
    if (codePage < 0) {
        // Code page 0 is the system's ANSI code page, which is what -1 stands for here.
        text.setStringFromCodePage(data, int64_t(size), 0);
    } else if (codePage == 1200 || codePage == 1201) {
        // An odd byte at the end is dropped: 5 bytes give 2 units.
        const size_t units = size / 2;
        // Swaps inside the owned bytes; data points to the same memory, so the next statement
        // reads the units in the right order.
        if (codePage == 1201)
            swapByteOrder(reinterpret_cast<char16_t *>(bytes + markLength), units);
        text.setStringAndStringLength_NoTerminatingNull(reinterpret_cast<const char16_t *>(data), uint32_t(units));
    } else if (codePage == 65001) {
        // Bytes UTF-8 cannot read reach the engine as lone surrogates, which it reports where they stand.
        decoded = qx::support::decodeUtf8Escaped(std::string_view(data, size));
    } else {
        text.setStringFromCodePage(data, int64_t(size), codePage);
    }
    // An ANSI fallback is not reported, so the job is told a code page only when one was actually
    // determined.
    if (codePage >= 0)
        setJobCodePage(job, codePage);
    // Frees the raw bytes before the engine builds its own copy, so that a large page does not
    // stand in memory once more than needed. From here on bytes, b and data point to freed memory.
    owned = QByteArray();
    if (codePage == 65001)
        sendJobLines(job, decoded.data(), decoded.size());
    else if (text.hasBuffer())
        sendJobLines(job, text.getBuffer(), text.getStringLength());
}
