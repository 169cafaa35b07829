// Closing documents: one document with its save question, all documents of
// a tab control (Save All offered), everything (also the shutdown's two
// passes) and Close Complete. An empty tab control gets a blank document
// again afterwards.
#include "core/prgclass.h"
#include "core/windows/windowcontrol.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewflags.h"
#include "mainwindow/views/viewsettings.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace formdocs;

namespace {

constexpr const char16_t *kCloseFileTab = u"CloseFileTab";
constexpr int kAnswerSave = JyxID::kFirstCustom;
constexpr int kAnswerDontSave = JyxID::kFirstCustom + 1;
constexpr int kAnswerSaveAll = JyxID::kFirstCustom + 2;
constexpr const char16_t *kChangedOnDiskToo =
    u"This file has also changed on disk. If you save, then the changes on disk will be lost.";

} // namespace

// Returns 0 when the document is closed, 3 when it is closed and the user chose Save All, 1 when
// the user cancels, 2 when the program is not running and -3 when saving fails. After 1 or -3 the
// document is still open. CloseAllTabFiles and FileCloseCompleteClick steer their loops by these
// numbers.
int TPYXQEForm::CloseFileTab(QTabBar *tabControl, fileinfoclass *doc, uint32_t flags)
{
    using namespace closeflags;
    if (!running())
        return 2;
    QTabBar *bar = tabControl ? tabControl : getCurrentTabControl();
    if (!bar)
        return reportFunctionError(-1, kCloseFileTab, u"NULL passed for needed parameter");
    if (!doc)
        return reportFunctionError(-2, kCloseFileTab, u"ficptr is NULL");
    // The two flag words number their bits differently, so they are translated one by one:
    // closeflags::kNoPageSwitch is 0x2000, which as a select flag would mean kControlChanged.
    const uint32_t selectFlags = ((flags & kNoPageSwitch) ? selectflags::kNoPageSwitch : 0) |
                                 ((flags & kQuiet) ? selectflags::kQuiet : 0) |
                                 ((flags & kNoPreviewRefresh) ? selectflags::kNoPreviewRefresh : 0);
    // The index serves only the reselection afterwards; what gets closed is doc, even when its tab
    // is not found and the current index stands in.
    int index = getTabIndexOfFileInfo(bar, doc);
    if (index < 0)
        index = bar->currentIndex();
    if (index < 0)
        return reportFunctionError(-7, kCloseFileTab, u"tabindextoclose<0");
    // Stays -1 when another tab is current, so that closing a background tab does not move the
    // selection.
    const int reselect = index == bar->currentIndex() ? index : -1;
    int result = 0;
    if (doc->isModified() && !(flags & kDiscard)) {
        // With kSaveWithoutAsking this answer stands, and the document is saved without a
        // question.
        int answer = kAnswerSave;
        if (!(flags & kSaveWithoutAsking)) {
            // The document is selected before the question, so the user sees what the question is
            // about.
            const int selected = selectTab(bar, doc, nullptr,
                                           selectFlags | selectflags::kTestOnDisk |
                                               ((flags & kNoReselect) ? 0 : selectflags::kActiveIsDone));
            bool changedOnDisk = selected == selectresult::kChangedOnDisk;
            // kAlreadyActive says nothing about the file on disk, so the change check is called
            // separately for a document that was active.
            if (selected == selectresult::kAlreadyActive)
                changedOnDisk = checkFileChangedOnDisk(1, nullptr) == 1;
            JyxTDInfo info;
            info.flags |= JyxTDInfo::kSaveButtons | ((flags & kNoCancel) ? JyxTDInfo::kNoCancel : 0);
            if (flags & kOfferSaveAll)
                info.addCustomButton(u"Save &All");
            QString instruction = u"Save changes to "_qs + quotedName(doc) + u'?';
            if (changedOnDisk) {
                instruction += u"\n\n"_qs + QString::fromUtf16(kChangedOnDiskToo);
                info.setFooterWarning(kChangedOnDiskToo, 0);
            } else {
                info.setFooterUnsavedChanges(1);
            }
            answer = askBox(this, QString(), u"PYX Quillox: Save Changes?"_qs, JyxMB::kIconQuestion, instruction,
                            &info);
        }
        if (answer == kAnswerSave || answer == kAnswerSaveAll) {
            const int saved = saveFileTab(bar, doc, QString(), 0);
            if (saved == 1)
                return 1;
            // A failed save ends the closing here, before DeleteTab, so the changes are not lost.
            if (saved < 0)
                return -3;
            // Tells CloseAllTabFiles to save the remaining documents without asking.
            if (answer == kAnswerSaveAll)
                result = 3;
        } else if (answer != kAnswerDontSave) {
            // Every answer but the two saves and Don't Save counts as Cancel.
            return 1;
        }
    }
    // The question and any save are done by now, but the tab stays: a caller can settle all the
    // questions first and close nothing if one is cancelled.
    if (flags & kAskOnly)
        return result;
    // Built before DeleteTab, because doc is not to be used once its tab is deleted.
    const QString status = u"Closed \""_qs + doc->getString(0x1).toQString() + u"\"."_qs;
    // kNoReselect becomes 0x2 and kNoPreviewRefresh 0x4 in DeleteTab's word, while kQuiet keeps
    // its value. A document without an owner is taken from the program's list of open documents.
    tabinfoclass::DeleteTab(&tabInfoList(), doc, doc->owner ? doc->owner : &prg->vol->openDocuments,
                            0x1 | ((flags & kNoReselect) ? 0x2 : 0) | ((flags & kNoPreviewRefresh) ? 0x4 : 0) |
                                (flags & kQuiet));
    // The index can be the same as before with another document behind it, hence kForceChange. A
    // caller that passes kNoReselect has to select a tab itself.
    if (!(flags & kNoReselect) && reselect >= 0 && bar->count() > 0)
        selectTabWithIndex(bar, reselect, kNoState, selectFlags | selectflags::kForceChange);
    if (!(flags & (kQuiet | kNoStatus)))
        setStatusBarText(status, 0);
    if (!(flags & kNoBlank))
        UpdateTabControls();
    if (m_views)
        m_views->updateInterface(ViewSettings::kOpenDocumentsCaption);
    refreshCaption(0);
    return result;
}

// A negative index means the current tab. An index without a document is reported by CloseFileTab,
// which refuses a null doc.
int TPYXQEForm::closeTabAtIndex(QTabBar *tabControl, int index, uint32_t flags)
{
    QTabBar *bar = tabControl ? tabControl : getCurrentTabControl();
    if (!bar)
        return reportFunctionError(-1, kCloseFileTab, u"NULL passed for needed parameter");
    if (index < 0)
        index = bar->currentIndex();
    return CloseFileTab(bar, tabDocument(bar, index), flags);
}

// Flag bits: 0x1 adds no blank document afterwards, 0x4 discards changes, 0x10 only asks. Returns
// 0 when the loop ran through, 1 on cancel, 2 when the program is not running and -3 when a
// document could not be closed.
int TPYXQEForm::CloseAllTabFiles(QTabBar *tabControl, uint32_t flags)
{
    using namespace closeflags;
    if (!running())
        return 2;
    tabinfoclass *info = tabInfoOf(tabControl);
    if (!info)
        return reportFunctionError(-1, u"CloseAllTabFiles", u"tabinfo is NULL");
    if (!info->ownerKey)
        return reportFunctionError(-2, u"CloseAllTabFiles", u"filearray is NULL");
    uint32_t closeFlags = kOfferSaveAll | kNoReselect;
    if (flags & 0x1)
        closeFlags |= kNoBlank;
    if (flags & 0x4)
        closeFlags |= kDiscard;
    if (flags & 0x10)
        closeFlags |= kAskOnly;
    // For a single document Save All would mean the same as Save.
    if (info->ownerKey->inarray == 1)
        closeFlags &= ~kOfferSaveAll;
    // Close from the last tab down; a closed tab leaves the earlier ones in place.
    for (int i = int(info->ownerKey->inarray) - 1; i >= 0; --i) {
        if (i >= tabControl->count())
            continue;
        const int r = closeTabAtIndex(tabControl, i, closeFlags);
        // Documents closed before the cancel stay closed: of five, a cancel at index 2 leaves 0 to
        // 2 open, unless kAskOnly kept them all.
        if (r == 1)
            return 1;
        // The bit stays set for the rest of the loop, so one Save All answers for every document
        // still to come.
        if (r == 3)
            closeFlags |= kSaveWithoutAsking;
        else if (r < 0)
            return -3;
    }
    if (!(flags & 0x1))
        UpdateTabControls();
    return 0;
}

// Closes the documents of the first tab control in the list. Flag bits: 0x2 discards changes, 0x8
// adds no blank document and 0x10 only asks.
int TPYXQEForm::CloseALLFiles(uint32_t flags)
{
    if (!running())
        return 2;
    TabInfoList &list = tabInfoList();
    if (list.inarray == 0 || !list.items[0])
        return reportFunctionError(-1, u"CloseALLFiles", u"tabinfoarray is NULL");
    WindowControl busy(WindowControl::kScreenCursor, nullptr);
    busy.setBusyCursor();
    if ((prg->ifc->flags1 & viewflags::kResultsShown) && ResultsPageControl)
        ResultsPageControl->setCurrentIndex(0);
    // The timer's state is noted and put back below; no return lies between, so a cancel restores
    // it as well.
    const bool helpTimer = dynamicHelpTimerEnabled();
    setDynamicHelpTimerEnabled(false);
    // The inner call never adds the blank document; bit 0x8 decides about that here, once, after
    // the loop.
    uint32_t allFlags = 0x1;
    if (flags & 0x2)
        allFlags |= 0x4;
    if (flags & 0x10)
        allFlags |= 0x10;
    const int r = CloseAllTabFiles(list.items[0]->tabControl, allFlags);
    // A failure and a cancel both become 1, so a caller learns only that not everything was
    // closed.
    const int result = (r < 0 || r == 1) ? 1 : r;
    if (!(flags & 0x8))
        UpdateTabControls();
    setDynamicHelpTimerEnabled(helpTimer);
    return result;
}

bool TPYXQEForm::holdsUnsavedWork() const
{
    if (!running())
        return false;
    const OpenDocumentList &list = prg->vol->openDocuments;
    for (uint32_t i = 0; i < list.logicalLength(); ++i) {
        // Slots of the list may be null. The first modified document settles the answer, and
        // nothing is asked or changed.
        if (list.items[i] && list.items[i]->isModified())
            return true;
    }
    return false;
}

void TPYXQEForm::FileCloseCompleteClick()
{
    if (!running() || !prg->vol->mainWindowReady)
        return;
    fileinfoclass *remembered = getCurrentFileInfo();
    OpenDocumentList &list = prg->vol->openDocuments;
    int closed = 0;
    int validated = 0;
    bool cancelled = false;
    // Runs downwards because closing takes entries out of the list; the bound is tested again each
    // round, as the list may have shrunk by more than one.
    for (int i = int(list.inarray) - 1; i >= 0; --i) {
        if (i >= int(list.inarray))
            continue;
        fileinfoclass *doc = list.items[i];
        if (!doc || doc->resultHandle < 0)
            continue;
        // Counted before the next test, so the total includes documents that stay open because
        // their value is not 0.
        ++validated;
        if (doc->getInteger(0x1000) != 0)
            continue;
        // Compared before the call, since the document may be gone after it.
        const bool wasRemembered = doc == remembered;
        // Reselection is left to the end of the loop. Save All is not offered here, so each
        // modified document gets its own question.
        const int r = CloseFileTab(LMDTabControl1, doc, closeflags::kNoReselect);
        if (r == 1) {
            cancelled = true;
            break;
        }
        if (r == 0 || r == 3) {
            ++closed;
            if (wasRemembered)
                remembered = nullptr;
        }
    }
    // The pointer is looked up in the list before it is used. If the document that was active has
    // been closed, the first tab is selected instead.
    if (remembered && list.indexOfPointer(remembered) >= 0)
        selectTab(nullptr, remembered, nullptr, 0);
    else
        selectTabWithIndex(getCurrentTabControl(), 0, kNoState, selectflags::kForceChange);
    auto plural = [](int n) { return n == 1 ? u" document"_qs : u" documents"_qs; };
    QString status = QString::number(closed) + plural(closed) + u" closed."_qs;
    // After a cancel the loop has not seen every document, so the validated total is left out. A
    // full run reads like "2 documents closed. 5 documents validated."
    if (cancelled)
        status += u" Operation canceled by user."_qs;
    else
        status += u' ' + QString::number(validated) + plural(validated) + u" validated."_qs;
    setStatusBarText(status, 0);
}
