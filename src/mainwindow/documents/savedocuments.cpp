// Saving documents: the one save routine (plain save, Save As with its name
// dialog, copies, one encoding for all), Save All, the saved-state panels
// of the status bar and the save question before an external viewer. The
// bytes are written by the document object through a temporary file and a
// rename, so a failed save leaves the file on disk as it was.
#include "core/engine/engineentrypoints.h"
#include "core/prgclass.h"
#include "core/windows/windowcontrol.h"
#include "core/windows/saveerror.h"
#include "documents/documentfiles.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "engine_ids.h"
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/shell/shellpanes.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/filechoosers.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/tpyxqeform.h"
#include "support/codepages.h"
#include "support/jyxexception.h"
#include "support/textwords.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTabBar>
#include <Qsci/qsciscintilla.h>

using namespace formdocs;

namespace {

constexpr const char16_t *kSaveFileTab = u"saveFileTab";
// The save buttons are custom ones, and the first of them confirms. Any other answer counts as a
// refusal.
constexpr int kAnswerSave = JyxID::kFirstCustom;
// Lets ViewExternalBtnClick save without asking. The check box in its question sets this bit.
constexpr uint32_t kOptionSaveBeforeViewing = 0x800;
// The status bar's saved-state item: which text it shows.
constexpr int kShowsReadOnly = 1;
// These values are kept in the label's qx_shows property. 0 stands for an empty label and matches
// none of them.
constexpr int kShowsChanged = 2;
constexpr int kShowsUnchanged = 4;

bool shiftHeld() { return QApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

QString folderOfPath(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(u'/');
    return cut <= 0 ? (cut == 0 ? u"/"_qs : QString()) : path.left(cut);
}

// A path without a slash comes back whole, since lastIndexOf gives -1 and the cut starts at 0. A
// path ending in a slash gives an empty name.
QString fileNamePart(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

} // namespace

// A negative index means the current tab. If there is none, a null document is passed on and
// saveFileTab falls back to the current document.
int TPYXQEForm::saveFileTabAt(QTabBar *tabControl, int index, const QString &folder, uint32_t flags)
{
    QTabBar *bar = tabControl ? tabControl : getCurrentTabControl();
    if (bar && index < 0)
        index = bar->currentIndex();
    return saveFileTab(bar, index < 0 ? nullptr : tabDocument(bar, index), folder, flags);
}

// Returns 0 when saved or skipped, 1 when canceled and a negative number on an error, with -6 for
// a failed write. A Save As passes through twice: this call opens the name dialog through
// saveWithNameDialog, which sets the path and calls back with kInnerSave or kCopyWrite to do the
// writing.
int TPYXQEForm::saveFileTab(QTabBar *tabControl, fileinfoclass *doc, const QString &folder, uint32_t flags)
{
    using namespace saveflags;
    if (!running())
        return -5;
    QTabBar *bar = tabControl ? tabControl : getCurrentTabControl();
    if (!bar)
        return reportFunctionError(-3, kSaveFileTab, u"cannot get TabControl");
    if (!doc)
        doc = getCurrentFileInfo();
    if (!doc)
        return reportFunctionError(-1, kSaveFileTab, u"ficptr is NULL, bad index?");
    // The dialog with encoding opens for the first document of a one-encoding run, on request, or
    // when Shift is held. Once the lock exists, kOneEncoding no longer asks. The inner flags are
    // excluded from the Shift test because the key may still be down when the dialog calls back,
    // which would open it again.
    if (((flags & kOneEncoding) && !m_codePageLock) || (flags & kWithEncoding) ||
        (!(flags & (kCopyWrite | kInnerSave | kShiftOfTheKey)) && shiftHeld()))
        flags |= kWithEncoding | kSaveAs;
    if (flags & kCopy)
        flags |= kSaveAs;
    interfaceclass &ifc = *prg->ifc;
    // A folder given by the caller becomes the last save folder, and this is how it reaches the
    // dialog for a document that has no file yet. Without any folder so far, the one selected in
    // the shell pane is used.
    if (!folder.isEmpty())
        ifc.lastSaveFileFolder.setQString(folder);
    else if (ifc.lastSaveFileFolder.isEmpty() && m_shell)
        ifc.lastSaveFileFolder.setQString(m_shell->selectedFolder(1));
    // The preview's automatic refresh waits while the file is written.
    const RefreshTimerHold timerHold(m_browser ? m_browser->refreshTimer() : nullptr);
    WindowControl busy(WindowControl::kScreenCursor, nullptr);
    busy.setBusyCursor();
    if (getTabIndexOfFileInfo(bar, doc) < 0)
        return reportFunctionError(-7, kSaveFileTab, u"tabindex<0");
    if (!tabInfoOf(bar))
        return reportFunctionError(-4, kSaveFileTab, u"tabinfo is NULL");

    bool skip = false;
    // A clean document is skipped only when no encoding is being imposed. A one-encoding run has
    // to rewrite files whose text did not change.
    if ((flags & kSkipUnmodified) && doc->hasDiskFile && !doc->isModified() && !(flags & kOneEncoding) &&
        !m_codePageLock)
        skip = true;
    // Read-only documents are left out on request, in a one-encoding run as well.
    if ((flags & kSkipReadOnly) && doc->document && doc->document->isReadOnly())
        skip = true;
    int result = 0;
    if (!skip) {
        // Asked only for a plain save onto an existing file. Save As settles its target in the
        // dialog, and the inner call passes kNoDiskQuestion so that the user is not asked twice.
        if (!(flags & (kNoDiskQuestion | kSaveAs)) && doc->hasDiskFile && QFileInfo::exists(doc->path.toQString()) &&
            doc->checkFileChangedOnDisk(0) == 1) {
            JyxTDInfo info;
            info.flags |= JyxTDInfo::kSaveButtons | JyxTDInfo::kNoCancel;
            const int answer = askBox(this,
                                      quotedName(doc) + u" has changed on disk. Are you sure that you want to save "
                                                        u"this file and overwrite the changes on disk?"_qs,
                                      u"PYX Quillox: Overwrite Changes?"_qs, JyxMB::kIconWarning,
                                      u"Overwrite changes on disk?"_qs, &info);
            if (answer != kAnswerSave)
                return 1;
        }
        if (flags & kCopyWrite) {
            // The last argument chooses the pair of values: 1 sets the encoding of the file on
            // disk, which the request below takes for a copy, and 0 sets the encoding of the
            // editor, used by a normal save.
            if (m_codePageLock)
                doc->setEncoding(m_codePageLock->codePage, m_codePageLock->signature, 1);
            SaveRequest request;
            request.fileInfo = doc;
            // A copy goes to copyPath. The document's own path and its modified state are not
            // changed in this branch.
            request.targetPath = doc->copyPath;
            request.codePage = doc->diskCodePage;
            request.signature = doc->diskUsesSignature;
            request.mode = SaveRequest::kCopy;
            if (saveDocumentToFile(request) >= 0) {
                setStatusBarText(u"Saved copy to \""_qs + doc->copyPath.toQString() + u'"' +
                                     encodingSuffix(doc, true) + u'.',
                                 kGreen);
            } else {
                result = -6;
                setStatusBarText(u"Error saving copy to \""_qs + doc->copyPath.toQString() + u"\"."_qs, kRed);
            }
        } else if (!doc->hasDiskFile || (flags & kSaveAs)) {
            result = saveWithNameDialog(bar, doc, folder, flags);
        } else {
            if (m_codePageLock)
                doc->setEncoding(m_codePageLock->codePage, m_codePageLock->signature, 0);
            if (doc->save() >= 0) {
                // The saved state is set only after the write succeeded. Setting it earlier would
                // show unsaved text as saved if the write failed.
                setFileSaved(doc);
                doc->flags &= ~fileinfoclass::kPlaceholder;
                setStatusBarText(u"Saved \""_qs + doc->getString(0x1).toQString() + u'"' +
                                     encodingSuffix(doc, false) + u'.',
                                 kGreen);
                refreshCaption(0);
            } else {
                // A failed write leaves the document marked as changed, even if it was clean
                // before, as it can be when it is saved again under another name.
                setFileChanged(doc);
                result = -6;
                StrStoreW content;
                JyxTDInfo info;
                buildSaveErrorMessage(content, StrStoreW(quotedName(doc)), &info, StrStoreW());
                QString text = content.toQString();
                // The document's error list also carries the reason of a failed save, which is
                // added to the general text for both the status bar and the box.
                if (!doc->loadErrors.isEmpty())
                    text += u"\n\nMore info: "_qs + doc->loadErrors.toQString();
                setStatusBarText(text, kRed);
                askBox(this, text, u"PYX Quillox: Error"_qs, JyxMB::kOk | JyxMB::kIconError,
                       u"Can't save document."_qs, &info);
            }
        }
    }
    // The browser is told of a skipped, canceled or failed save too and gets the result to tell
    // them apart. A Save As that reaches the write arrives here twice, first from the inner call
    // and then from the outer one, with different flags.
    if (m_browser)
        m_browser->documentSaved(doc, result, flags);
    // A copy leaves the document under its own name, so its tab needs no update.
    if (!(flags & (kCopy | kCopyWrite)) && UpdateTabName(bar, doc) < 0)
        return -2;
    if (result == 1)
        setStatusBarText(u"Save canceled."_qs, kGreen);
    return result;
}

namespace {

// The encoding chosen with a name holds only once a save wrote it: a cancel
// or a failed write leaves the document with the encoding of its file, which
// a reload or the next Save would otherwise read and write in the other one.
class ChosenEncodingHold {
public:
    // Remembers the pair of values that setEncoding will overwrite: that of the disk for a copy,
    // that of the editor otherwise. It must be created before the dialog can change the encoding.
    ChosenEncodingHold(fileinfoclass *doc, bool copy)
        : m_doc(doc), m_copy(copy), m_codePage(copy ? doc->diskCodePage : doc->editorCodePage),
          m_signature(copy ? doc->diskUsesSignature : doc->editorUsesSignature)
    {
    }
    // Runs on every way out of saveWithNameDialog, so its early returns need no clean-up of their
    // own. However often the dialog was repeated, the encoding goes back to the one held before
    // the first choice.
    ~ChosenEncodingHold()
    {
        if (!m_written)
            m_doc->setEncoding(m_codePage, m_signature, m_copy ? 1 : 0);
    }
    // A copied hold would restore the encoding a second time, perhaps after a save had made the
    // new one valid.
    ChosenEncodingHold(const ChosenEncodingHold &) = delete;
    ChosenEncodingHold &operator=(const ChosenEncodingHold &) = delete;
    // The result of the save; 0 or more keeps the chosen encoding.
    int written(int result)
    {
        // A cancel is reported as 1, which is not negative but wrote nothing, so it is excluded by
        // name.
        m_written = result >= 0 && result != 1;
        return result;
    }

private:
    fileinfoclass *m_doc;
    bool m_copy;
    int32_t m_codePage;
    bool m_signature;
    bool m_written = false;
};

} // namespace

// Repeats the dialog until a name can be used or the user gives up, then writes through
// saveFileTab. Returns 1 on cancel; for a normal Save As it otherwise returns the result of the
// inner save.
int TPYXQEForm::saveWithNameDialog(QTabBar *bar, fileinfoclass *doc, const QString &folder, uint32_t flags)
{
    using namespace saveflags;
    const bool copy = flags & kCopy;
    ChosenEncodingHold encodingHold(doc, copy);
    selectTab(bar, doc, nullptr, selectflags::kActiveIsDone);
    // Starts from UTF-8 (65001), lets the content suggest another code page, and finally prefers
    // the document's own. An own value of -1 means none is set, and then the suggestion stays.
    int32_t codePage = 65001;
    doc->detectCodePageFromContent(codePage);
    const int32_t own = copy ? doc->diskCodePage : doc->editorCodePage;
    if (own != -1)
        codePage = own;
    FileChooserRequest request;
    request.title = copy ? u"Save Copy/Backup As"_qs : u"Save As"_qs;
    request.withEncoding = flags & kWithEncoding;
    request.encodingTitle = copy ? u"Save Copy/Backup with Encoding"_qs : u"Save File with Encoding"_qs;
    request.codePage = codePage;
    request.signature = copy ? doc->diskUsesSignature : doc->editorUsesSignature;
    request.filterText = prg->ifc->dialogFilterText.toQString();
    request.filterIndex = std::max(1, doc->dialogFilterIndex());
    const QString ownPath = doc->path.toQString();
    // A document with a file starts in its own folder unless the caller named one. A new document
    // starts in the last save folder, or in the home folder if that is empty.
    if (doc->hasDiskFile) {
        request.fileName = fileNamePart(ownPath);
        request.folder = folder.isEmpty() ? folderOfPath(ownPath) : folder;
    } else {
        request.folder = prg->ifc->lastSaveFileFolder.toQString();
        if (request.folder.isEmpty())
            request.folder = QDir::homePath();
        // A name proposed for a new document (an export tab) starts the dialog.
        request.fileName = fileNamePart(ownPath);
    }
    for (;;) {
        const FileChoice choice = chooseFileToSave(this, request);
        if (!choice.accepted)
            return 1;
        if (request.withEncoding) {
            // Only the first document of a one-encoding run comes this far. Its choice becomes the
            // lock, and the documents after it are written with the lock and without a dialog.
            if ((flags & kOneEncoding) && !m_codePageLock) {
                const char16_t *charset = getCharsetNameFromCodePage(choice.codePage);
                JyxTDInfo info;
                info.setFooterWarning(u"It is highly recommended that you make backups of your documents before "
                                      u"proceeding.",
                                      0);
                const QString content =
                    charset ? u"ALL opened documents will now be resaved using \""_qs + QString::fromUtf16(charset) +
                                  u"\" encoding."_qs
                            : u"ALL opened documents will now be resaved using the previously selected encoding."_qs;
                if (askBox(this, content, u"PYX Quillox: Final Confirmation"_qs,
                           JyxMB::kOkCancel | JyxMB::kIconQuestion,
                           u"(Final Confirmation) Are you sure you want to continue?"_qs, &info) != JyxID::kOk)
                    return 1;
                m_codePageLock = std::make_unique<CodePageLock>();
                m_codePageLock->codePage = choice.codePage;
                m_codePageLock->signature = choice.signature;
            }
            // Applied before the write because the inner save takes the encoding from the
            // document. If no save follows, encodingHold puts the old one back.
            doc->setEncoding(choice.codePage, choice.signature, copy ? 1 : 0);
        }
        QString name = choice.files.value(0);
        doc->openFilterIndex = choice.filterIndex;
        if (name.isEmpty())
            continue;
        name = addDefaultExtension(StrStoreW(name), doc->getDefaultExtension(), kDefaultExtensionIfNoFile)
                   .toQString();
        // Kept in the request so that a refused name is shown again, with its folder, when the
        // dialog reopens.
        request.fileName = fileNamePart(name);
        request.folder = folderOfPath(name);
        fileinfoclass *open = findOpenDocumentByPath(StrStoreW(name), nullptr);
        // Two documents must not be bound to one file, and a copy must not replace the file it is
        // taken from. A Save As onto the document's own file is allowed.
        if ((open && open != doc) || (copy && doc->hasDiskFile && name == ownPath)) {
            JyxTDInfo info;
            info.setFooterInformation(u"Please choose another filename or first close the open document with the "
                                      u"same filename.",
                                      0);
            const int answer = askBox(this,
                                      u"Cannot save"_qs + (copy ? u" copy/backup"_qs : QString()) + u" as \""_qs +
                                          name + u"\" because that document is open in the editor."_qs,
                                      u"PYX Quillox: Cannot Save"_qs, JyxMB::kOkCancel | JyxMB::kIconError,
                                      u"Can't save document."_qs, &info);
            if (answer == JyxID::kCancel)
                return 1;
            continue;
        }
        // Local paths compare case-sensitively: another case is another file.
        if (QFileInfo::exists(name) && !(doc->hasDiskFile && name == ownPath)) {
            JyxTDInfo info;
            info.setFooterWarning(u"If overwritten, then the contents of the overwritten file will be lost.", 0);
            const int answer = askBox(this, u"Document \""_qs + name + u"\" already exists.\n\nOverwrite it?"_qs,
                                      u"PYX Quillox: Document Already Exists"_qs,
                                      JyxMB::kYesNoCancel | JyxMB::kIconWarning, u"Overwrite document?"_qs, &info);
            if (answer == JyxID::kCancel)
                return 1;
            if (answer != JyxID::kYes)
                continue;
        }
        if (QFileInfo(name).isDir()) {
            askBox(this, u"\""_qs + name + u"\" is a folder."_qs, u"PYX Quillox: Cannot Save"_qs,
                   JyxMB::kOk | JyxMB::kIconError, u"Can't save document."_qs, nullptr);
            continue;
        }
        if (copy) {
            doc->copyPath.setQString(name);
            // Without the removed flags the inner call goes straight to the copy branch instead of
            // opening this dialog again. Its result goes to encodingHold, so a failed copy brings
            // back the old disk encoding.
            encodingHold.written(saveFileTab(bar, doc, QString(),
                                             (flags & ~(kSaveAs | kCopy | kWithEncoding)) | kCopyWrite | kNoDiskQuestion));
            return 0;
        }
        // A failed write leaves the document bound to the file it had.
        const StrStoreW oldPath = doc->path;
        const bool hadFile = doc->hasDiskFile;
        const bool wasModified = doc->isModified();
        doc->lastDiskCheckTick = 0;
        // The path and hasDiskFile have to be set before the inner call, because its plain save
        // branch is taken only for a document that has a file, and the write goes to this path.
        doc->path.setQString(name);
        doc->hasDiskFile = true;
        prg->ifc->lastSaveFileFolder.setQString(folderOfPath(name));
        const int inner = saveFileTab(bar, doc, QString(), (flags & ~(kSaveAs | kWithEncoding)) | kInnerSave |
                                                               kNoDiskQuestion);
        if (inner >= 0) {
            // The recent lists take the path only after the write, with the encoding it was saved
            // in.
            addToRecentLists(doc->path, doc->editorCodePage);
        } else {
            doc->path = oldPath;
            doc->hasDiskFile = hadFile;
            if (wasModified)
                setFileChanged(doc);
        }
        // The new name may have another extension, so the scheme is assigned again once the path
        // is final.
        doc->assignScheme();
        // The inner call has already put the new name on the tab. After a failed write this second
        // update brings the old one back.
        UpdateTabName(bar, doc);
        return encodingHold.written(inner);
    }
}

// Saves the tabs from left to right and stops at the first cancel (1) or error (-3), so the tabs
// after it stay unsaved. Of the caller's flags only kOneEncoding is passed on, and clean or
// read-only documents are skipped under saveFileTab's rules.
int TPYXQEForm::saveAllTabFiles(QTabBar *tabControl, uint32_t flags)
{
    tabinfoclass *info = tabInfoOf(tabControl);
    if (!info)
        return reportFunctionError(-1, u"saveAllTabFiles", u"tabinfo is NULL");
    if (!info->ownerKey)
        return reportFunctionError(-2, u"saveAllTabFiles", u"filearray is NULL");
    for (int i = 0; i < tabControl->count(); ++i) {
        if (!running())
            return -4;
        const int r = saveFileTabAt(tabControl, i, QString(),
                                    (flags & saveflags::kOneEncoding) | saveflags::kSkipUnmodified |
                                        saveflags::kSkipReadOnly);
        if (r == 1)
            return 1;
        if (r < 0)
            return -3;
    }
    return 0;
}

// With Shift held, the run first asks for confirmation and then imposes one encoding. The first
// document's dialog creates m_codePageLock, the following saves use it, and it is released here at
// the end.
void TPYXQEForm::SaveALLFiles()
{
    if (!running() || !prg->vol->mainWindowReady)
        return;
    uint32_t flags = 0;
    if (shiftHeld() && !m_codePageLock) {
        JyxTDInfo info;
        info.setExpandedText(u"If you continue, you'll be asked the filename and encoding to use to save the first "
                             u"document. After that, ALL opened documents will automatically be saved using the same "
                             u"encoding (with no prompting).",
                             0);
        if (askBox(this,
                   u"The Shift key was held down for a 'Save All' operation.\n\nThis will force all opened documents "
                   u"to be resaved with a single specified character encoding (that you will be asked for next).\n\n"
                   u"It is highly recommended that you make backups of your documents before proceeding."_qs,
                   u"PYX Quillox: Continue?"_qs, JyxMB::kOkCancel | JyxMB::kIconWarning,
                   u"Are you sure you want to continue?"_qs, &info) != JyxID::kOk) {
            setStatusBarText(u"Canceled 'Save All' with encoding."_qs, kNavy);
            return;
        }
        flags = saveflags::kOneEncoding;
    }
    WindowControl busy(WindowControl::kScreenCursor, nullptr);
    busy.setBusyCursor();
    // The name dialog of a new document brings its tab to the front, so the current document is
    // noted here and selected again after the loop.
    QTabBar *rememberedBar = getCurrentTabControl();
    fileinfoclass *remembered = getCurrentFileInfo();
    TabInfoList &list = tabInfoList();
    if (list.inarray == 0) {
        reportFunctionError(-2, u"SaveALLFiles", u"tabinfoarray is NULL");
        return;
    }
    for (uint32_t i = 0; i < list.logicalLength(); ++i) {
        tabinfoclass *info = list.items[i];
        if (!info || !info->tabControl)
            continue;
        // A cancel or an error in one tab bar also ends the run for the remaining bars.
        const int r = saveAllTabFiles(info->tabControl, flags);
        if (r == 1 || r < 0)
            break;
    }
    if (remembered && prg->vol->openDocuments.indexOfPointer(remembered) >= 0)
        selectTab(rememberedBar, remembered, nullptr, selectflags::kActiveIsDone);
    if ((flags & saveflags::kOneEncoding) && m_codePageLock) {
        // Released before the box opens, so that a save started while it is shown does not pick up
        // the encoding of this run.
        m_codePageLock.reset();
        askBox(this,
               u"Make sure that any document encoding that is specified in the document's text (such as in a \"meta\" "
               u"charset tag) matches the encoding that was just used to resave all open documents."_qs,
               u"PYX Quillox: Complete"_qs, JyxMB::kOk | JyxMB::kIconInformation,
               u"The 'Save All' with encoding operation is complete."_qs, nullptr);
    }
    m_codePageLock.reset();
}

// The list of opened documents is refreshed only after the caption was updated. An error returns
// before that, with -3 for missing tab data and -2 for a failed caption.
int TPYXQEForm::UpdateTabName(QTabBar *tabControl, fileinfoclass *doc)
{
    tabinfoclass *info = tabInfoOf(tabControl ? tabControl : getCurrentTabControl());
    if (!info)
        return reportFunctionError(-3, u"UpdateTab", u"tabinfo is NULL");
    if (tabinfoclass::UpdateTabCaption(&tabInfoList(), doc, info->ownerKey, 0) < 0)
        return reportFunctionError(-2, u"UpdateTab", u"UpdateTabName() failed");
    updateOpenedDocumentsList(doc, 4);
    return 0;
}

// A null document means the current one, and having neither is an error that throws. The panel is
// touched only for the current document, because a document in a background tab must not change
// what it shows.
void TPYXQEForm::setFileSaved(fileinfoclass *doc)
{
    if (!doc)
        doc = getCurrentFileInfo();
    if (!doc)
        throw JyxException(std::u16string_view(u"TPYXQEForm::setFileSaved(): file is NULL"));
    if (!doc->isModified())
        return;
    doc->setSaved(true);
    if (doc == getCurrentFileInfo())
        updateStatusPanels(4, true, doc->document && doc->document->isReadOnly());
}

void TPYXQEForm::setFileChanged(fileinfoclass *doc)
{
    if (!doc)
        doc = getCurrentFileInfo();
    if (!doc)
        throw JyxException(std::u16string_view(u"TPYXQEForm::setFileChanged(): file is NULL"));
    // The early return applies only when a text document is attached. Without one, the state is
    // set in any case.
    if (doc->document && doc->isModified())
        return;
    doc->setSaved(false);
    if (doc == getCurrentFileInfo())
        updateStatusPanels(4, false, doc->document && doc->document->isReadOnly());
}

// 0x40 lets the panel read the state from the current document, so the two false values are only
// placeholders.
void TPYXQEForm::showModifiedState(fileinfoclass *doc)
{
    if (!running() || !doc || doc != getCurrentFileInfo())
        return;
    updateStatusPanels(0x40, false, false);
    refreshCaption(0);
}

// 0x40 looks up the current document and 4 uses the two booleans. Both are turned into one text:
// 0x20 read only, 2 unchanged or 1 changed. 0x80 clears the label, 8 refreshes insert or
// overwrite, and 0x10 the caret position. For example, 4 with notModified true and readOnly false
// adds 2 and shows UNCHANGED.
void TPYXQEForm::updateStatusPanels(uint32_t flags, bool notModified, bool readOnly)
{
    if (!running() || !DocModifiedStatusBarLabel)
        return;
    int shows = DocModifiedStatusBarLabel->property("qx_shows").toInt();
    // The label is written only when its text would change. The value is compared with the stored
    // property and saved back at the end.
    auto write = [&](int bit, const QString &text) {
        if (shows == bit)
            return;
        shows = bit;
        DocModifiedStatusBarLabel->setText(text);
    };
    if (flags & 0x40) {
        if (fileinfoclass *doc = getCurrentFileInfo()) {
            flags |= 4;
            notModified = !doc->isModified();
            readOnly = doc->document && doc->document->isReadOnly();
        } else {
            flags |= 0x80;
        }
    }
    // Read only wins over the modified state, so a read-only document shows neither CHANGED nor
    // UNCHANGED.
    if (flags & 4)
        flags |= readOnly ? 0x20 : notModified ? 2 : 1;
    if (flags & 0x20)
        write(kShowsReadOnly, u"READ ONLY"_qs);
    else if (flags & 2)
        write(kShowsUnchanged, u"UNCHANGED"_qs);
    else if (flags & 1)
        write(kShowsChanged, u"CHANGED"_qs);
    if (flags & 0x80) {
        // With 0 stored, the next state differs from it and is written, even if it is the one
        // shown before the clearing.
        shows = 0;
        DocModifiedStatusBarLabel->clear();
    }
    DocModifiedStatusBarLabel->setProperty("qx_shows", shows);
    if ((flags & 8) && m_currentEditView)
        EditorStatusBarInsOvrLabel->setText(m_currentEditView->overwriteMode() ? u"OVR"_qs : u"INS"_qs);
    if (flags & 0x10)
        updateCaretPanel();
}

void TPYXQEForm::updateCaretPanel()
{
    if (!DocLocationStatusBarLabel)
        return;
    if (!m_currentEditView || !getCurrentFileInfo()) {
        DocLocationStatusBarLabel->clear();
        return;
    }
    int line = 0;
    int index = 0;
    m_currentEditView->getCursorPosition(&line, &index);
    // The editor counts lines and columns from 0 and the panel from 1, so the start of the text
    // reads "1: 1".
    DocLocationStatusBarLabel->setText(QString::number(line + 1) + u": "_qs + QString::number(index + 1));
}

// An external viewer reads the file and not the editor, so the document must be saved and have an
// extension before it is passed on.
void TPYXQEForm::ViewExternalBtnClick()
{
    if (!running() || !prg->vol->mainWindowReady)
        return;
    fileinfoclass *doc = getCurrentFileInfo();
    if (!doc)
        return;
    if (!(doc->hasDiskFile && !doc->isModified())) {
        // A file without an extension is refused further down anyway, so the question about saving
        // would lead nowhere and is left out.
        const bool noExtension = doc->hasDiskFile && doc->getString(0x80).isEmpty();
        if (prg->cfg->editorFlags & kOptionSaveBeforeViewing) {
            saveFileTabAt(nullptr, -1, QString(), 0);
        } else if (!noExtension) {
            JyxTDInfo info;
            info.flags |= JyxTDInfo::kSaveButtons | JyxTDInfo::kNoCancel;
            info.verificationText = std::make_unique<StrStoreW>(u"Enable automatic saving and don't ask again");
            const int answer = askBox(this,
                                      quotedName(doc) + u" must be saved before viewing.\n\nDo you want to save this "
                                                        u"document now?"_qs,
                                      u"PYX Quillox: Save Document Now?"_qs, JyxMB::kIconQuestion,
                                      u"Save document now?"_qs, &info);
            // The check box counts whichever button was pressed, so automatic saving can be turned
            // on while this save is declined.
            if (info.resultBits & JyxTDInfo::kResultVerificationChecked)
                prg->cfg->editorFlags |= kOptionSaveBeforeViewing;
            if (answer == kAnswerSave)
                saveFileTabAt(nullptr, -1, QString(), 0);
        }
    }
    // The state is read again because the save above may have given the document a file or a new
    // name.
    if (doc->hasDiskFile && doc->getString(0x80).isEmpty()) {
        askBox(this,
               u"This file must have a file extension before Windows knows how to view it with an external viewer."_qs,
               u"Quillox: File Extension Required"_qs, JyxMB::kOk | JyxMB::kIconInformation,
               u"A file extension is required."_qs, nullptr);
        return;
    }
    // After a canceled, failed or declined save the document still has changes or no file, and the
    // method ends here without opening the viewer. The engine's entry point is a pointer and is
    // tested before the call.
    if (doc->hasDiskFile && !doc->isModified() && pyx.PYXDisplayHelpW)
        pyx.PYXDisplayHelpW(windowHandle(EngineHost::kMainForm), qx::engine::id::kHelpOpenUrl,
                            doc->path.getString(), 16);
}
