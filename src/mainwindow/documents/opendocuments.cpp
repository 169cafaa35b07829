// Opening documents: the one guarded opening operation with its refusals
// and questions, the file dialog, dropped files, documents handed over by
// the command queue, web openings, Open File on the selection, and the
// current document's path (copy, open its folder).
#include "core/prgclass.h"
#include "core/windows/windowcontrol.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "documents/scheme_assignment.h"
#include "documents/tabinfoclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/webfetch.h"
#include "documents/web/webport.h"
#include "documents/web/tupdatecheckform.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/filechoosers.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/shell/shellpanes.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewflags.h"
#include "mainwindow/views/viewsettings.h"
#include "platform/shellopen.h"
#include "support/documentkind.h"
#include "support/textwords.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QScopeGuard>
#include <QTabBar>
#include <QUrl>
#include <Qsci/qsciscintilla.h>

using namespace formdocs;

namespace {

constexpr const char16_t *kAddNewFileTab = u"AddNewFileTab";
// Tested in AddNewFileTab against the interface's flags2; a single opening can ask for the same
// validation through kValidateAfterOpening in its options.
constexpr uint32_t kFlags2ValidateWhenOpened = 0x2;
// Larger files are refused: the editor holds the whole text several times.
constexpr qint64 kMaxOpenFileBytes = qint64(512) * 1024 * 1024;

// Written without the dot, as extensionOf returns them, and compared without regard to case, so
// "PNG" is refused as well.
constexpr const char16_t *kRefusedExtensions[] = {u"exe", u"dll", u"gif", u"png", u"bmp",
                                                  u"bin", u"dat", u"dsk", u"raw", u"jpg"};

constexpr const char16_t *kCannotOpenTitle = u"PYX Quillox: Cannot Open in Editor";
constexpr const char16_t *kTextOnlyFooter = u"The editor is designed for editing text-based files only.";
constexpr const char16_t *kWebDownloadName = u"PYXAddNewHTTP.txt";

QString text(const char16_t *t) { return QString::fromUtf16(t); }

// A backslash and "n" in a name would read as a line break in the box.
QString boxSafeName(QString name) { return name.replace(u"\\n"_qs, u"\\\\n"_qs); }

// The mark has to follow a slash or backslash, but it may begin a folder name as well as a file
// name: "/tmp/~pyx_1/a.txt" matches, while a bare "~pyx_a.txt" does not.
bool isProgramTemporaryFile(const QString &name)
{
    return name.contains(u"/~pyx_"_qs, Qt::CaseInsensitive) || name.contains(u"\\~pyx_"_qs, Qt::CaseInsensitive);
}

// A pure prefix test: nothing after the colon is examined, and other schemes such as ftp count as
// file names.
bool isUrlName(const QString &name)
{
    return name.startsWith(u"http:"_qs, Qt::CaseInsensitive) || name.startsWith(u"https:"_qs, Qt::CaseInsensitive);
}

QString extensionOf(const QString &name)
{
    StrStoreW out;
    getFileExtension(out, StrStoreW(name), kExtensionAfterSeparator);
    return out.toQString();
}

// Cuts after the last separator of either kind. Without one, cut is -1 and mid(0) returns the
// whole name; "/a/b.txt" has its last slash at 2, so mid(3) gives "b.txt". A path that ends in a
// separator gives an empty string.
QString fileNamePart(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

void boxCannotOpen(QWidget *owner, const QString &instruction)
{
    JyxTDInfo info;
    info.setFooterInformation(kTextOnlyFooter, 0);
    askBox(owner, QString(), text(kCannotOpenTitle), JyxMB::kOk | JyxMB::kIconInformation, instruction, &info);
}

// The file-type questions of a name whose type no scheme knows: 1 refuse, 3
// handed to the batch wizard, 0 go on (flags may gain the HTML bit).
int askAboutFileType(QWidget *owner, const QString &name, uint32_t &flags)
{
    // The checks run from cheap to costly: the extension and path first, then the content, and the
    // user is asked only when none of these settles it.
    const QString extension = extensionOf(name);
    if (extension.compare(u"lst"_qs, Qt::CaseInsensitive) == 0 &&
        askBox(owner,
               u"The file extension indicates that this may be a Batch Wizard target list.\n\nWould you like to open "
               u"this file in the Batch Wizard?"_qs,
               u"PYX Quillox: Open in Batch Wizard?"_qs, JyxMB::kYesNo | JyxMB::kIconQuestion,
               u"Open this file in the Batch Wizard?"_qs, nullptr) == JyxID::kYes) {
        // The wizard gets the file through the command queue, and the non-zero result makes
        // AddNewFileTab return at once, so the file does not open in the editor too. Answering No
        // falls through to the remaining checks.
        prg->vol->queueCommand(u"-b0x \""_qs + name + u'"');
        return openresult::kShuttingDown;
    }
    // Browser cache names such as "page[1]" end in a bracket and carry no usable extension. The
    // HTML bit goes back through the reference and later decides the preset type in AddNewFileTab.
    if (name.contains(u"temporary internet files"_qs, Qt::CaseInsensitive) && name.endsWith(u']')) {
        flags |= openflags::kHtml;
        return 0;
    }
    for (const char16_t *refused : kRefusedExtensions) {
        if (extension.compare(QStringView(refused), Qt::CaseInsensitive) == 0) {
            boxCannotOpen(owner, u"Cannot open files of type \""_qs + extension + u"\" in the editor."_qs);
            return openresult::kRefused;
        }
    }
    // A true result opens the file without a question and without setting the HTML bit. Only when
    // it is false does the binary bit in looks decide between refusal and the final question.
    uint32_t looks = 0;
    const std::u16string native = name.toStdU16String();
    if (fileLooksLikeHTML(native.c_str(), &looks))
        return 0;
    if (looks & kFileLooksBinary) {
        boxCannotOpen(owner, u"Cannot open binary files in the editor."_qs);
        return openresult::kRefused;
    }
    // An .lst file gets here when the user declined the wizard, so the box leaves out the remark
    // about an unrecognizable type and the hint to add one.
    const bool lst = extension.compare(u"lst"_qs, Qt::CaseInsensitive) == 0;
    JyxTDInfo info;
    if (!lst)
        info.setFooterInformation(u"You can add your own recognizable file types using the 'File Types' page at "
                                  u"'Options->Editor Options' to avoid this message in the future.",
                                  0);
    info.verificationText = std::make_unique<StrStoreW>(u"Open 'File Types' options page");
    const QString content = (lst ? QString() : u"The file \""_qs + fileNamePart(name) +
                                                   u"\" does not have a recognizable file type.\n\n"_qs) +
                            u"Would you like to open this file in the editor anyway?"_qs;
    const int32_t answer = askBox(owner, content, u"PYX Quillox: Open in Editor?"_qs,
                                  JyxMB::kYesNo | JyxMB::kIconQuestion, u"Open in editor?"_qs, &info);
    // The check box counts whatever the answer was: the options page is queued after a No as well
    // as after a Yes.
    if (info.resultBits & JyxTDInfo::kResultVerificationChecked)
        prg->vol->queueCommand(u"-EditorOptionsOpenFileTypesPage"_qs);
    // Only No refuses; every other answer lets the opening go on.
    return answer == JyxID::kNo ? openresult::kRefused : 0;
}

bool typeQuestionsApply(const QString &name)
{
    // Questions are due when no type is found for the name, and also for a name without extension,
    // such as "Makefile", as long as the configuration holds no type for extensionless files.
    const StrStoreW path(name);
    const int32_t type = getDocumentTypeForFileName(path, nullptr, 0);
    if (type == doctype::kUnknown)
        return true;
    return extensionOf(name).isEmpty() && prg->cfg->noExtensionFileTypeId.isEmpty();
}

} // namespace

AddNewFileTabParmClass::AddNewFileTabParmClass() = default;
AddNewFileTabParmClass::~AddNewFileTabParmClass() = default;
void AddNewFileTabParmClass::setName(const QString &text) { name = std::make_unique<StrStoreW>(text); }

fileinfoclass *TPYXQEForm::findOpenDocumentByPath(const StrStoreW &path, QTabBar **tabControl)
{
    // Filled before the early return below, so the caller gets the current tab control even when
    // no document matches.
    if (tabControl)
        *tabControl = getCurrentTabControl();
    // An empty path must not match: documents loaded untitled keep an empty path, and would
    // otherwise all look like the one being searched for.
    if (path.isEmpty() || !running())
        return nullptr;
    OpenDocumentList &list = prg->vol->openDocuments;
    for (uint32_t i = 0; i < list.logicalLength(); ++i) {
        fileinfoclass *doc = list.items[i];
        // Local paths name different files when only their case differs.
        if (doc && doc->path.view() == path.view())
            return doc;
    }
    return nullptr;
}

// Shorthand for callers that need only the result code. The parameter record ends with this call,
// so the document that was made cannot be reached through it.
int TPYXQEForm::openFileWithFlags(const QString &name, int32_t codePage, uint32_t flags)
{
    AddNewFileTabParmClass parm;
    parm.codePage = codePage;
    parm.flags = flags;
    parm.setName(name);
    return AddNewFileTab(parm);
}

// Works in a fixed order: web names are handed to the fetch, a document already open is selected,
// folders and oversized files are refused, and the type questions are asked. Only then is a record
// made, loaded, listed, given a tab and selected. Everything up to the record can return without
// anything to undo. Callers should test the result, since kCancelAll is meant to end a whole
// series.
int TPYXQEForm::AddNewFileTab(AddNewFileTabParmClass &parm)
{
    using namespace openflags;
    if (!running())
        return openresult::kShuttingDown;
    const StatusBarMessages::PaintHold paintHold(m_status.get());
    // A local copy, because askAboutFileType may add the HTML bit; the caller's parm.flags stays
    // as it was.
    uint32_t flags = parm.flags;
    // A member, not a local: it keeps this value after the return until another opening sets it.
    // Below it decides whether the editor gets the focus and the window is activated.
    tabChangeEnabled = !(flags & kLeaveFocus);
    uint32_t selectFlags = ((flags & kNoPreviewRefresh) ? selectflags::kNoPreviewRefresh : 0) |
                           ((flags & kQuiet) ? selectflags::kQuiet : 0) |
                           ((flags & kBrowserSource) ? selectflags::kNoPageSwitch : 0);
    // When the request carries the address, the name is left empty, so the checks on file names
    // below do not apply. If that flag comes without a request, the web branch is skipped too and
    // a nameless document is made.
    const QString name = (flags & kRequestNamesUrl) || !parm.name ? QString() : parm.name->toQString();

    if (isProgramTemporaryFile(name) &&
        askBox(this, u"This appears to be a PYX Quillox temporary file.\n\nThe file is \""_qs + name + u"\"."_qs,
               u"PYX Quillox: Open this Document?"_qs, JyxMB::kYesNo | JyxMB::kIconQuestion,
               u"Open this file anyway?"_qs, nullptr) != JyxID::kYes)
        return openresult::kTemporaryDeclined;

    // A document from the web is fetched first; the record that opens it
    // waits for the download.
    if (((flags & kRequestNamesUrl) && parm.webRequest) || ((flags & kUrlName) && isUrlName(name))) {
        // Reached with a ready request, or with an http or https name together with kUrlName.
        // Without that flag such a name is handled as a file path.
        const QString download = prg->vol->tempFolder.toQString() + u'/' + text(kWebDownloadName);
        std::unique_ptr<fileinfoextraclass> request = (flags & kRequestNamesUrl)
                                                          ? std::move(parm.webRequest)
                                                          : std::make_unique<fileinfoextraclass>();
        if (!(flags & kRequestNamesUrl))
            request->url.setQString(name);
        request->bodyFilePath.setQString(download);
        // The follow-up that will open the download. Of the caller's settings only the tab control
        // is carried over; flags, code page and options are set afresh. kTakeRequest lets the new
        // document keep the request, and kUntitledLoad keeps the temporary path from becoming the
        // document's own.
        auto then = std::make_unique<AddNewFileTabParmClass>();
        then->tabControl = parm.tabControl;
        then->flags = kUntitledLoad | kHtml | kTakeRequest | kSkipTypeQuestions | kCountsAsSaved;
        then->setName(download);
        // Both fields are set before the fetch starts, because openDownloadedDocument finds the
        // follow-up through pendingOpen.
        request->state = fileinfoextraclass::kStatePendingOpen;
        request->pendingOpen = then.get();
        if (::fetchFromWeb(request.get()) < 0) {
            // Both records are freed on this return, so the request must not keep a pointer to the
            // follow-up.
            request->pendingOpen = nullptr;
            return openresult::kFetchFailed;
        }
        // The fetch owns the request now; its end hands back the record.
        request.release();
        then.release();
        // Here kOpened means that the fetch was started. The document does not come from this
        // call, and parm.document is not set.
        return openresult::kOpened;
    }

    // An untitled load skips this, since its name is only the source of the text. An empty name
    // finds nothing, so nameless documents go on to be created.
    if (fileinfoclass *open = findOpenDocumentByPath(StrStoreW(name), nullptr);
        open && !(flags & kUntitledLoad)) {
        if (!(flags & kDoNotSelect) && selectTab(getCurrentTabControl(), open, nullptr,
                                                  selectFlags | selectflags::kActiveIsDone) < 0)
            return openresult::kSelectionFailed;
        if (tabChangeEnabled)
            focusControl(m_currentEditView);
        if (!(flags & kQuiet))
            setStatusBarText(u"Already opened: "_qs + quotedName(open) + encodingSuffix(open, false) + u'.', 0);
        return openresult::kOpened;
    }

    if (!name.isEmpty() && !(flags & kUntitledLoad)) {
        // A missing file passes both tests, because it is neither folder nor file, and fails later
        // in loadFile, where the user can try again. The limit is inclusive: 536,870,912 bytes
        // still open, one more is refused.
        const QFileInfo file(name);
        if (file.isDir()) {
            if (!(flags & kQuiet))
                setStatusBarText(u"Not opened: \""_qs + name + u"\" is a folder."_qs, kRed);
            return openresult::kRefused;
        }
        if (file.isFile() && file.size() > kMaxOpenFileBytes) {
            boxCannotOpen(this, u"The file \""_qs + fileNamePart(name) + u"\" is too large to open in the editor."_qs);
            return openresult::kRefused;
        }
    }

    if (!(flags & kSkipTypeQuestions) && !name.isEmpty() && QFileInfo(name).isFile() && typeQuestionsApply(name)) {
        // Any non-zero answer goes to the caller unchanged, as kRefused or kShuttingDown; zero
        // continues, perhaps with the HTML bit added to flags.
        const int answer = askAboutFileType(this, name, flags);
        if (answer != 0)
            return answer;
    }

    QTabBar *bar = parm.tabControl ? parm.tabControl : getCurrentTabControl();
    if (!bar)
        return reportFunctionError(openresult::kNoTabControl, kAddNewFileTab, u"cannot get TabControl");
    // ownerKey is the list the new document will join; it is dereferenced below, so both pointers
    // have to be present.
    tabinfoclass *info = tabInfoOf(bar);
    if (!info || !info->ownerKey)
        return reportFunctionError(openresult::kNoTabInfo, kAddNewFileTab, u"tabinfo is NULL");
    // The unique_ptr owns the document until it is in the list, so an earlier return frees it.
    // Afterwards the list holds it and made is empty.
    auto made = std::make_unique<fileinfoclass>(info->ownerKey);
    // A document dropped before it is listed gives back the web request it
    // took: the opener's owner (the fetch) still frees that record.
    const auto giveBackRequest = [&made, &parm] {
        if (made && made->webRequest)
            parm.webRequest.reset(made->webRequest.release());
    };
    // Declared after made and therefore run before made is destroyed, while the request can still
    // be moved back. Once made has been released the guard finds nothing and does nothing.
    const auto givenBack = qScopeGuard(giveBackRequest);
    fileinfoclass *doc = made.get();
    parm.document = doc;
    doc->editorCodePage = parm.codePage;
    doc->openFilterIndex = parm.filterIndex;
    if (parm.browserLocation)
        doc->setLocationFromBrowser(*parm.browserLocation, true);
    if ((flags & kTakeRequest) && parm.webRequest)
        doc->setWebRequest(parm.webRequest.release(), 1);
    if (flags & kBrowserSource)
        doc->setBrowserSourceMode(true);
    if (flags & kInitialBlank)
        doc->flags |= fileinfoclass::kPlaceholder;
    // Links the editor document back to its record.
    doc->document->setTag(doc);
    // The order sets the precedence: HTML wins over JavaScript, and both win over a type given in
    // parm.documentType.
    if (flags & kHtml)
        doc->presetType = doctype::kHtml;
    else if (flags & kJavaScript)
        doc->presetType = doctype::kJavaScript;
    else if (parm.documentType != 0)
        doc->presetType = parm.documentType;
    doc->type = doc->presetType;

    OpenDocumentList &documents = *info->ownerKey;
    QString openedStatus;
    if (!name.isEmpty()) {
        // An untitled load leaves path empty and hasDiskFile untouched, so the document is not
        // tied to the file its text came from.
        if (!(flags & kUntitledLoad)) {
            doc->path.setQString(name);
            doc->hasDiskFile = true;
        }
        int result = 0;
        // Only "Try Again" starts another round; success breaks out, and every other answer drops
        // the document and returns.
        for (;;) {
            if (doc->loadFile(StrStoreW(name)) >= 0)
                break;
            QString content = u"An error occurred trying to open \""_qs + boxSafeName(name) + u"\"."_qs;
            if (!doc->loadErrors.isEmpty())
                content += u"\n\nMore info: "_qs + doc->loadErrors.toQString();
            const bool fromRecent = (flags & kFromRecentList) &&
                                    prg->ifc->recentFiles.findTextEx(StrStoreW(name).getString(), 1 | 4) >= 0;
            const bool encoding = doc->flags & fileinfoclass::kEncodingProblem;
            JyxTDInfo box;
            // The set of buttons varies, so a button's number does too: with "Try Again" and
            // "Remove from List" shown, the second is kFirstCustom + 1, but without the recent
            // list that number can mean "Cancel Opening All". The labels are kept in order so the
            // answer can be turned back into a text.
            QStringList buttons;
            // An encoding problem offers no retry and changes the box to an error with OK.
            if (!encoding)
                buttons.append(u"&Try Again"_qs);
            if (fromRecent)
                buttons.append(u"&Remove from List"_qs);
            if (flags & kOneOfSeveral) {
                buttons.append(u"Cancel Opening &All"_qs);
                buttons.append(u"&Cancel Opening This"_qs);
            }
            for (const QString &b : buttons)
                box.addCustomButton(b.toStdU16String().c_str());
            uint32_t type = 0;
            if (encoding) {
                box.setFooterWarning(u"Because an encoding problem was found, this document cannot be safely opened.",
                                     0);
                type = JyxMB::kOk | JyxMB::kIconError;
            } else {
                box.setFooterInformation(u"The document may not exist or it may have been renamed, deleted, moved, "
                                         u"or temporarily locked by another program.",
                                         0);
                box.flags |= JyxTDInfo::kRemoveOk;
                if (!(flags & kOneOfSeveral))
                    box.flags |= JyxTDInfo::kAddCancel;
                type = JyxMB::kIconQuestion;
            }
            const int32_t answer =
                askBox(this, content, u"PYX Quillox: Error Opening File"_qs, type,
                       fromRecent ? u"Can't open document from the recent files list."_qs
                                  : u"Can't open this document."_qs,
                       &box);
            // Standard answers such as OK or Cancel fall outside the range and give an empty text.
            // No branch matches that, and the opening ends with kLoadFailed.
            const int custom = answer - JyxID::kFirstCustom;
            const QString pressed = custom >= 0 && custom < buttons.size() ? buttons[custom] : QString();
            if (pressed == u"&Try Again"_qs)
                continue;
            if (pressed == u"&Remove from List"_qs) {
                // Searched again after the box has closed, so the index is current at the moment
                // of removal.
                const int at = prg->ifc->recentFiles.findTextEx(StrStoreW(name).getString(), 1 | 4);
                if (at >= 0)
                    prg->ifc->recentFiles.removePointerAt(at);
                rebuildRecentFilesMenu();
            } else if (pressed == u"Cancel Opening &All"_qs) {
                setStatusBarText(u"Canceled opening all documents."_qs, 0);
                // openFilesWithDialog and openDroppedFiles stop their loops on this code; after
                // the other failures they go on with the next file.
                result = openresult::kCancelAll;
            }
            // The order matters: parm must not point to a document about to be freed, and the
            // request has to be taken back before made is reset, because the scope guard finds
            // made empty afterwards.
            parm.document = nullptr;
            giveBackRequest();
            made.reset();
            focusControl(m_currentEditView);
            return result != 0 ? result : openresult::kLoadFailed;
        }
        // The pointer is released only after the append has succeeded; on failure made still owns
        // the document and frees it.
        if (documents.appendPointer(made.get()) < 0)
            return reportFunctionError(openresult::kNotAdded, kAddNewFileTab, u"addPointerEx() failed");
        made.release();
        QString status;
        // Text without a disk file of its own gets no file time and no recent entry.
        // kCountsAsSaved, used for web pages, marks it saved; otherwise it counts as changed.
        if (flags & kUntitledLoad) {
            doc->assignScheme();
            if (flags & kCountsAsSaved)
                setFileSaved(doc);
            else
                setFileChanged(doc);
            status = u"Opened"_qs + encodingSuffix(doc, false) + u'.';
        } else {
            doc->setFileTime(doc->path);
            doc->setSaved(true);
            doc->assignScheme();
            if (!(flags & kNotRecent))
                addToRecentLists(doc->path, doc->editorCodePage);
            status = u"Opened "_qs + quotedName(doc) + encodingSuffix(doc, false) + u'.';
        }
        openedStatus = status;
    } else {
        // A nameless document, blank or with the caller's text. Clearing the undo history keeps
        // the first Undo from removing that starting text. openedStatus stays empty here, so no
        // message follows.
        if (parm.text) {
            doc->document->setText(parm.text->toQString());
            doc->document->clearUndo();
        }
        doc->assignScheme();
        if (documents.appendPointer(made.get()) < 0)
            return reportFunctionError(openresult::kNotAdded, kAddNewFileTab, u"addPointerEx() failed");
        made.release();
        doc->setSaved(true);
    }
    updateOpenedDocumentsList(doc, 1 | 8);
    if (tabinfoclass::AddNewTabNew(&tabInfoList(), &documents, doc) < 0)
        return reportFunctionError(openresult::kTabFailed, kAddNewFileTab, u"tabinfoclass::AddNewTabNew() failed");
    if (!(flags & kDoNotSelect) && selectTab(bar, doc, nullptr, selectFlags) < 0)
        return openresult::kSelectionFailed;
    // After the selection, whose message counts would replace it.
    if (!(flags & kQuiet) && !openedStatus.isEmpty())
        setStatusBarText(openedStatus, 0);
    // Replaces the initial blank document: when the new tab is the second and the first document
    // is an untouched placeholder, that one is closed. If the user has typed in it, it only loses
    // the mark and is kept from then on as an ordinary document.
    if (bar->count() == 2 && documents.inarray >= 1) {
        fileinfoclass *first = documents.items[0];
        if (first && first != doc && (first->flags & fileinfoclass::kPlaceholder)) {
            if (!first->isModified())
                CloseFileTab(bar, first,
                             closeflags::kNoStatus | ((flags & kNoPreviewRefresh) ? closeflags::kNoPreviewRefresh : 0) |
                                 ((flags & kQuiet) ? closeflags::kQuiet : 0));
            else
                first->flags &= ~fileinfoclass::kPlaceholder;
        }
    }
    if (m_views)
        m_views->updateInterface(ViewSettings::kOpenDocumentsCaption);
    // kNoValidation and browser source rule validation out, whatever the setting says. Otherwise
    // either the general setting or this opening's option is enough, provided the document can be
    // validated.
    const bool validate = !(flags & (kNoValidation | kBrowserSource)) &&
                          ((prg->ifc->flags2 & kFlags2ValidateWhenOpened) ||
                           (parm.options & kValidateAfterOpening)) &&
                          doc->isValidatable();
    if (validate) {
        // Paints at once, so the new document is on screen before validation starts.
        repaint();
        ValidateIt(nullptr, doc, -1, 2);
    }
    // The browser's page source arrives on its own: the window the user is
    // in (a tip over the editor, say) keeps the keys.
    if (prg->vol->mainWindowReady && tabChangeEnabled && !(flags & (kLeaveFocus | kBrowserSource))) {
        if (!isVisible())
            show();
        activateWindow();
    }
    return openresult::kOpened;
}

// True means that a document has taken the record and the caller must no longer free it; false
// leaves it with the fetch. Apart from a null record, every way out removes the downloaded file.
bool TPYXQEForm::openDownloadedDocument(fileinfoextraclass *record)
{
    if (!record)
        return false;
    // Takes back the follow-up that AddNewFileTab released when it started the fetch, so each
    // return below frees it.
    std::unique_ptr<AddNewFileTabParmClass> then(record->pendingOpen);
    record->pendingOpen = nullptr;
    const QString path = record->bodyFilePath.toQString();
    const QFileInfo body(path);
    const bool refused = record->state & (fileinfoextraclass::kStateCancelled | fileinfoextraclass::kStateBinaryRefused);
    if (!running() || refused) {
        QFile::remove(path);
        return false;
    }
    if (!body.isFile() || body.size() == 0) {
        QFile::remove(path);
        if (record->reportsEmptyBody()) {
            setStatusBarText(u"Document is empty."_qs, 0);
            QWidget *owner = webMessageOwner(record);
            askBox(owner ? owner : this, QString(), u"PYX Quillox: Document Empty"_qs,
                   JyxMB::kOk | JyxMB::kIconInformation, u"Document is empty."_qs, nullptr);
        }
        return false;
    }
    // Without a waiting follow-up, a request marked for a new tab gets one here, with the same
    // load flags plus quiet.
    if (!then && (record->state & fileinfoextraclass::kStateOpenInNewTab)) {
        then = std::make_unique<AddNewFileTabParmClass>();
        then->flags = openflags::kUntitledLoad | openflags::kHtml | openflags::kTakeRequest |
                      openflags::kSkipTypeQuestions | openflags::kCountsAsSaved | openflags::kQuiet |
                      openflags::kLeaveFocus;
        then->setName(path);
    }
    bool taken = false;
    if (then) {
        then->flags |= openflags::kLeaveFocus;
        // Lent for the call only. AddNewFileTab moves the request into the document, or leaves it
        // in or returns it to this parameter when no document keeps it.
        then->webRequest.reset(record);
        AddNewFileTab(*then);
        // A document that took the request keeps it; otherwise the fetch
        // still owns it.
        taken = then->document && then->document->webRequest.get() == record;
        // Lets go without freeing: otherwise the follow-up's destructor would delete a record that
        // the fetch still owns.
        if (!taken)
            (void)then->webRequest.release();
        if (taken && then->document->document)
            then->document->document->setReadOnly(false);
    }
    // The text is in the editor by now or the opening has failed; either way the temporary copy
    // has served.
    QFile::remove(path);
    return taken;
}

int TPYXQEForm::fetchFromWeb(fileinfoclass *doc, const QString &outputPath)
{
    if (!doc || !doc->webRequest)
        return -1;
    fileinfoextraclass *request = doc->webRequest.get();
    request->bodyFilePath.setQString(outputPath);
    // The document keeps its request: the fetch only waits for it.
    request->state = fileinfoextraclass::kStateWait;
    // With no follow-up, the end of the fetch has nothing to open; the result is left in
    // outputPath for the caller.
    request->pendingOpen = nullptr;
    const int result = ::fetchFromWeb(request);
    // A failure can show in the call's own return value or in the request's result; both become
    // -1.
    return result < 0 || request->result < 0 ? -1 : 0;
}

// The flags here are this method's own bits, not openflags: 0x1 shows the encoding choice and 0x4
// marks names from the recent files list.
void TPYXQEForm::openFilesWithDialog(QObject *sender, const QString &folder, const QString &fileName,
                                     int32_t codePage, uint32_t flags)
{
    if (!running() || !prg->vol->mainWindowReady)
        return;
    (void)sender;
    interfaceclass &ifc = *prg->ifc;
    FileChooserRequest request;
    request.title = u"Select File or Files to Open"_qs;
    if (!fileName.isEmpty()) {
        request.folder = QFileInfo(fileName).path();
        request.fileName = fileName;
    } else if (!folder.isEmpty()) {
        request.folder = folder;
        // Remembered before the dialog is shown, so it holds even if the user cancels.
        ifc.lastOpenFileFolder.setQString(folder);
    } else {
        // Started from the desktop the working folder is "/": never that.
        for (const QString &candidate : {ShellPanes::documentFolder(getCurrentFileInfo()),
                                         ifc.lastOpenFileFolder.toQString(), ifc.selectedFolder.toQString(),
                                         QDir::homePath()}) {
            if (!candidate.isEmpty()) {
                request.folder = candidate;
                break;
            }
        }
    }
    request.filterText = ifc.dialogFilterText.toQString();
    // The filter index starts at 1, so zero or a negative stored value becomes 1.
    request.filterIndex = std::max(1, openDialogFilterIndex);
    request.withEncoding = flags & 0x1;
    request.encodingTitle = u"Open File with Encoding"_qs;
    request.codePage = codePage; // -1: autodetect
    const FileChoice choice = chooseFilesToOpen(this, request);
    if (!choice.accepted || choice.files.isEmpty())
        return;
    bringEditorSheetToFront();
    openDialogFilterIndex = choice.filterIndex;
    ifc.lastOpenFileFolder.setQString(QFileInfo(choice.files.first()).path());
    const int32_t pickedCodePage = request.withEncoding ? choice.codePage : codePage;
    for (qsizetype i = 0; i < choice.files.size(); ++i) {
        QString name = choice.files[i];
        // Names may arrive in quotes when an encoding is chosen. The length test keeps a single
        // quote character from counting as both the opening and the closing one.
        if (request.withEncoding && name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        // Done before the existence test, so that the test, the question and the opening all use
        // the completed name.
        name = addDefaultExtension(StrStoreW(name), prg->cfg->defaultFileExtension, kDefaultExtensionIfNoFile)
                   .toQString();
        // Only the last file is selected and refreshes the preview. With three files the first two
        // get both flags and the third gets none, which spares a tab switch for each file.
        uint32_t openFlags = (i + 1 < choice.files.size()) ? (openflags::kNoPreviewRefresh | openflags::kDoNotSelect)
                                                            : 0;
        if (flags & 0x4)
            openFlags |= openflags::kFromRecentList;
        if (!QFileInfo::exists(name)) {
            if (askBox(this,
                       u"Cannot open the file \""_qs + boxSafeName(name) +
                           u"\".\n\nThe file may not exist. Do you want to create this file?"_qs,
                       u"PYX Quillox: Can't Open File"_qs, JyxMB::kYesNo | JyxMB::kIconQuestion,
                       u"Can't open file. Create it?"_qs, nullptr) != JyxID::kYes)
                continue;
            QFile created(name);
            // NewOnly makes the open fail if the file has appeared since the test above, instead
            // of emptying it.
            if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                setStatusBarText(u"Could not create \""_qs + name + u"\": "_qs + created.errorString(), kRed);
                continue;
            }
            // Closed before AddNewFileTab loads the same file.
            created.close();
            openFlags |= openflags::kNoValidation;
        }
        AddNewFileTabParmClass parm;
        parm.codePage = pickedCodePage;
        parm.filterIndex = choice.filterIndex;
        parm.flags = openFlags;
        parm.setName(name);
        if (AddNewFileTab(parm) == openresult::kCancelAll)
            break;
    }
    showManyDocumentsHint();
}

void TPYXQEForm::openDroppedFiles(const QStringList &paths)
{
    if (!running())
        return;
    WindowControl busy(WindowControl::kScreenCursor, nullptr);
    busy.setBusyCursor();
    showAndActivateForm(this, ShowFlags::kShorthand);
    const int n = int(paths.size());
    for (int i = 0; i < n; ++i) {
        const QString &path = paths[i];
        // Folders are passed over silently here; AddNewFileTab would report each in the status
        // bar.
        if (QFileInfo(path).isDir())
            continue;
        // Shows progress in the form "[2<>5] name.txt", counting skipped folders as well.
        StatusTextStatusBarLabel->setText(u'[' + QString::number(i + 1) + u"<>"_qs + QString::number(n) + u"] "_qs +
                                          fileNamePart(path));
        const uint32_t flags = i + 1 < n ? (openflags::kNoPreviewRefresh | openflags::kDoNotSelect) : 0;
        if (openFileWithFlags(path, -1, flags) == openresult::kCancelAll)
            break;
    }
    refreshCaption(0);
}

void TPYXQEForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TPYXQEForm::dropEvent(QDropEvent *event)
{
    QStringList paths;
    // The drag is accepted for any URLs, but only local files are opened; web addresses are left
    // out.
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    openDroppedFiles(paths);
}

void TPYXQEForm::openDocument(const QString &name, uint32_t options)
{
    openFileWithFlags(name, -1, options);
}

void TPYXQEForm::EditorPopupOpenFileClick()
{
    if (!running() || !m_currentEditView)
        return;
    QString name = getEditViewSelectedText(m_currentEditView);
    // Only the first line of the selection counts: "a.h\r\nb.h" becomes "a.h". Both characters are
    // looked for, so each style of line ending works.
    if (const qsizetype cr = name.indexOf(u'\r'); cr >= 0)
        name.truncate(cr);
    if (const qsizetype lf = name.indexOf(u'\n'); lf >= 0)
        name.truncate(lf);
    name = name.trimmed();
    if (name.isEmpty())
        return;
    fileinfoclass *doc = getCurrentFileInfo();
    // A relative name is resolved against the folder of the current document, not the working
    // folder: "inc/b.h" selected in /src/a.cpp gives /src/inc/b.h. Without a disk file there is no
    // such folder, and the name is passed on as selected.
    if (doc && doc->hasDiskFile && !name.startsWith(u'/')) {
        const QString resolved = QFileInfo(QFileInfo(doc->path.toQString()).dir(), name).absoluteFilePath();
        name = resolved;
    }
    openFileWithFlags(name, -1, 0);
}

void TPYXQEForm::copyPathToClipboard(fileinfoclass *doc)
{
    // No document and a document without a path end alike, with an empty string and the message
    // below; the clipboard then keeps its content.
    const QString path = doc ? doc->getString(0x2 | 0x8 | 0x400).toQString() : QString();
    if (path.isEmpty()) {
        setStatusBarText(u"Path NOT copied. Is a full path available?"_qs, 0);
        return;
    }
    QApplication::clipboard()->setText(path);
    setStatusBarText(u"Path copied."_qs, 0);
}

void TPYXQEForm::openFileLocation(fileinfoclass *doc)
{
    const QString path = doc ? doc->getString(0x2 | 0x8 | 0x400).toQString() : QString();
    if (path.isEmpty()) {
        setStatusBarText(u"Can't get the path. Is a full path available?"_qs, 0);
        return;
    }
    // A document from elsewhere can have a path text too, so both a disk file and an absolute path
    // are required.
    if (!doc->hasDiskFile || !path.startsWith(u'/')) {
        setStatusBarText(u"Not a local file."_qs, 0);
        return;
    }
    // "/home/x/a.txt" gives "/home/x". For a file directly under the root, such as "/a.txt", the
    // cut leaves nothing, and "/" is opened instead.
    const QString folder = path.left(path.lastIndexOf(u'/'));
    qx::platform::openDocument(folder.isEmpty() ? u"/"_qs : folder);
    setStatusBarText(u"Opened \""_qs + folder + u"\"."_qs, 0);
}
