/*
 * Fills the Links list for a document, runs the engine's link check and carries out the list's
 * commands. The model's tag ties the parts together: it names the document whose rows are listed,
 * is set once the rows are in, and is null while the list belongs to none. updateLinksResults()
 * loads the links, builds the rows and sorts them through onLinksColumnClick(). startLinkCheck()
 * hands a job to the engine and then updates the status text and buttons. Column choices live in
 * bits of the interface words, which applyColumnFlags() carries to the view and
 * saveLinksColumnFlags() reads back from it.
 */
#include "mainwindow/links/linkstab.h"

#include "core/engine/enginecalls.h"
#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "core/windows/tpyxeditormessagewindow.h"
#include "core/windows/windowcontrol.h"
#include "core/windows/windowplacement.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/links/linkcheck.h"
#include "documents/web/fileinfoextraclass.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/tpyxqeform.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace id = qx::engine::id;

namespace {

// Status-bar flags.
constexpr uint32_t kGreen = 4;
constexpr uint32_t kNavy = 8;
constexpr uint32_t kPopulating = 0x28;

constexpr int32_t kProgressMessage = 32769;
constexpr const char16_t *kHelpTopic = u"editor_results_window_links_tab.htm";
constexpr int32_t kHelpId = 35002;
constexpr int32_t kLinkOptionsPage = 32;
constexpr int kCommentWidth = 600;

constexpr const char16_t *kOnlyBadTip =
    u"Because there are more than 500 links, only the known bad links will be shown. This is to improve performance "
    u"when populating the link list.\n\nTo change this so that all links are shown, uncheck 'Links->Show Only Bad "
    u"Links When >500' from the Results Window context menu (but this could cause performance issues).";
constexpr const char16_t *kManyLinksTip =
    u"There are more than 500 links that will be shown. This could create a slow-down while the list is populated "
    u"with all the links.\n\nTo improve performance and show only the known bad links, select 'Links->Show Only Bad "
    u"Links When >500' from the Results Window context menu.";

// Columns the user may hide: the interface word and bit that shows each,
// the command that flips it and its initial width. Status is always shown.
// The view state applies the widths (updateInterface with its Links
// columns group).
struct ColumnRow {
    int column;
    // A pointer to member, because the content type bit sits in flags3 and the other columns' bits
    // in flags4.
    uint32_t interfaceclass::*word;
    uint32_t bit;
    const char *command;
};
constexpr ColumnRow kColumnRows[] = {
    {linklist::kOrder, &interfaceclass::flags4, 0x1000, cmd::LinksColumnsOrder},
    {linklist::kLink, &interfaceclass::flags4, 0x2000, cmd::LinksColumnsLink},
    {linklist::kAbsolute, &interfaceclass::flags4, 0x4000, cmd::LinksColumnsAbsoluteURL},
    {linklist::kType, &interfaceclass::flags4, 0x8000, cmd::LinksColumnsType},
    {linklist::kBytes, &interfaceclass::flags4, 0x10000, cmd::LinksColumnsBytes},
    {linklist::kContentType, &interfaceclass::flags3, 0x8, cmd::LinksColumnsContentType},
    {linklist::kComment, &interfaceclass::flags4, 0x20000, cmd::LinksColumnsComment},
};
constexpr uint32_t kApplyLinksColumns = 0x800000;

// Hints of the link commands: the toolbar shows them as tips, the status
// bar while an item is pointed at.
struct HintRow {
    const char *command;
    const char16_t *hint;
};
constexpr HintRow kHints[] = {
    {cmd::LinksPlayBtn, u"Check document links (must first validate document for links to be extracted)."},
    {cmd::LinksStopBtn, u"Stop checking links (abort any link checking in progress)."},
    {cmd::LinksNetworkOptionsBtn, u"Specify link checking options and link filters."},
    {cmd::LinksHelpBtn, u"Link checker help"},
    {cmd::ResultsPopupResetLinkCache, u"Causes all links to be rechecked at the next link check."},
    {cmd::ResultsPopupShowOnlyBadLinks,
     u"When more than 500 total links, show only the bad links; don't show good and not checked links."},
    {cmd::LinksColumnsAll, u"Show all columns."},
    {cmd::LinksColumnsDefault, u"Show default columns."},
};
constexpr int kStatusWidth = 150;
// The six flags4 bits of kColumnRows together, 0x1000 up to 0x20000. A column added there with a
// flags4 bit must be added here too, or "show all" will miss it.
constexpr uint32_t kAllFlags4Columns = 0x3F000;
constexpr uint32_t kContentTypeFlags3 = 0x8;

// Commands can be triggered before the program has finished starting, so their handlers ask this
// first.
bool started() { return prg && prg->vol && prg->vol->mainWindowReady; }

QLabel *plainLabel(const QString &text)
{
    auto *label = new QLabel(text);
    // QLabel guesses the format by default, and a URL or link text that looks like markup would be
    // rendered instead of shown.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

LinksTab::LinksTab(TPYXQEForm &form, ResultsWindow &results) : QObject(&form), m_form(form), m_results(results)
{
    // The list and the panel are found by name and may be absent. m_list and the two labels then
    // stay null, which is why the methods below test them before use.
    m_list = form.namedChild<QTreeView *>(u"LinksListView"_qs);
    m_model = new LinkListModel(this);
    m_model->setImages(results.images());
    if (m_list) {
        // setModel() gives the view a new selection model, so it must come before the connection
        // to currentRowChanged below.
        m_list->setModel(m_model);
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_list->header()->setSectionsClickable(true);
        // A stretched last column would ignore the width set for it, and a width of 0 is what
        // marks a column as hidden here.
        m_list->header()->setStretchLastSection(false);
        m_list->setColumnWidth(linklist::kStatus, scaleByScreenDPI(kStatusWidth));
        connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
            if (m_form.running())
                onLinksColumnClick(m_form.getCurrentFileInfo(), column, 1);
        });
        connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { showSelectedLink(); });
        connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { findSelectedLinkInDocument(); });
        m_list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            if (QMenu *menu = m_form.commands().lazyMenu(cmd::ResultsPopupMenu))
                menu->popup(m_list->viewport()->mapToGlobal(at));
        });
    }
    // The link information panel above the list.
    if (QWidget *panel = form.namedChild<QWidget *>(u"LinksPanel"_qs); panel && !panel->layout()) {
        auto *rows = new QVBoxLayout(panel);
        rows->setContentsMargins(2, 2, 2, 2);
        auto *linkRow = new QHBoxLayout;
        linkRow->addWidget(plainLabel(u"Link:"_qs));
        // Empty until a link is selected.
        m_linkLabel = plainLabel(QString());
        m_linkLabel->setObjectName(u"LinkLabel"_qs);
        linkRow->addWidget(m_linkLabel, 1);
        auto *absRow = new QHBoxLayout;
        absRow->addWidget(plainLabel(u"Abs:"_qs));
        m_absoluteLabel = plainLabel(QString());
        m_absoluteLabel->setObjectName(u"AbsoluteLabel"_qs);
        absRow->addWidget(m_absoluteLabel, 1);
        rows->addLayout(linkRow);
        rows->addLayout(absRow);
    }
    // These callbacks capture this, so the results window must not call them once the LinksTab is
    // gone.
    results.fillLinks = [this](fileinfoclass *doc, uint32_t options) { return updateLinksResults(doc, options); };
    results.showLinksSummary = [this](fileinfoclass *doc) { updateLinksSummary(doc); };
    results.updateLinksTabIcon = [this](fileinfoclass *doc) { updateLinksTabIcon(doc, 1); };
    results.clearLinks = [this](fileinfoclass *doc) { clearLinksOf(doc); };
    bindCommands();
    applyColumnFlags();
}

// ---- filling ----

int LinksTab::updateLinksResults(fileinfoclass *doc, uint32_t options)
{
    if (!m_list)
        return -1;
    // Dropping the tag makes the next test fail, so a document already listed is filled again.
    if (options & 2)
        m_model->setTag(nullptr);
    // A null document does not stop here: it goes on to empty the list.
    if (doc && m_model->tag() == doc)
        return 2;
    updateLinkCheckButtons();
    // Clearing a very long list takes noticeable time, so the user gets a wait cursor and a
    // message first. The cursor object lives for this block only.
    if (m_model->rowCount() > linklist::kManyItemsToClear) {
        WindowControl wait(WindowControl::kScreenCursor, nullptr);
        m_form.setStatusBarText(u"Clearing "_qs + QString::number(m_model->rowCount()) +
                                    u" links in the 'Links' tab... this could take awhile..."_qs,
                                kNavy);
        m_model->clear();
    } else {
        m_model->clear();
    }
    if (m_linkLabel) {
        m_linkLabel->clear();
        m_absoluteLabel->clear();
    }
    // From here until the rows are in, the list belongs to no document. An early return below
    // therefore leaves it untagged, and the next call tries again instead of answering 2.
    m_model->setTag(nullptr);
    m_results.showListOrPlaceholder(m_list, doc && doc->resultHandle >= 0);
    if (!doc || doc->resultHandle < 0)
        return 1;
    // Held in an optional so that a long list keeps its wait cursor to the end of the method,
    // while a short one never gets it.
    std::optional<WindowControl> wait;
    if (doc->linkCount > uint32_t(linklist::kWaitCursorLinks))
        wait.emplace(WindowControl::kScreenCursor, nullptr);
    if (doc->loadResultsFromEngine(1) < 0)
        return -3;
    fileinfoclass::updateLinkArray(doc->links.get(), 1);
    const bool many = doc->linkCount > uint32_t(linklist::kManyLinks);
    // The option matters only above the threshold: a shorter list shows all its links whether the
    // bit is set or not.
    const bool onlyBad = many && prg && (prg->ifc->flags4 & kOnlyBadOver500);
    // m_tipShown limits the tip to once for this LinksTab, even while the tip bit remains set.
    if (many && !m_tipShown && prg && (prg->ifc->tipFlags & kTipManyLinks)) {
        m_tipShown = true;
        m_form.showTip(QString::fromUtf16(onlyBad ? kOnlyBadTip : kManyLinksTip), &prg->ifc->tipFlags, kTipManyLinks);
    }
    if (many && !onlyBad)
        m_form.setStatusBarText(u"Populating "_qs + QString::number(doc->linkCount) +
                                    u" links... this could take awhile..."_qs,
                                kPopulating);
    // linklist::rows() reports whether there is a comment to show. If not, the wide comment column
    // is collapsed to 0.
    bool hasComment = false;
    m_model->setRows(linklist::rows(*doc, onlyBad, &hasComment));
    m_list->setColumnWidth(linklist::kComment, hasComment ? scaleByScreenDPI(kCommentWidth) : 0);
    // Must precede the sort, as onLinksColumnClick() reorders the rows only when the tag matches
    // the document.
    m_model->setTag(doc);
    // Column -1 with option 0 reapplies the document's stored sort order without advancing it as a
    // click would.
    onLinksColumnClick(doc, -1, 0);
    updateLinksSummary(doc);
    return 0;
}

// Leaves the status bar untouched unless the counters exist and are marked as holding a result, so
// an unrelated message is not overwritten with empty counts.
void LinksTab::updateLinksSummary(fileinfoclass *doc)
{
    if (!doc || !doc->links || !doc->links->counters || doc->links->counters->getCount() == 0 ||
        (*doc->links->counters)[linkcounter::kHoldsResult] != 1)
        return;
    m_form.setStatusBarText(linklist::summaryText(*doc, engineChecking()), kGreen);
}

// Option 1 is required for anything to happen: 1 sets the image, 3 recounts and sets it, and 2
// alone returns at once.
void LinksTab::updateLinksTabIcon(fileinfoclass *doc, uint32_t options)
{
    if (!(options & 1))
        return;
    QTabWidget *pages = m_results.pageControl();
    QWidget *sheet = m_results.sheet(ResultsWindow::kLinks);
    if (!pages || !sheet)
        return;
    // Image 4 stands when there is no document or it has no result.
    int image = 4;
    if (doc && doc->resultHandle >= 0) {
        if (options & 2)
            fileinfoclass::updateLinkArray(doc->links.get(), 3);
        image = linklist::tabImage(*doc);
    }
    pages->setTabIcon(pages->indexOf(sheet), m_results.images().value(image));
}

// Rows of another document are left alone. The tag is cleared with the rows, so a later document
// at the same address is not taken for the one listed.
void LinksTab::clearLinksOf(fileinfoclass *doc)
{
    if (m_model->tag() != doc)
        return;
    m_model->clear();
    m_model->setTag(nullptr);
}

// The sort state is kept in the document, so each one has its own order. With option 1 the state
// advances even if another document is listed; the rows move only for the listed one.
int LinksTab::onLinksColumnClick(fileinfoclass *doc, int column, uint32_t options)
{
    if (!m_list || !doc || ((options & 1) && column < 0))
        return -1;
    if (options & 1)
        doc->linksSortState = resultsort::nextSortState(linklist::kColumns, doc->linksSortState, column);
    if (m_model->tag() == doc)
        m_model->sortByState(doc->linksSortState);
    return 0;
}

// ---- link check ----

bool LinksTab::engineChecking() const
{
    // If the engine does not provide the entry point, no check counts as running.
    return pyx.PYXGetInteger3EZ && pyx.PYXGetInteger3EZ(id::kLinkChecksRunning) > 0;
}

// Does nothing when the page is already in front.
void LinksTab::selectLinksPage(bool evenIfHidden)
{
    QTabWidget *pages = m_results.pageControl();
    QWidget *sheet = m_results.sheet(ResultsWindow::kLinks);
    if (!pages || !sheet || m_results.activePage() == ResultsWindow::kLinks)
        return;
    // A sheet that is not among the tabs has been hidden. Its View command is triggered to bring
    // it back, since a hidden page cannot be selected.
    if (pages->indexOf(sheet) < 0 && evenIfHidden) {
        if (QAction *show = m_form.commands().action(cmd::ViewResultsPagesLinks))
            show->trigger();
    }
    m_results.setActivePage(ResultsWindow::kLinks);
}

// Tests whether a check is wanted, then builds and runs an engine job. Results 2 and 3 come only
// from automatic checks. Result 0 also covers no document, a check already running and a job that
// failed, so a caller cannot take it as proof that a check started.
int LinksTab::startLinkCheck(uint32_t flags)
{
    if (!prg || !prg->vol || prg->vol->shuttingDown)
        return -1;
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    if (!doc)
        return 0;
    const bool automatic = flags & kAutomatic;
    if (automatic && !(flags & kEvenIfMarked) && doc->linkCheckSuppressed)
        return 2;
    // This flag shows the page even when kStayOnPage is also set, and before an automatic check
    // can return 3.
    if (flags & kShowPageFirst)
        selectLinksPage(true);
    // Marked before the job is tried, so a later automatic call returns 2: a first call with 0x4
    // goes on, a second with 0x4 stops, and one with 0x14 (kEvenIfMarked added) goes on again.
    if (automatic)
        fileinfoclass::setLinkCheckSuppressed(doc, 1, 1);
    if (!(flags & kStayOnPage))
        selectLinksPage(true);
    doc->loadResultsFromEngine(6);
    // An automatic check goes on if the 0x80 value is at least 1, or if the engine's recheck
    // option is on and the 0x40 value is above 0. With values 0 and 5 it proceeds when the option
    // is on and returns 3 when it is off.
    if (automatic && doc->getInteger(0x80) < 1) {
        const int32_t cfg = currentEngineConfiguration();
        const bool recheckBad = pyx.PYXGetFlag && pyx.PYXGetFlag(cfg, id::kFlagsLinkChecker, id::kLinkCheckRecheckBad) > 0;
        if (!(recheckBad && doc->getInteger(0x40) > 0))
            return 3;
    }
    // A second job is not started while one runs; the buttons are just brought up to date.
    if (engineChecking()) {
        updateLinkCheckButtons();
        return 0;
    }
    const int32_t job = pyx.PYXGetNewHandle ? pyx.PYXGetNewHandle(id::kKindJob) : -1;
    if (job < 0)
        return 0;
    // The engine reports progress to the command window's channel.
    const QString channel = PYXEditorMessageWindow ? PYXEditorMessageWindow->channelName() : QString();
    // The && chain stops at the first failure, and the job then does not run. The channel goes in
    // before the message number. Each temporary StrStoreW lives until the whole expression ends,
    // so its string stays valid during the call.
    const bool ready = checkedSetInteger(job, id::kJobKind, id::kDocLinkCheck) >= 0 &&
                       checkedSetString(job, id::kJobLine, StrStoreW(channel).getString()) >= 0 &&
                       checkedSetString(job, id::kJobLine, StrStoreW(QString::number(kProgressMessage)).getString()) >= 0;
    int32_t result = -1;
    if (ready)
        result = checkedRunJob(m_form.mainWindowHandle(), currentEngineConfiguration(), job, 0);
    // Freed whether or not the job ran; from here on only the result handle matters.
    checkedFreeHandle(job, 0);
    if (result < 0)
        return 0;
    checkedFreeHandle(result, 0);
    m_form.setStatusBarText(QString::fromUtf16(kCheckingLinks), 0);
    updateLinkCheckButtons();
    return 0;
}

void LinksTab::checkLinksClick()
{
    if (!started())
        return;
    // After an aborted check, the link check state of all open documents is reset and the flag
    // cleared before a new check starts.
    if (pyx.PYXGetFlag2 && pyx.PYXGetFlag2(id::kProgramFlags, id::kProgramLinkCheckAborted) > 0) {
        resetLinkCheckStateOfAll(&prg->vol->openDocuments);
        pyx.PYXSetFlag2(id::kProgramFlags, id::kProgramLinkCheckAborted, 0);
    }
    // The value 1 matches none of the named flags, so this is a manual check: it skips the
    // automatic tests and brings the Links page to the front.
    startLinkCheck(1);
}

// Sets the engine's abort flag and returns without waiting for the check to end, hence the "please
// wait" text.
void LinksTab::stopLinkCheck()
{
    if (!started())
        return;
    selectLinksPage(true);
    if (pyx.PYXSetFlag2)
        pyx.PYXSetFlag2(id::kProgramFlags, id::kProgramAbortLinkCheck, 1);
    m_form.setStatusBarText(QString::fromUtf16(kStopping), kGreen);
    // The mark goes to the listed document, so that an automatic check does not start again there
    // unless kEvenIfMarked is given.
    fileinfoclass::setLinkCheckSuppressed(m_model->tag(), 1, 1);
}

// Start needs a current document with links and no check running. Stop depends on the engine
// alone, so it stays usable after a switch to a document without links.
void LinksTab::updateLinkCheckButtons()
{
    const bool running = engineChecking();
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    const bool hasLinks = doc && doc->resultHandle >= 0 && doc->linkCount > 0;
    m_form.commands().setEnabled(cmd::LinksPlayBtn, hasLinks && !running);
    m_form.commands().setEnabled(cmd::LinksStopBtn, running);
}

// ---- the list ----

QString LinksTab::displayUrl(const QString &url)
{
    // For example, "a&amp;b%20c+d" is shown as "a&b c+d".
    StrStoreW s(url);
    s.decodeCharacterReferences(0);
    s.urlDecode(1);
    return s.toQString();
}

// Uses the current index, not the selection: with several rows selected, the one the user moved to
// last counts.
int LinksTab::selectedRow() const
{
    if (!m_list)
        return -1;
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Shows the current row's link in the panel and its comment in the message window. An untagged
// list is ignored, as its rows belong to no document.
void LinksTab::showSelectedLink()
{
    const int r = selectedRow();
    if (r < 0 || !m_model->tag())
        return;
    const linklist::Row &row = m_model->row(r);
    if (m_linkLabel) {
        m_linkLabel->setText(row.texts[linklist::kLink]);
        m_absoluteLabel->setText(displayUrl(row.texts[linklist::kAbsolute]));
    }
    appendToMessageWindow(StrStoreW(row.texts[linklist::kComment]).getString(), 0);
    updateLinksSummary(m_model->tag());
}

// Searches only in the form's two document views; with another view current, or none, it does
// nothing.
void LinksTab::findSelectedLinkInDocument()
{
    QsciScintilla *view = m_form.currentEditView();
    const int r = selectedRow();
    if (r < 0 || !view || (view != m_form.LMDEdit1 && view != m_form.LMDEdit2) || !m_form.getCurrentFileInfo())
        return;
    QString text = m_model->row(r).texts[linklist::kLink];
    // A data URL is cut at its first blank: "data:text/plain,ab cd" is searched as
    // "data:text/plain,ab". Without a blank it is kept whole.
    if (text.startsWith(u"data:", Qt::CaseInsensitive))
        text = text.left(text.indexOf(u' ') < 0 ? text.size() : text.indexOf(u' '));
    // The same link in the same view continues the previous search. m_lastSearchView is a QPointer
    // and turns null when its view is deleted, so a new view at that address starts afresh.
    if (text == m_lastSearchedLink && m_lastSearchView == view) {
        view->findNext();
    } else {
        m_lastSearchedLink = text;
        m_lastSearchView = view;
        // A literal, case-sensitive search, not limited to whole words, that runs forward and does
        // not wrap at the end of the text.
        view->findFirst(text, false, true, false, false, true);
    }
    m_form.focusControl(view);
    m_form.setStatusBarText(QString::fromUtf16(kPressF3), 0);
}

void LinksTab::copyLinksToClipboard()
{
    QStringList lines;
    if (m_list) {
        QModelIndexList rows = m_list->selectionModel()->selectedRows();
        // selectedRows() promises no order, so the rows are sorted to copy the links as they stand
        // in the list.
        std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
        for (const QModelIndex &index : rows) {
            const QString url = m_model->row(index.row()).texts[linklist::kAbsolute];
            if (!url.isEmpty())
                lines << displayUrl(url);
        }
    }
    // Reached with no selection, or when none of the selected rows has an absolute URL. The
    // clipboard keeps its content.
    if (lines.isEmpty()) {
        m_form.setStatusBarText(QString::fromUtf16(kNothingCopied), kNavy);
        return;
    }
    QGuiApplication::clipboard()->setText(lines.join(u"\r\n"_qs));
}

// Gives the URL as stored, without the decoding of displayUrl().
QString LinksTab::selectedLinkUrl() const
{
    const EditorLinkStore_Loc *loc = m_model->occurrenceAt(selectedRow());
    return loc && loc->link ? loc->link->absoluteURL.toQString() : QString();
}

// A link with a local path is opened as a file by name; one without is turned into a web request.
void LinksTab::openSelectedLinkInEditor()
{
    EditorLinkStore_Loc *loc = m_model->occurrenceAt(selectedRow());
    if (!loc || !loc->link || !prg)
        return;
    const EditorLinkStore_Main &link = *loc->link;
    AddNewFileTabParmClass parm;
    if (const StrStoreW *path = link.localPath.get()) {
        // "+" is a blank where a file of that name exists, else itself.
        StrStoreW name(*path);
        // The path "a+b%20c.htm" is tried as "a b c.htm" first. If that file does not exist, the
        // raw path is decoded again with "+" kept, giving "a+b c.htm". It must restart from the
        // raw path, as the first decoding has lost the "+".
        name.urlDecode(0);
        if (!QFileInfo::exists(name.toQString())) {
            name = *path;
            name.urlDecode(1);
        }
        parm.flags = openflags::kUrlName;
        parm.setName(name.toQString());
    } else {
        // Anything else is fetched as Open from the Web would, with the
        // link's credentials and agent.
        auto request = std::make_unique<fileinfoextraclass>();
        request->url = link.absoluteURL;
        // Credentials are sent only with both the flag and a user name; a missing password goes as
        // an empty string.
        if ((link.flags & EditorLinkStore_Main::kCredentials) && link.userName()) {
            request->flags |= fileinfoextraclass::kSendCredentials;
            request->setUserName(*link.userName());
            request->setPassword(link.password() ? *link.password() : StrStoreW());
        }
        if (const char16_t *agent = link.getUserAgent())
            request->setAgent(agent);
        parm.flags = openflags::kRequestNamesUrl;
        parm.webRequest = std::move(request);
    }
    m_form.AddNewFileTab(parm);
}

// ---- columns ----

void LinksTab::saveLinksColumnFlags()
{
    if (!m_list || !prg)
        return;
    // Reads the view back into the words, so a column dragged to width 0 counts as hidden. The
    // words hold other options too, such as kOnlyBadOver500 in flags4, so just the column's own
    // bit is changed.
    for (const ColumnRow &row : kColumnRows) {
        const bool shown = m_list->columnWidth(row.column) > 0;
        uint32_t &word = (*prg->ifc).*row.word;
        word = shown ? (word | row.bit) : (word & ~row.bit);
    }
}

// Call after changing column bits: the words alone do not alter the view.
void LinksTab::applyColumnFlags() { m_form.updateInterface(kApplyLinksColumns); }

// ---- commands ----

void LinksTab::bindCommands()
{
    CommandRegistry &commands = m_form.commands();
    std::vector<CommandBinding> bindings = {
        {cmd::LinksPlayBtn, [this] { checkLinksClick(); }},
        {cmd::LinksStopBtn, [this] { stopLinkCheck(); }},
        {cmd::LinksNetworkOptionsBtn,
         [this] {
             if (started())
                 openValidatorOptions(m_form.mainWindowHandle(), kLinkOptionsPage);
         }},
        {cmd::LinksHelpBtn,
         [this] {
             if (pyx.PYXDisplayHelpW)
                 pyx.PYXDisplayHelpW(m_form.mainWindowHandle(), kHelpId, kHelpTopic, 0);
         }},
        {cmd::ResultsPopupResetLinkCache,
         [] {
             if (pyx.PYXSetInteger3)
                 pyx.PYXSetInteger3(id::kLinksToCheck, 0);
         }},
        {cmd::ResultsPopupShowOnlyBadLinks,
         [this] {
             // The bit is read when the list is filled, so the results must be refreshed for the
             // change to show.
             prg->ifc->flags4 ^= kOnlyBadOver500;
             m_results.setActivePage(ResultsWindow::kLinks);
             m_form.refreshResultsForDocument(nullptr, 0x27, 0);
         }},
        {cmd::ResultsPopupCopyLinkToClipboard, [this] { copyLinksToClipboard(); }},
        {cmd::ResultsPopupOpenLinkInEditor, [this] { openSelectedLinkInEditor(); }},
        {cmd::LinksColumnsAll,
         [this] {
             prg->ifc->flags4 |= kAllFlags4Columns;
             prg->ifc->flags3 |= kContentTypeFlags3;
             applyColumnFlags();
         }},
        {cmd::LinksColumnsDefault,
         [this] {
             // The default is every column except the content type.
             prg->ifc->flags4 |= kAllFlags4Columns;
             prg->ifc->flags3 &= ~kContentTypeFlags3;
             applyColumnFlags();
         }},
    };
    for (const ColumnRow &row : kColumnRows) {
        // The handler holds a copy of the row and flips its bit as it stands. That bit must match
        // the view, which the menus ensure by calling saveLinksColumnFlags() before they open.
        bindings.push_back({row.command, [this, row] {
                                (*prg->ifc).*row.word ^= row.bit;
                                applyColumnFlags();
                            }});
        commands.action(row.command)->setCheckable(true);
    }
    commands.action(cmd::ResultsPopupShowOnlyBadLinks)->setCheckable(true);
    commands.bind(bindings);
    for (const HintRow &row : kHints) {
        // Every command in kHints needs an action in the registry by now.
        QAction *action = commands.action(row.command);
        action->setStatusTip(QString::fromUtf16(row.hint));
        action->setToolTip(action->statusTip());
    }
    // The results popup and the View menu show the same column items.
    for (const char *menu : {cmd::ResultsPopupLinksColumns, cmd::ViewLinksTabColumns}) {
        if (QMenu *columns = commands.lazyMenu(menu)) {
            // Saves the widths before setting the ticks, so that the ticks show what is visible.
            // The captured reference names the form's registry, not a local object, and so
            // outlives this method.
            connect(columns, &QMenu::aboutToShow, this, [this, &commands] {
                saveLinksColumnFlags();
                for (const ColumnRow &row : kColumnRows)
                    commands.action(row.command)->setChecked((*prg->ifc).*row.word & row.bit);
            });
        }
    }
    if (QMenu *popup = commands.lazyMenu(cmd::ResultsPopupMenu)) {
        // The tick and the buttons may have gone stale since the last opening, so both are
        // refreshed each time.
        connect(popup, &QMenu::aboutToShow, this, [this, &commands] {
            commands.action(cmd::ResultsPopupShowOnlyBadLinks)->setChecked(prg->ifc->flags4 & kOnlyBadOver500);
            updateLinkCheckButtons();
        });
    }
    // Gives the buttons a correct first state before any document or check changes it.
    updateLinkCheckButtons();
}
