// Reloading documents from disk or the web, and noticing files that changed
// or vanished behind the editor's back: on activation, on tab selection and
// before a save. What is asked follows the "changes on disk" option.
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/tpyxqeform.h"

#include <QFileInfo>
#include <QSet>
#include <QTabBar>

using namespace formdocs;

namespace {

// When this bit is set in the interface flags, reloadDocument validates a document again after the
// reload, provided it had a result before.
constexpr uint32_t kFlags2RevalidateWhenReloaded = 0x20000000;
// Takes effect only together with call flag 0x40 of checkFileChangedOnDisk. Either one alone
// checks just the current document.
constexpr uint32_t kFlags5CheckAllOnActivation = 0x8000;
// The three values of docChangeAction. askToReloadChanged tests for ask and reload by name and
// treats any other value like ignore.
constexpr int kActionAsk = 1;
constexpr int kActionReload = 2;
constexpr int kActionIgnore = 3;
// Custom buttons are answered with numbers counting up from kFirstCustom. These two name the
// buttons that kReloadButtons puts into the question of reloadDocument.
constexpr int kAnswerReload = JyxID::kFirstCustom;
constexpr int kAnswerDontReload = JyxID::kFirstCustom + 1;

// The leading space is part of the text because the count stands directly before it: 1 gives "1
// document", 0 and 2 give "0 documents" and "2 documents".
QString plural(unsigned n) { return n == 1 ? u" document"_qs : u" documents"_qs; }

} // namespace

// Returns 0 once the reload was run, and also when it failed, since the error is shown here. 1
// means no document, 2 not reloadable, 3 declined, 4 canceled and 5 handed to the browser. Flag 1
// offers Cancel in the question, and flag 8 only changes the value passed to the validation.
int TPYXQEForm::reloadDocument(fileinfoclass *doc, uint32_t flags)
{
    if (!doc)
        return 1;
    if (!doc->canReload()) {
        askBox(this, u"This document cannot be reloaded."_qs, u"PYX Quillox: Can't Reload"_qs,
               JyxMB::kOk | JyxMB::kIconWarning, u"Can't reload document."_qs, nullptr);
        return 2;
    }
    // Source taken from the browser is refreshed by the browser's own command, so doc->reload() is
    // not called and the caller gets 5 instead of 0.
    if (doc->flags & fileinfoclass::kBrowserSource) {
        setStatusBarText(u"Reloading/refreshing source from the integrated web browser."_qs, 0);
        if (m_browser)
            m_browser->WBRefreshBtnClick();
        return 5;
    }
    if (doc->isModified()) {
        // The tab is brought to the front before the question, so the user can see the edits that
        // would be lost.
        selectTab(nullptr, doc, nullptr, selectflags::kActiveIsDone | selectflags::kNested | selectflags::kTestOnDisk);
        JyxTDInfo info;
        // Cancel is of use only where there is something to stop. reloadAll passes flag 1 and ends
        // its walk on result 4, while 3 skips just this document.
        info.flags |= JyxTDInfo::kReloadButtons | ((flags & 1) ? 0 : JyxTDInfo::kNoCancel);
        info.setFooterWarning(u"The changes will be lost if the document is reloaded.", 0);
        const int answer = askBox(this, u"Lose changes and reload "_qs + quotedName(doc) + u'?',
                                  u"PYX Quillox: Reload Document?"_qs, JyxMB::kIconQuestion, u"Reload document?"_qs,
                                  &info);
        if (answer == kAnswerDontReload)
            return 3;
        if (answer != kAnswerReload)
            return 4;
    }
    // Read before the reload, so that the test below sees the state the document had before its
    // text was replaced.
    const bool hadResult = doc->getMiscInteger(3) != 0;
    const int r = doc->reload();
    if (r < 0) {
        const QString text = u"Error reloading "_qs + quotedName(doc) + u'.' +
                             (r == -2 ? u" Could not reload from the web."_qs
                                      : u" The document may have been renamed, deleted, or moved."_qs);
        setStatusBarText(text, kRed);
        // The file may well be there: an unreadable file or an encoding
        // problem says so only here.
        const QString reason = doc->loadErrors.isEmpty() ? QString() : u"\n\nMore info: "_qs + doc->loadErrors.toQString();
        askBox(this, text + reason, u"PYX Quillox: Error"_qs, JyxMB::kOk | JyxMB::kIconError,
               u"Can't reload document."_qs, nullptr);
    } else {
        // Flag 4 makes the panel use the two booleans given here instead of looking up the current
        // document.
        updateStatusPanels(4, !doc->isModified(), doc->document && doc->document->isReadOnly());
        if (hadResult && (prg->ifc->flags2 & kFlags2RevalidateWhenReloaded))
            ValidateIt(nullptr, doc, -1, (flags & 8) ? 10 : 2);
        StrStoreW encoding;
        doc->getEncodingName(encoding, 1 | 2 | 8);
        setStatusBarText(u"Reloaded "_qs + quotedName(doc) + encoding.toQString(), kGreen);
    }
    refreshCaption(0);
    return 0;
}

// Flag 1 limits the walk to files changed on disk, and 2 counts one document the caller has
// already reloaded. Flag 4 together with 1 selects the other set of selection flags, and 8 leaves
// the return to the earlier tab to the caller.
void TPYXQEForm::reloadAll(uint32_t flags)
{
    if (!running() || !prg->vol->mainWindowReady)
        return;
    fileinfoclass *remembered = getCurrentFileInfo();
    QTabBar *bar = getCurrentTabControl();
    uint32_t selectFlags = ((flags & 1) && (flags & 4)) ? 0x608006 : 7;
    // Stays set for the whole walk, so code reached through the tab selections can tell a walk
    // from a single reload. It is cleared before the earlier tab is selected again.
    reloadingAll = true;
    unsigned count = 0;
    bool stopped = false;
    OpenDocumentList &list = prg->vol->openDocuments;
    // The walk follows the documents: tabs may have been dragged into
    // another order than the list's.
    for (uint32_t i = 0; i < list.logicalLength() && !stopped; ++i) {
        fileinfoclass *doc = list.items[i];
        if (!doc || !doc->canReload())
            continue;
        // The walk asks again at once: the check's half-second pause would
        // hide the change.
        doc->lastDiskCheckTick = 0;
        if ((flags & 1) && doc->checkFileChangedOnDisk(0) != 1)
            continue;
        // The check just made would count as a recent one, so the tick is cleared again for the
        // check that follows the selection.
        doc->lastDiskCheckTick = 0;
        uint32_t state = 0;
        const int selected = selectTab(bar, doc, &state, selectFlags | selectflags::kNested);
        // With this bit each document is reloaded directly, and only one with unsaved edits still
        // brings up a question. Without it, the disk check makes the decision and reports back
        // through state.
        if (selectFlags & selectflags::kTestOnDisk) {
            const int r = reloadDocument(doc, 1);
            if (r == 4)
                stopped = true;
            else if (r == 0)
                ++count;
            continue;
        }
        // Selecting the tab that is already active switches nothing, so the check is called by
        // hand. 0x30 adds Cancel and the button for reloading all without prompts.
        if (selected == selectresult::kAlreadyActive)
            checkFileChangedOnDisk(0x30, &state);
        if (state & changestate::kCanceled)
            stopped = true;
        else if (state & changestate::kReloaded)
            ++count;
        // After the answer without prompts, the remaining documents take the direct branch above.
        if (state & changestate::kNoPrompts)
            selectFlags |= selectflags::kTestOnDisk;
    }
    reloadingAll = false;
    // The remembered pointer is only compared with the list until it is known to be open still. A
    // document closed during the walk must not be touched.
    if (!(flags & 8) && remembered && list.indexOfPointer(remembered) >= 0)
        selectTab(bar, remembered, nullptr, selectflags::kActiveIsDone | selectflags::kNested);
    if (flags & 2)
        ++count;
    // Nothing reloaded and nothing stopped: nothing to report.
    if (count == 0 && !stopped && (flags & 1))
        return;
    setStatusBarText(QString::number(count) + plural(count) + u" reloaded."_qs +
                         (stopped ? u" Operation canceled by user."_qs : QString()),
                     kGreen);
}

// Brings open documents up to date after the given files were written. With the ignore option
// nothing is reloaded.
void TPYXQEForm::reloadWrittenFiles(const QStringList &files)
{
    if (!running() || files.isEmpty() || prg->cfg->docChangeAction == kActionIgnore)
        return;
    QSet<QString> written;
    // Canonical paths resolve links and relative parts, so a document opened through a link still
    // matches the file that was written.
    for (const QString &file : files)
        written.insert(QFileInfo(file).canonicalFilePath());
    // canonicalFilePath() is empty for a file that does not exist. If the empty entry stayed,
    // every open document whose file is gone would match it.
    written.remove(QString());
    OpenDocumentList &list = prg->vol->openDocuments;
    for (uint32_t i = 0; i < list.logicalLength(); ++i) {
        fileinfoclass *doc = list.items[i];
        // Unsaved edits are the user's: the usual question decides.
        if (!doc || !doc->hasDiskFile || doc->isModified() ||
            !written.contains(QFileInfo(doc->path.toQString()).canonicalFilePath()))
            continue;
        doc->lastDiskCheckTick = 0;
        // Documents with unsaved edits were skipped above, so this reload does not ask whether to
        // lose changes.
        if (doc->checkFileChangedOnDisk(0) == 1)
            reloadDocument(doc, 0);
    }
}

// Returns 0 when there is nothing to do or the reload was refused, 2 after a reload and 3 when the
// program is not running. With flag 1 it only reports a change as 1, without asking. The state
// word is optional and carries answers from one document to the next within a walk.
int TPYXQEForm::checkFileChangedOnDisk(uint32_t flags, uint32_t *state)
{
    if (!running())
        return 3;
    uint32_t localState = 0;
    uint32_t &st = state ? *state : localState;
    const bool everyDocument = (flags & 0x40) && (prg->ifc->flags5 & kFlags5CheckAllOnActivation);
    fileinfoclass *candidate = nullptr;
    int answer = 0;
    if (everyDocument) {
        OpenDocumentList &list = prg->vol->openDocuments;
        // A vanished file stops the walk too: its check answers only once.
        for (uint32_t i = 0; i < list.logicalLength(); ++i) {
            if (!list.items[i])
                continue;
            // The answer always belongs to this candidate. When the walk ends without a break,
            // both are those of the last document, and its answer leads to 0 below.
            candidate = list.items[i];
            answer = candidate->checkFileChangedOnDisk(1);
            if (answer == 1 || answer == 2)
                break;
        }
    } else {
        flags &= ~0x40u;
        candidate = getCurrentFileInfo();
        if (!candidate || !candidate->hasDiskFile)
            return 0;
        answer = candidate->checkFileChangedOnDisk(1);
    }
    if (!candidate)
        return 0;
    if (answer == 2) {
        askBox(this,
               u"Warning! Document "_qs + quotedName(candidate) +
                   u" appears to no longer exist.\n\nIt may have been deleted, renamed, moved.\n\nIf this is a "
                   u"document on a networked drive then the network connection may have failed."_qs,
               u"PYX Quillox: Warning"_qs, JyxMB::kOk | JyxMB::kIconWarning, u"Warning! Document gone."_qs, nullptr);
        // The check marked the document changed; the state panel follows.
        updateStatusPanels(0x40, false, false);
        return 0;
    }
    if (answer != 1)
        return 0;
    if (flags & 1)
        return 1;
    return askToReloadChanged(candidate, flags, &st, everyDocument);
}

// An answer already given in the state word comes first, then the option, and only then the
// question. Returns 2 when the reload was chosen and 0 otherwise.
int TPYXQEForm::askToReloadChanged(fileinfoclass *candidate, uint32_t flags, uint32_t *state, bool everyDocument)
{
    uint32_t &st = *state;
    const int action = prg->cfg->docChangeAction;
    bool reload = false;
    bool canceled = false;
    bool all = false;
    bool noPrompts = false;
    bool switched = false;
    fileinfoclass *before = getCurrentFileInfo();
    if (st & changestate::kReloadAll) {
        reload = true;
    } else if (st & changestate::kDoNotReload) {
        reload = false;
    } else if (action == kActionReload) {
        reload = true;
        noPrompts = everyDocument;
    } else if (action == kActionAsk) {
        QStringList buttons{u"&Yes"_qs, u"&No"_qs};
        // The button for all is left out when every document is being checked, because the walk
        // further down goes on to the others anyway.
        if ((flags & (2 | 4)) && !everyDocument)
            buttons.append(u"Reload &All"_qs);
        if (flags & 0x20)
            buttons.append(u"Reload All (No &Prompts)"_qs);
        JyxTDInfo info;
        for (const QString &b : buttons)
            info.addCustomButton(b.toStdU16String().c_str());
        info.flags |= JyxTDInfo::kRemoveOk;
        if ((flags & 0x10) || everyDocument)
            info.flags |= JyxTDInfo::kAddCancel;
        if (candidate != before) {
            selectTab(nullptr, candidate, nullptr, selectflags::kNested | selectflags::kTestOnDisk);
            switched = true;
        }
        const int answer = askBox(this, u"Document "_qs + quotedName(candidate) + u" has changed on disk. Reload?"_qs,
                                  u"PYX Quillox: Reload Document?"_qs, JyxMB::kIconQuestion, u"Reload document?"_qs,
                                  &info);
        // Buttons are numbered in the order they were added, but which ones exist varies. The
        // button without prompts is index 2 when "Reload All" is missing and 3 when it is there,
        // so the answer is turned back into its text and compared as text.
        const int custom = answer - JyxID::kFirstCustom;
        const QString pressed = custom >= 0 && custom < buttons.size() ? buttons[custom] : QString();
        if (pressed == u"&Yes"_qs) {
            reload = true;
        } else if (pressed == u"Reload &All"_qs) {
            reload = all = true;
            st |= changestate::kReloadAll;
        } else if (pressed == u"Reload All (No &Prompts)"_qs) {
            reload = all = noPrompts = true;
            st |= changestate::kReloadAll | changestate::kNoPrompts;
        } else if (pressed != u"&No"_qs) {
            canceled = true;
            st |= changestate::kCanceled;
        }
    }
    int result = 0;
    // Cancel takes neither branch: the recorded file time stays as it was, whereas No records the
    // new one.
    if (reload) {
        result = 2;
        st |= changestate::kReloaded;
        reloadDocument(candidate, switched ? 8 : 0);
    } else if (!canceled) {
        // The same change is not reported again.
        candidate->setFileTime(candidate->path);
    }
    // Goes on to the other documents after an answer for all, if the caller allowed it with flag
    // 4, or after any outcome but Cancel when every document is checked.
    if (((flags & 4) && all) || (everyDocument && !canceled)) {
        if (everyDocument && action != kActionAsk && !reload) {
            // Neither asked nor reloaded: the other changes are recorded.
            OpenDocumentList &list = prg->vol->openDocuments;
            for (uint32_t i = 0; i < list.logicalLength(); ++i) {
                fileinfoclass *doc = list.items[i];
                if (!doc || doc == candidate || !doc->hasDiskFile)
                    continue;
                doc->lastDiskCheckTick = 0;
                if (doc->checkFileChangedOnDisk(0) == 1)
                    doc->setFileTime(doc->path);
            }
        } else {
            // The value is made of reloadAll's flags. 3 means changed files plus the one reloaded
            // here, 7 adds flag 4, and 5 leaves out the 2 because this candidate was not reloaded
            // and must not be counted.
            uint32_t walk = noPrompts ? 3 : (reload ? 7 : 5);
            if (!reload)
                walk &= ~2u;
            // When this method switched tabs, 8 stops reloadAll from returning to the candidate's
            // tab, and the lines below go back to the tab shown before the question.
            reloadAll(walk | (switched ? 8 : 0));
        }
    }
    if (switched && before && prg->vol->openDocuments.indexOfPointer(before) >= 0)
        selectTab(nullptr, before, nullptr, selectflags::kNested | selectflags::kTestOnDisk);
    return result;
}
