// The recent files and recent folders lists with their menus, and the list
// of open documents written for reopening them at the next start. Paths are
// kept whole and compared case-sensitively (local paths).
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/tpyxqeform.h"
#include "support/jyxregistryexw.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <Qsci/qsciscintilla.h>

using namespace formdocs;

namespace {

// loadRecentLists reads the first two keys into the recent lists that prg->ifc holds, and
// saveOpenDocumentsList writes the third. The menu code below works from the lists in memory and
// does not touch the registry.
constexpr const char16_t *kRecentFilesKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Reopen";
constexpr const char16_t *kRecentFoldersKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\ReopenFolders";
constexpr const char16_t *kLastOpenFilesKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\LastOpenFiles";
// Limits how many entries are loaded and how many a menu shows. addToRecentLists does not pass it
// when it adds a path.
constexpr int kRecentMaximum = 15;
constexpr uint32_t kOptionReopenDocuments = 0x400000;
constexpr uint32_t kAddOptions = StringArrayStoreW::kRemoveEqual | StringArrayStoreW::kCaseSensitive;

// Cuts at the last slash: "/a/b.txt" gives "/a". A file directly under the root has its slash at
// position 0 and gives "/", while a bare name without a slash gives an empty string, which
// addToRecentLists takes as no folder.
QString folderOf(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(u'/');
    return cut <= 0 ? (cut == 0 ? u"/"_qs : QString()) : path.left(cut);
}

// Both folder menus take their items from here. The sort works on a copy of the names, so the
// order kept in recentFolders does not change.
QStringList sortedFolders()
{
    QStringList folders;
    prg->ifc->recentFolders.copyToStrings(folders, 1);
    std::sort(folders.begin(), folders.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return folders.mid(0, kRecentMaximum);
}

// Asks the window system for the keys held down right now, not for the modifiers of the last event
// Qt delivered.
bool shiftHeld() { return QApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

} // namespace

// Only the recent files menu is rebuilt here. The two folder menus have rebuild methods of their
// own, which read recentFolders when they are called.
void TPYXQEForm::loadRecentLists()
{
    interfaceclass &ifc = *prg->ifc;
    JyxRegistryExW *reg = prg->global.registry.get();
    if (!reg)
        return;
    ifc.recentFiles.loadFromRegistry(reg, HKEY_CURRENT_USER, QStringView(kRecentFilesKey), kRecentMaximum, 1);
    ifc.recentFolders.loadFromRegistry(reg, HKEY_CURRENT_USER, QStringView(kRecentFoldersKey), kRecentMaximum, 1);
    // Both loads go through the one shared registry object, so its key is closed once, after the
    // second.
    reg->closeKey();
    rebuildRecentFilesMenu();
}

// A path that is blank after trimming changes nothing. saveWithNameDialog calls this only after
// the write succeeded, so a name that could not be saved does not enter the lists.
void TPYXQEForm::addToRecentLists(const StrStoreW &path, int32_t codePage)
{
    QString text = path.toQString().trimmed();
    if (text.isEmpty())
        return;
    interfaceclass &ifc = *prg->ifc;
    StrStoreW item(text);
    int at = -1;
    // Number 0 of an entry is its code page, which the menu handler reads back when the file is
    // opened. A code page of zero or less is not stored.
    if (ifc.recentFiles.addStringEx2(&item, &at, kAddOptions) && at >= 0 && codePage > 0)
        ifc.recentFiles.setItemNumber(at, 0, codePage);
    // The menu items refer to their entries by list position, so a change of the list's order
    // needs a full rebuild. Otherwise an old item would open another file.
    rebuildRecentFilesMenu();
    StrStoreW folder(folderOf(text));
    if (!folder.isEmpty())
        ifc.recentFolders.addStringEx2(&folder, nullptr, kAddOptions);
}

void TPYXQEForm::rebuildRecentFilesMenu()
{
    QMenu *menu = m_commands.menu(cmd::FileOpenRecentFile);
    if (!menu)
        return;
    QAction *clear = m_commands.action(cmd::FileClearRecentFiles);
    // actions() returns a list of its own, so removing items does not disturb the loop. The clear
    // command belongs to the command table and is used again below, so it is only taken out of the
    // menu. The others go through deleteLater because a rebuild can be reached from the triggered
    // signal of one of these very actions.
    for (QAction *a : menu->actions()) {
        menu->removeAction(a);
        if (a != clear)
            a->deleteLater();
    }
    const StringArrayStoreW &list = prg->ifc->recentFiles;
    int made = 0;
    // An empty entry is skipped but keeps its number. If entry 1 is empty, the second menu row
    // carries i = 2, so i is a position in the list and not a row of the menu.
    for (int i = 0; i < kRecentMaximum && i < list.count(); ++i) {
        const StringArrayStoreObject *entry = list.item(i);
        if (!entry || entry->isEmpty())
            continue;
        const QString path = entry->toQString();
        QAction *item = menu->addAction(path);
        item->setStatusTip(u"Open \""_qs + path + u"\"."_qs);
        item->setData(i);
        // The handler keeps the position, not the path, and looks the entry up when clicked. A
        // null entry means that the list has become shorter since the menu was built.
        connect(item, &QAction::triggered, this, [this, i] {
            const StringArrayStoreObject *e = prg->ifc->recentFiles.item(i);
            if (!e || !running())
                return;
            // Path and code page are both taken from the list before the open call starts, so a
            // reordering of the list during the open cannot mix up two entries.
            const int32_t codePage = prg->ifc->recentFiles.getItemNumber(i, 0);
            if (shiftHeld())
                openFilesWithDialog(nullptr, QString(), e->toQString(), codePage, 0x1 | 0x4);
            else
                openFileWithFlags(e->toQString(), codePage, openflags::kFromRecentList);
        });
        ++made;
    }
    if (made > 0) {
        menu->addSeparator();
        clear->setStatusTip(u"Clear all entries in the recent files list."_qs);
        menu->addAction(clear);
    }
}

// Spares the clear command for the folders list, which the caller appends again after the new
// items. A null menu is accepted.
void TPYXQEForm::clearSubmenuWithPaths(QMenu *menu)
{
    if (!menu)
        return;
    QAction *keep[] = {m_commands.action(cmd::FileClearRecentFolders)};
    for (QAction *a : menu->actions()) {
        menu->removeAction(a);
        if (a != keep[0])
            a->deleteLater();
    }
}

void TPYXQEForm::rebuildOpenFromRecentFolderMenu()
{
    QMenu *menu = m_commands.menu(cmd::FileOpenFromRecentFolder);
    clearSubmenuWithPaths(menu);
    const QStringList folders = sortedFolders();
    for (const QString &folder : folders) {
        QAction *item = menu->addAction(folder);
        item->setStatusTip(u"Open from folder \""_qs + folder + u"\"."_qs);
        // The folder is captured by value. The menu is sorted and its rows do not match the
        // positions in recentFolders, so an index as in the files menu would not do.
        connect(item, &QAction::triggered, this,
                [this, folder] { openFilesWithDialog(nullptr, folder, QString(), -1, 0); });
    }
    if (!folders.isEmpty()) {
        menu->addSeparator();
        QAction *clear = m_commands.action(cmd::FileClearRecentFolders);
        clear->setStatusTip(u"Clear all entries in the recent folders list."_qs);
        menu->addAction(clear);
    }
}

// Works like the open menu, but its items start a Save As in the chosen folder.
void TPYXQEForm::rebuildSaveAsToRecentFolderMenu()
{
    QMenu *menu = m_commands.menu(cmd::FileSaveAsToRecentFolder);
    for (QAction *a : menu->actions()) {
        menu->removeAction(a);
        if (a != m_commands.action(cmd::FileClearRecentFolders))
            a->deleteLater();
    }
    const QStringList folders = sortedFolders();
    for (const QString &folder : folders) {
        QAction *item = menu->addAction(folder);
        item->setStatusTip(u"Save to folder \""_qs + folder + u"\"."_qs);
        // A null tab bar and index -1 are resolved at the click, so the document saved is the one
        // current then, not the one current when the menu was built.
        connect(item, &QAction::triggered, this,
                [this, folder] { saveFileTabAt(nullptr, -1, folder, saveflags::kSaveAs); });
    }
    if (!folders.isEmpty()) {
        menu->addSeparator();
        // This entry is a new action on every rebuild and not the shared command, so it needs its
        // own connection, and the next rebuild deletes it with the folder items.
        QAction *clear = menu->addAction(u"Clear Recent Folders List"_qs);
        clear->setStatusTip(u"Clear all entries in the recent folders list."_qs);
        connect(clear, &QAction::triggered, this, [this] { clearRecentFoldersListClick(); });
    }
}

void TPYXQEForm::clearRecentFilesListClick()
{
    // Any answer but Yes, closing the box included, leaves the list as it is.
    if (askBox(this, u"Are you sure you want to clear the recent files list?"_qs, u"PYX Quillox: Clear List?"_qs,
               JyxMB::kYesNo | JyxMB::kIconQuestion, u"Are you sure?"_qs, nullptr) != JyxID::kYes) {
        setStatusBarText(u"Clear canceled."_qs, 0);
        return;
    }
    prg->ifc->recentFiles.clear();
    rebuildRecentFilesMenu();
    setStatusBarText(u"Recent files list cleared."_qs, 0);
}

void TPYXQEForm::clearRecentFoldersListClick()
{
    if (askBox(this, u"Are you sure you want to clear the recent folder list?"_qs, u"PYX Quillox: Clear List?"_qs,
               JyxMB::kYesNo | JyxMB::kIconQuestion, u"Are you sure?"_qs, nullptr) != JyxID::kYes) {
        setStatusBarText(u"Clear canceled."_qs, 0);
        return;
    }
    // The folder menus are not rebuilt here. They keep their items until their own rebuild methods
    // run.
    prg->ifc->recentFolders.clear();
    setStatusBarText(u"Recent folder list cleared."_qs, 0);
}

// Writes one entry per document with a file on disk, in tab order, with three numbers: 0 is the
// code page, 1 the caret line and 2 the caret column. Bit 2 of the flags leaves the registry key
// open after the write.
void TPYXQEForm::saveOpenDocumentsList(uint32_t flags)
{
    if (!(prg->cfg->editorFlags & kOptionReopenDocuments) || !LMDTabControl1)
        return;
    StringArrayStoreW list;
    for (int i = 0; i < LMDTabControl1->count(); ++i) {
        fileinfoclass *doc = tabDocument(LMDTabControl1, i);
        if (!doc || !doc->hasDiskFile || doc->path.isEmpty())
            continue;
        StrStoreW path(doc->path);
        int at = -1;
        list.addStringEx2(&path, &at, StringArrayStoreW::kAtEnd | StringArrayStoreW::kNoMaximum);
        // Without a position there is no entry to attach the numbers to.
        if (at < 0)
            continue;
        if (doc->editorCodePage > 0)
            list.setItemNumber(at, 0, doc->editorCodePage);
        // The caret comes back with the document at the next start.
        QPoint caret = doc->document ? doc->document->property("qx_caret").toPoint() : QPoint();
        // A hidden view (the split view's when it is off) keeps a stale caret.
        for (QsciScintilla *view : {currentEditView(), LMDEdit1, LMDEdit2}) {
            // A visible view that shows this document has a fresher caret than the stored
            // property. The current view is tried first, so when both halves of a split show the
            // same document, the active one decides.
            if (view && view->isVisible() && doc->document && EditDocument::ofView(view) == doc->document) {
                int line = 0;
                int index = 0;
                view->getCursorPosition(&line, &index);
                // The point holds the column as x and the line as y, which is why y goes into
                // number 1 and x into number 2 below.
                caret = QPoint(index, line);
                break;
            }
        }
        list.setItemNumber(at, 1, caret.y());
        list.setItemNumber(at, 2, caret.x());
    }
    // The member keeps a copy of what was last written, and an equal list is not written again. On
    // the first call there is nothing to compare with, so the list is written even if it is empty.
    if (!lastOpenDocumentsList)
        lastOpenDocumentsList = std::make_unique<StringArrayStoreW>();
    else if (lastOpenDocumentsList->equals(list))
        return;
    JyxRegistryExW *reg = prg->global.registry.get();
    if (!reg)
        return;
    list.saveToRegistry(reg, HKEY_CURRENT_USER, QStringView(kLastOpenFilesKey), StringArrayStoreW::kCountStored,
                        (flags & 2) ? StringArrayStoreW::kRegistryKeepOpen : 0);
    // The copy is refreshed only after the save, entry by entry and with all three numbers, so
    // that the next call compares against what was really handed to the registry.
    lastOpenDocumentsList->clear();
    for (int i = 0; i < list.count(); ++i) {
        StrStoreW copy(*list.item(i));
        int at = -1;
        lastOpenDocumentsList->addStringEx2(&copy, &at, StringArrayStoreW::kAtEnd | StringArrayStoreW::kNoMaximum);
        for (int n = 0; at >= 0 && n < 3; ++n)
            lastOpenDocumentsList->setItemNumber(at, n, list.getItemNumber(i, n));
    }
}
