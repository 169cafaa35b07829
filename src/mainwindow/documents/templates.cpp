// New documents from templates: the New from Template submenu built from the
// current user's and all users' template folders, opening a template as an
// untitled document, Refresh and Quick Help. The shipped templates are
// copied to the current user's folder when that folder is missing.
#include "core/engine/engineentrypoints.h"
#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/tpyxqeform.h"
#include "platform/paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

using namespace formdocs;

namespace {

// The code goes into each menu item's data and comes back through folderOf when the item is
// clicked, so a value must keep its meaning in both places. Zero, which is also what toInt gives
// for missing data, stands for the all-users folder.
enum FolderCode { kAllUsers = 0, kCurrentUser = 1, kMore = 2 };
// Both are single bits that share one word of tip flags. The second is also tested against
// prg->ifc->tipFlags before the engine is asked for its text.
constexpr uint32_t kTipHtml5Recommended = 0x1000;
constexpr uint32_t kTipEngineHtml5 = 0x800000;

// The shipped templates go to the user's folder once, when it is missing;
// a file already there is never replaced.
void provideUserTemplates(const QString &userFolder)
{
    // An existing folder is left alone even when it is empty, so templates a user has deleted one
    // by one do not come back; removing the whole folder makes the next menu build copy them
    // again.
    if (userFolder.isEmpty() || QFileInfo::exists(userFolder))
        return;
    if (!QDir().mkpath(userFolder))
        return;
    const QDir shipped(qx::platform::shareFolder() + u"/NewTemplates"_qs);
    for (const QString &name : shipped.entryList({u"*.txt"_qs}, QDir::Files)) {
        const QString target = userFolder + u'/' + name;
        if (!QFileInfo::exists(target))
            QFile::copy(shipped.filePath(name), target);
    }
}

QString folderOf(int code)
{
    const volatileclass &vol = *prg->vol;
    switch (code) {
    case kCurrentUser:
        return vol.userTemplatesFolder.toQString();
    case kMore:
        return vol.templatesFolder.toQString() + u"/More"_qs;
    default:
        return vol.templatesFolder.toQString();
    }
}

} // namespace

// Expects names without their extension: the status tip and openTemplateItemClick both append
// ".txt" again. The order of the names is the order of the menu.
void TPYXQEForm::addTemplateItems(QMenu *menu, const QStringList &names, int folderCode)
{
    for (const QString &name : names) {
        // A file "MyNewTemplate-.txt" arrives as "MyNewTemplate-" and yields only a separator at
        // its place in the sorted list.
        if (name.endsWith(u'-')) {
            menu->addSeparator();
            continue;
        }
        QAction *item = menu->addAction(name);
        item->setIcon(menu->icon());
        item->setStatusTip(u"New document using \""_qs + name + u".txt\" as a template."_qs);
        // Two folders may hold a template of the same name, so the caption alone would not tell
        // which file to open.
        item->setData(folderCode);
        connect(item, &QAction::triggered, this, [this, item] { openTemplateItemClick(item); });
    }
    // A folder of the submenu itself ends with a separator; "More" is
    // followed by one in the submenu instead.
    if (!names.isEmpty() && folderCode != kMore)
        menu->addSeparator();
}

// Fills the submenu once; while kTemplatesMenuBuilt is set, further calls return at once.
// templateRefreshClick clears the bit to force a rebuild.
void TPYXQEForm::buildTemplateMenu()
{
    volatileclass &vol = *prg->vol;
    if (vol.runFlags & volatileclass::kTemplatesMenuBuilt)
        return;
    // This comes before the folders are listed, so freshly copied templates already show in this
    // build.
    provideUserTemplates(vol.userTemplatesFolder.toQString());
    QMenu *menu = m_commands.menu(cmd::FileNewFromTemplate);
    // The command table's own items are kept and put back in place.
    QAction *blank = m_commands.action(cmd::FileNewBlankDocument);
    // All three kept actions are used below without a null test, so the command table must hold
    // them before this runs.
    QAction *refresh = m_commands.action(cmd::FileTemplateRefresh);
    QAction *help = m_commands.action(cmd::FileTemplateQuickHelp);
    // actions() returns a list of its own, so taking items out of the menu does not disturb the
    // loop.
    for (QAction *a : menu->actions()) {
        menu->removeAction(a);
        // What is left over from an earlier build is deleted once control is back in the event
        // loop, not in the middle of a menu signal.
        if (a != blank && a != refresh && a != help)
            a->deleteLater();
    }
    blank->setStatusTip(u"Create a new, blank document in the editor. (Ctrl+N)"_qs);
    menu->addAction(blank);
    menu->addSeparator();
    // Current-user templates go before the all-users ones, as the Quick Help text tells the user.
    addTemplateItems(menu, listTextFilesSorted(folderOf(kCurrentUser) + u"/*.txt"_qs), kCurrentUser);
    addTemplateItems(menu, listTextFilesSorted(folderOf(kAllUsers) + u"/*.txt"_qs), kAllUsers);
    const QStringList more = listTextFilesSorted(folderOf(kMore) + u"/*.txt"_qs);
    // Without names there is no "More" entry at all. The separator is added here because
    // addTemplateItems leaves it out for kMore.
    if (!more.isEmpty()) {
        QMenu *moreMenu = menu->addMenu(u"More"_qs);
        addTemplateItems(moreMenu, more, kMore);
        menu->addSeparator();
    }
    refresh->setStatusTip(u"Refresh new document templates to update for newly added templates."_qs);
    help->setStatusTip(u"Help about editing and adding new document templates."_qs);
    menu->addAction(refresh);
    menu->addAction(help);
    vol.runFlags |= volatileclass::kTemplatesMenuBuilt;
}

// Rebuilds the file path from the item's folder code and caption: "HTML5 Page" with kCurrentUser
// becomes "/HTML5 Page.txt" under the user's folder. The caption also decides which tips appear
// and how the document is typed.
void TPYXQEForm::openTemplateItemClick(QAction *item)
{
    if (!running() || !item)
        return;
    const QString caption = item->text();
    const QString path = folderOf(item->data().toInt()) + u'/' + caption + u".txt"_qs;
    // Both tests look for a part of the caption, so "HTML 4.01 Strict" counts as older, and "XHTML
    // 5" counts as HTML5 because it contains "HTML 5".
    const bool older = caption.contains(u"XHTML 1"_qs, Qt::CaseInsensitive) ||
                       caption.contains(u"HTML 4"_qs, Qt::CaseInsensitive);
    const bool html5 = caption.contains(u"HTML 5"_qs, Qt::CaseInsensitive) ||
                       caption.contains(u"HTML5"_qs, Qt::CaseInsensitive);
    if (older)
        showOnceTip(this,
                    u"We recommend that new documents use HTML5, but be careful when using the parts of HTML5 that "
                    u"are not yet stable and well-supported.\n\nUsing HTML5 should improve document structure, "
                    u"compatibility, and accessibility."_qs,
                    kTipHtml5Recommended);
    // The engine is asked for its text only while the tip's bit is set and the entry point has
    // been resolved; a null or empty answer shows nothing.
    if (html5 && (prg->ifc->tipFlags & kTipEngineHtml5) && pyx.PYXGetString3W) {
        const char16_t *tip = pyx.PYXGetString3W(qx::engine::id::kNewHtml5Tip);
        if (tip && *tip)
            showOnceTip(this, QString::fromUtf16(tip), kTipEngineHtml5);
    }
    AddNewFileTabParmClass parm;
    parm.tabControl = getCurrentTabControl();
    parm.flags = openflags::kUntitledLoad | openflags::kSkipTypeQuestions | openflags::kNoValidation |
                 openflags::kNotRecent | openflags::kCountsAsSaved;
    // The HTML versions take precedence: "HTML5 with JavaScript" does not get the script flag.
    // This match is case-sensitive, unlike the others.
    if (!older && !html5 && caption.contains(u"JavaScript"_qs))
        parm.flags |= openflags::kJavaScript;
    // The path is tested because the caption lacks the extension: the template robots.txt appears
    // in the menu as "robots". PHP, in contrast, must be the whole caption, so "PHP Form" is given
    // no type here.
    if (path.contains(u"robots.txt"_qs, Qt::CaseInsensitive))
        parm.documentType = doctype::kPlainText;
    else if (caption.compare(u"PHP"_qs, Qt::CaseInsensitive) == 0)
        parm.documentType = doctype::kPhp;
    parm.setName(path);
    AddNewFileTab(parm);
}

void TPYXQEForm::templateRefreshClick()
{
    // With the bit still set, buildTemplateMenu would return without reading the folders again.
    prg->vol->runFlags &= ~volatileclass::kTemplatesMenuBuilt;
    buildTemplateMenu();
    setStatusBarText(u"New document templates refreshed."_qs, 0);
}

void TPYXQEForm::templateQuickHelpClick()
{
    // The folders come from folderOf, so the text names the same places the menu is filled from.
    const QString user = folderOf(kCurrentUser);
    const QString all = folderOf(kAllUsers);
    showMessageBox(u"New current-user document templates are stored in the \""_qs + user +
                       u"\" folder. New all-user document templates are stored in the \""_qs + all +
                       u"\" folder. The existing templates may be edited or new ones may be created by creating new "
                       u"*.txt files in the appropriate folder.\n\nNote that when the template menu is created, "
                       u"current-user templates appear before all-user templates and the template filenames are "
                       u"alphabetized.\n\nEnding the template filename with a '-' causes it to be a separator. "
                       u"Example: \"MyNewTemplate-.txt\". The actual filenames ending in '-' will not appear in the "
                       u"template menu because they will only result in a new separator. The filename before the '-' "
                       u"is used to determine where the separator will go because it is alphabetized with the other "
                       u"filenames."_qs,
                   u"PYX Quillox: New Document Template Help"_qs, 2 | 0x100,
                   u"Information about adding and editing templates."_qs,
                   u"If a new template is added, then Quillox must be restarted or the Refresh menu option chosen so "
                   u"that the new template becomes available."_qs);
}
