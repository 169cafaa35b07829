// Adding targets and the list-file commands of the Batch Wizard window.
#include "batch/windows/wizardlistcommands.h"

#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "batch/targets/targetlistfile.h"
#include "batch/targets/targetlistmodel.h"
#include "core/batchwizclass.h"
#include "core/engine/engineentrypoints.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/windows/filedialogs.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "documents/fileinfoclass.h"
#include "documents/schemes/parserclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/topenfromwebform.h"
#include "documents/web/webport.h"
#include "tools/tjyxlisteditorform.h"
#include "tools/tjyxtipform.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

#include <optional>

#include "engine_ids.h"

namespace {

using T = BatchWizTargetClass;

QString qs(const char16_t *text) { return QString::fromUtf16(text); }

constexpr const char16_t *kHttpsTip =
    u"HTTPS is supported in the Batch Wizard with the required encryption libraries but the libraries do not "
    u"appear to be available. See the documentation for how to obtain the required libraries needed for HTTPS "
    u"support.";

// The wait cursor while a command works.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack. A copy would call restoreOverrideCursor twice for one
    // override and so pop a cursor set by an outer command.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Null while the program object or its batch options do not exist, so callers test the result
// before they read or store an option. The pointer is borrowed; prg->batch keeps the ownership.
BatchWizClass *wizard()
{
    return prg ? prg->batch.get() : nullptr;
}

// A scheme's extensions as the rest of a "*.a;*.b" pattern.
QString schemePatterns(int32_t type)
{
    const parserclass *entry = findParserScheme(&parserSchemes(), 2, type, nullptr);
    QString extensions = entry ? entry->extensions.toQString() : QString();
    // Without loaded schemes (or with a list emptied) the filter would read
    // "*." and show no file.
    if (extensions.isEmpty())
        extensions = QString::fromUtf16(builtInSchemeExtensions(type));
    // The caller has already written the leading "*.", so only the commas are replaced: "htm,html"
    // becomes "htm;*.html", and the finished pattern reads "*.htm;*.html".
    return extensions.replace(u","_qs, u";*."_qs);
}

// Adds targets with the view's updates held, then sorts once.
template <class Work>
void addHeld(Work &&work)
{
    TargetListModel *view = wizardTargetListView();
    if (!view) {
        work();
        return;
    }
    // addOne passes kAddRowWithoutSort, so rows added by the work stay unsorted until the single
    // sort that follows. Without a view there is nothing to hold or sort, and the work runs alone.
    view->bulkUpdate(work);
    sortTargetListView(view, -1, 0);
}

bool isWebAddress(const QString &text)
{
    const QString scheme = QUrl(text).scheme().toLower();
    return scheme == u"http"_qs || scheme == u"https"_qs;
}

} // namespace

// ---- the dialogs of a real window ----

QStringList WizardListWindow::chooseFiles(const WizardFileRequest &request)
{
    return chooseWizardFiles(window(), request);
}

QString WizardListWindow::chooseFolder(const QString &title, const QString &start)
{
    QFileDialog dialog(window(), title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    fitFileDialogColumns(&dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!start.isEmpty())
        dialog.setDirectory(start);
    // An empty text stands for Cancel as well as for an accepted dialog without a choice;
    // TargetAddFolderClick then adds nothing and keeps the remembered folder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::unique_ptr<fileinfoextraclass> WizardListWindow::askWebRequest()
{
    TOpenFromWebForm dialog(window());
    dialog.mode = TOpenFromWebForm::kModeAddTarget;
    // The callback below captures this local by reference, so it may be called only while this
    // function runs, which covers the modal exec.
    QPointer<TJyxListEditorForm> editor;
    dialog.editPostData = [&editor](QWidget *owner, StrStoreW &value) {
        return editNameValueList(owner, editor, value);
    };
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // The caller becomes the owner of the filled request; a null pointer, returned above, means
    // the user cancelled.
    return std::unique_ptr<fileinfoextraclass>(dialog.fillRequest());
}

// ---- adding targets ----

QString WizardListCommands::addFilesFilter()
{
    // Each entry but the first ends its literal with "*." for schemePatterns to continue. The
    // order matters to TargetAddFileClick, which picks an entry by its position.
    return u"All Files (*.*)|*.*|CSS Documents (*.css)|*."_qs + schemePatterns(doctype::kCss) +
           u"|HTML Parsed Documents (*.htm,*.html,*.asp,*.php,more)|*."_qs + schemePatterns(doctype::kHtml) +
           u"|JavaScript Documents (*.js)|*."_qs + schemePatterns(doctype::kJavaScript);
}

// Adds one target of the kind given by kindFlags and leaves its row unsorted, so the caller must
// sort afterwards, either through addHeld or directly. reportRepeat adds the flag that asks for a
// target already in the list to be reported.
int WizardListCommands::addOne(const QString &text, uint32_t kindFlags, bool reportRepeat)
{
    const StrStoreW value(text);
    uint32_t flags = kindFlags | kAddWizardFlags | kAddRowWithoutSort;
    if (reportRepeat)
        flags |= kAddReportRepeat;
    return addTargetToList(nullptr, &makeWizardTargetList(), &value, flags);
}

void WizardListCommands::TargetAddFileClick()
{
    const QString filter = addFilesFilter();
    // request.filter is a bare pointer into this string, so the string has to live until
    // chooseFiles has returned.
    const std::u16string filterText = filter.toStdU16String();
    WizardFileRequest request;
    request.filter = filterText.c_str();
    // Counted from 1, the third entry of addFilesFilter is the HTML one. Reordering that filter
    // means changing this number too.
    request.filterIndex = 3;
    request.title = u"Select File Targets to Add";
    request.several = true;
    if (BatchWizClass *options = wizard())
        request.folder = options->lastAddFilesDirectory.toQString();
    const QStringList files = m_window.chooseFiles(request);
    if (!files.isEmpty()) {
        WaitCursor wait;
        // Lets the window repaint where the dialog stood before a possibly long add. User input
        // stays queued, so no other command can start in between.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Remembers the folder of the first file only: "C:/site/a.htm" stores "C:/site", where the
        // next dialog starts. A cancelled dialog does not reach this line.
        if (BatchWizClass *options = wizard())
            options->lastAddFilesDirectory.setQString(QFileInfo(files.constFirst()).path());
        addHeld([&] {
            for (const QString &file : files)
                addOne(file, T::kMakeFile, true);
        });
    }
    m_window.showStatus(1);
}

void WizardListCommands::TargetAddFolderClick()
{
    BatchWizClass *options = wizard();
    const QString folder = m_window.chooseFolder(u"Select Folder Target to Add"_qs,
                                                 options ? options->lastAddDirectory.toQString() : QString());
    if (!folder.isEmpty()) {
        if (options)
            options->lastAddDirectory.setQString(folder);
        addOne(folder, T::kMakeFolder, true);
        // addOne leaves the new row unsorted. For a single row the sort is called directly,
        // without holding the view's updates as addHeld does.
        sortTargetListView(wizardTargetListView(), -1, 0);
    }
    m_window.showStatus(1);
}

void WizardListCommands::TargetAddURLClick()
{
    std::unique_ptr<fileinfoextraclass> request = m_window.askWebRequest();
    if (request) {
        // This is only a tip: the target is added even when HTTPS is not available. The address
        // must be read here, before the request is moved into addRequestTarget, which leaves the
        // pointer null.
        if (request->url.toQString().startsWith(u"https"_qs, Qt::CaseInsensitive) && !webPort().httpsAvailable() &&
            prg && prg->ifc)
            showTip(m_window.window(), qs(kHttpsTip), &prg->ifc->tipFlags, kHttpsTipBit, 0);
        // The spider question and the properties window come first; their
        // Cancel drops the target.
        addRequestTarget(nullptr, &makeWizardTargetList(), std::move(request),
                         kAddReportRepeat | kAddWizardFlags | kAddAskProperties);
    }
    m_window.showStatus(1);
}

void WizardListCommands::TargetAddBtnClick()
{
    JyxTDInfo info;
    // The five actions, and Cancel to close the box.
    info.flags |= JyxTDInfo::kCommandLinks | JyxTDInfo::kRemoveOk | JyxTDInfo::kAddCancel;
    // The switch below relies on this order: the first caption answers kFirstCustom, the third,
    // "Add URL", kFirstCustom + 2. A caption inserted in the middle shifts the cases after it.
    for (const char16_t *caption : {u"Add &file target(s)", u"Add fol&der target", u"Add &URL target (http or https)",
                                    u"&Open an existing target list file", u"Open Batch Wizard &Help"})
        info.addCustomButton(caption);
    const int answer = JyxTaskDialogMBW(m_window.window(), nullptr, u"Quillox: Batch Wizard",
                                        JyxMB::kOk | JyxMB::kIconQuestion, u"What would you like to do?", &info);
    switch (answer) {
    case JyxID::kFirstCustom:
        TargetAddFileClick();
        break;
    case JyxID::kFirstCustom + 1:
        TargetAddFolderClick();
        break;
    case JyxID::kFirstCustom + 2:
        TargetAddURLClick();
        break;
    case JyxID::kFirstCustom + 3:
        FileOpenClick();
        break;
    case JyxID::kFirstCustom + 4:
        m_window.showHelp();
        break;
    default:
        break;
    }
}

void WizardListCommands::WMDropFiles(const QStringList &paths)
{
    if (QWidget *window = m_window.window()) {
        window->raise();
        window->activateWindow();
    }
    // Only a list file dropped alone is opened as a list. Among several paths a .lst file is added
    // as an ordinary target, and a web address ending in .lst is added as a URL.
    if (paths.size() == 1 && paths.constFirst().endsWith(u".lst"_qs, Qt::CaseInsensitive) &&
        !isWebAddress(paths.constFirst())) {
        openTargetList(paths.constFirst(), kOpenGivenFile); // with its own wait cursor
        return;
    }
    WaitCursor wait;
    m_window.setStatusText(u"Adding targets from list of %1 dropped files."_qs.arg(paths.size()));
    // Dropped paths arrive whole: a long path is never cut into another one.
    addHeld([&] {
        for (const QString &path : paths) {
            if (path.isEmpty())
                continue;
            // Repeats are not reported for dropped paths, unlike in the file and folder commands,
            // where the last argument is true.
            addOne(path, isWebAddress(path) ? T::kMakeUrl : T::kMakeFileOrFolder, false);
        }
    });
    m_window.showStatus(1);
}

// ---- list files ----

void WizardListCommands::FileNewClick()
{
    // Must come before the list is touched: 1 means the user cancelled or the save failed, and the
    // old list then stays as it was.
    if (querySaveTargetList() == 1)
        return;
    BatchTargetList &list = makeWizardTargetList();
    clearTargetList(&list, wizardTargetListView());
    m_window.transferListOptions(1);
    // Without a name the next plain save has to ask for one, so the new list cannot be written
    // over the file of the old one.
    if (BatchWizClass *options = wizard())
        options->currentListFile.clear();
    // Comes after the clearing and the option transfer, so that their changes to the list do not
    // count as unsaved work.
    markTargetListSaved(list);
    m_window.showTargetListPage();
    m_window.resetCaption(0);
    m_window.showStatus(1);
}

void WizardListCommands::putFirstInRecentLists(const QString &file)
{
    BatchWizClass *options = wizard();
    if (!options || file.isEmpty())
        return;
    StrStoreW text(file);
    // File names differ by letter case here: a.lst and A.lst are two lists.
    options->recentLists.addStringEx2(&text, nullptr, StringArrayStoreW::kRemoveEqual | StringArrayStoreW::kCaseSensitive);
    fillRecentListsMenu();
}

// The flags choose where the name comes from: kOpenLastAtStartup takes the stored last list,
// kOpenGivenFile takes the file argument, and kOpenAsk starts from the current list's name and
// shows a dialog. The result tells a refusal during a run, a start-up opening already done, a stop
// by the user or for want of a name, and a failure apart.
int WizardListCommands::openTargetList(const QString &file, uint32_t flags)
{
    if (m_window.runActive())
        return kOpenRunActive;
    BatchWizClass *options = wizard();
    QString name = file;
    if (flags & kOpenLastAtStartup) {
        if (!m_window.takeStartupOpening())
            return kOpenAlreadyDone;
        name = options ? options->lastOpenListFile.toQString() : QString();
        if (name.isEmpty())
            return kOpenStopped;
    }
    if ((flags & kOpenGivenFile) && name.isEmpty())
        return kOpenStopped;
    if ((flags & kOpenLastAtStartup) && !QFileInfo::exists(name)) {
        // The last list has gone since: say so, without a box at start-up.
        m_window.setStatusText(u"The last target list \"%1\" no longer exists."_qs.arg(name));
        return kOpenFailed;
    }

    // Asked after the checks on the name, so a start-up list that has gone raises no question, and
    // before the read, which replaces the current list.
    if (querySaveTargetList() == 1)
        return kOpenStopped;
    // No wait cursor over the open dialog.
    std::optional<WaitCursor> wait;
    if (!(flags & kOpenAsk))
        wait.emplace();
    BatchTargetList &list = makeWizardTargetList();
    int result = kOpenDone;
    // A local copy is handed to the read. The option receives the name only after success, so a
    // cancelled dialog leaves the current list's name alone.
    StrStoreW fileName = (flags & kOpenAsk) ? (options ? options->currentListFile : StrStoreW()) : StrStoreW(name);
    const int read = openTargetListFile(&list, fileName, wizardTargetListView(),
                                        (flags & kOpenAsk) ? kListAlwaysAsk : 0);
    if (read == 0) {
        if (options)
            options->currentListFile = fileName;
        putFirstInRecentLists(fileName.toQString());
        refreshTargetListView(&list, wizardTargetListView(), TargetListModel::kRefreshAll);
        m_window.adjustColumnWidthsByOption();
    } else if (!(flags & kOpenAsk)) {
        // A named file that failed to read drops the earlier list's name, so a later plain save
        // asks for a name instead of writing over that earlier file. With kOpenAsk the name stays
        // and the result remains kOpenDone.
        if (options)
            options->currentListFile.clear();
        result = kOpenFailed;
    }
    // Runs after a failed read too, because the current name may have been cleared just above.
    m_window.resetCaption(0);
    m_window.showStatus(1);
    m_window.rebuildToolLine();
    m_window.transferListOptions(0);
    return result;
}

// Returns 0 once the list is written. Every other value means it was not saved, and
// querySaveTargetList relies on this to keep the list.
int WizardListCommands::saveList(bool saveAs)
{
    BatchWizClass *options = wizard();
    if (!options)
        return kListNoFileName;
    std::optional<WaitCursor> wait;
    if (!saveAs && !options->currentListFile.isEmpty())
        wait.emplace(); // no dialog to come
    // Save As asks for a name each time; a plain save asks only while the list has none.
    const uint32_t flags = kListNodeForm | (saveAs ? kListAlwaysAsk : kListAskWhenUnnamed);
    const int result = saveTargetListFile(&makeWizardTargetList(), options->currentListFile, flags);
    if (result == 0) {
        putFirstInRecentLists(options->currentListFile.toQString());
        m_window.showStatus(8);
    } else if (result == kListCannotWrite) {
        StrStoreW content(u"Can't save the target list to \"");
        content.append(options->currentListFile);
        content.append(u"\".\n\nThe file may be read-only or the folder may not exist.");
        JyxTaskDialogMBW(m_window.window(), content.getString(), u"PYX Quillox: Cannot Save Target List",
                         JyxMB::kOk | JyxMB::kIconError, u"Can't save the target list.", nullptr);
    }
    m_window.resetCaption(0);
    return result;
}

// Returns 0 when the caller may go on and replace or close the list, 1 when it must stop. A
// missing or unchanged list gives 0 without a question.
int WizardListCommands::querySaveTargetList()
{
    BatchTargetList *list = wizardTargetList();
    if (!list || list->isUnchanged)
        return 0;
    // The window may be hidden when the question comes up; showing it first gives the box a
    // visible owner.
    if (QWidget *window = m_window.window())
        window->show();
    JyxTDInfo info;
    info.flags |= JyxTDInfo::kSaveButtons; // with Cancel
    info.setFooterUnsavedChanges(1);
    const int answer =
        JyxTaskDialogMBW(m_window.window(), nullptr, u"PYX Quillox: Save Batch Wizard Target List?",
                         JyxMB::kOk | JyxMB::kIconQuestion, u"Save the Batch Wizard target list?", &info);
    // The first custom button is Save and the second is Don't Save; any other answer is taken as
    // Cancel.
    if (answer == JyxID::kFirstCustom + 1) {
        // Asked and answered: not again (at the exit, say) for this list
        // until it changes.
        keepWizardListUnsaved();
        return 0;
    }
    if (answer != JyxID::kFirstCustom)
        return 1; // Cancel, or the box closed: the list stays
    const int saved = saveList(false);
    m_window.resetCaption(0);
    // A save that failed, or whose file dialog was cancelled, counts as Cancel, so the unsaved
    // list is not thrown away by the command that asked.
    return saved == 0 ? 0 : 1;
}

bool WizardListCommands::FormCloseQuery()
{
    // During a run the window refuses to close at once, without raising the save question.
    if (m_window.runActive())
        return false;
    return querySaveTargetList() != 1;
}

// ---- recent lists ----

void WizardListCommands::fillRecentListsMenu()
{
    QMenu *menu = m_window.recentListsMenu();
    BatchWizClass *options = wizard();
    if (!menu)
        return;
    // The menu is built anew each time because its items carry positions in recentLists, which go
    // stale as soon as an entry is added, moved or removed.
    menu->clear();
    const std::function<void(int)> action = m_window.recentListAction();
    const int count = options ? std::min(options->recentLists.count(), kRecentMenuItems) : 0;
    for (int i = 0; i < count; ++i) {
        const StringArrayStoreObject *entry = options->recentLists.item(i);
        const QString file = entry ? entry->toQString() : QString();
        QAction *item = menu->addAction(file);
        item->setStatusTip(u"Open \""_qs + file + u"\"."_qs);
        item->setToolTip(item->statusTip());
        item->setData(i);
        // The lambda holds its own copy of the action and the index, since both locals are gone by
        // the time the user clicks.
        QObject::connect(item, &QAction::triggered, menu, [action, i] { action(i); });
    }
    if (count == 0)
        return;
    menu->addSeparator();
    QAction *clear = menu->addAction(u"Clear Recent List"_qs);
    // -1 can never be a list position, so it marks the clear command; recentListClick ignores
    // negative values.
    QObject::connect(clear, &QAction::triggered, menu, [action] { action(-1); });
}

void WizardListCommands::recentListClick(int index)
{
    BatchWizClass *options = wizard();
    if (!options || index < 0 || index >= options->recentLists.count())
        return;
    // Copied out before anything changes the list: the note below still needs the name after the
    // entry is removed, and a successful opening rearranges the recent lists.
    const QString file = options->recentLists.item(index)->toQString();
    if (!QFileInfo::exists(file)) {
        // A list that has gone leaves the menu with a note, not a box.
        options->recentLists.removePointerAt(index);
        fillRecentListsMenu();
        m_window.setStatusText(u"The target list \"%1\" no longer exists; it was removed from the recent lists."_qs.arg(file));
        return;
    }
    openTargetList(file, kOpenGivenFile);
}

void WizardListCommands::clearRecentListsClick()
{
    if (BatchWizClass *options = wizard())
        options->recentLists.clear();
    fillRecentListsMenu();
    m_window.setStatusText(u"List cleared."_qs);
}

// ---- the last report ----

void WizardListCommands::FileReopenLastReportClick()
{
    BatchWizClass *options = wizard();
    if (!options)
        return;
    // Tells whether the file was there to open, so the command can try the last report first and
    // then the configured one. An empty name or a folder counts as not found.
    const auto open = [this](const StrStoreW &file) {
        if (file.isEmpty() || !QFileInfo(file.toQString()).isFile())
            return false;
        if (pyx.PYXDisplayHelpW)
            pyx.PYXDisplayHelpW(intptr_t(m_window.window() ? m_window.window()->winId() : 0),
                                qx::engine::id::kHelpOpenUrl, file.getString(), 0);
        return true;
    };
    if (open(options->lastReportFile))
        return;
    // The list's own report file, else the wizard's.
    const uint32_t selector = BatchWizClass::kSelDefaultReportFile |
                              (currentListOptions() ? BatchWizClass::kSelListOverrides : 0);
    const StrStoreW inEffect = options->getString(selector);
    if (open(inEffect))
        return;
    options->setString(inEffect, BatchWizClass::kSelLastReportFile);
    StrStoreW content(u"Can't open the report file \"");
    content.append(inEffect);
    content.append(u"\".");
    JyxTaskDialogMBW(m_window.window(), content.getString(), u"PYX Quillox: Report File Does Not Exist",
                     JyxMB::kOk | JyxMB::kIconInformation, u"Can't open report file.", nullptr);
}
