/*
 * Carries out the find and replace commands on the focused editor, on all open documents and in
 * the message view. A command checks ready, picks the view and calls runDialog, which asks the
 * user, stores the request in m_options and the histories, and runs it through the ViewSearch of
 * that view. ViewSearch keeps arguments and state per view, which is what Find Again continues
 * from; m_options keeps the last request for the next dialog. The histories must be loaded from
 * the registry before saveSearchHistory writes anything.
 */
#include "mainwindow/search/searchcommands.h"

#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/editing/editingcommands.h"
#include "mainwindow/editing/undoredocommands.h"
#include "mainwindow/search/findreplacedialog.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "support/jyxregistryexw.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <utility>

using formdocs::askBox;

namespace {

constexpr const char16_t *kSearchKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\SearchStrings";
constexpr const char16_t *kReplaceKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\ReplaceStrings";
constexpr uint32_t kFlags3ContinueMessage = 0x8000;
constexpr uint32_t kFlags4ExcludeBrowserSource = 0x100;
// Bit in the form's onceFlags, set by loadSearchHistory and tested by saveSearchHistory.
constexpr int kOnceHistoryLoaded = 1;
constexpr uint32_t kSelectForReplaceAll = 0x40006;
constexpr uint32_t kSelectBack = 6;
// fileinfoclass::getString: the tab caption (0x10) without the modified mark (0x100).
constexpr uint32_t kCaptionWithoutModifiedMark = 0x10 | 0x100;

constexpr const char16_t *kNotFoundTitle = u"PYX Quillox: Not Found";
constexpr const char16_t *kNotFoundInstruction = u"Search string not found.";
constexpr const char16_t *kReplaceResultsTitle = u"PYX Quillox: Replace Results";
constexpr const char16_t *kReplaceResultsInstruction = u"Replace results.";
constexpr const char16_t *kReplaceCanceled = u"Replace canceled.";
constexpr const char16_t *kReplacingAll = u"NOTE: Replacing in all open documents.";
constexpr const char16_t *kReplaceAllCanceled = u"Replace in all open documents canceled.";
constexpr const char16_t *kShowMessages = u"Show these continue/result messages";
constexpr const char16_t *kContinueQuestion = u"\n\nContinue to next document?";
constexpr const char16_t *kContinueTitle = u"PYX Quillox: Continue to Next Document?";
constexpr const char16_t *kContinueInstruction = u"Continue to next document?";
constexpr const char16_t *kLastDocumentTitle = u"PYX Quillox: Last Document Replace Results";
constexpr const char16_t *kLastDocumentInstruction = u"Last document replace results...";
constexpr const char16_t *kSummaryInstruction = u"The replace results are...";
constexpr const char16_t *kNotAvailableTitle = u"PYX Quillox: Not Available";
constexpr const char16_t *kNotAvailableInstruction = u"No results available.";
constexpr const char16_t *kClearFindText = u"Clear the find history strings?";
constexpr const char16_t *kClearFindTitle = u"PYX Quillox: Clear Find History?";
constexpr const char16_t *kClearReplaceText = u"Clear the replace history strings?";
constexpr const char16_t *kClearReplaceTitle = u"PYX Quillox: Clear Replace History?";
constexpr const char16_t *kBadPatternTitle = u"PYX Quillox: Invalid Regular Expression";
constexpr const char16_t *kBadPatternInstruction = u"The regular expression is not valid.";

QString q(const char16_t *text) { return QString::fromUtf16(text); }

// "n noun" with "s" appended unless n is 1.
QString counted(qsizetype n, const QString &noun) { return QString::number(n) + noun + (n == 1 ? u""_qs : u"s"_qs); }

QStringList historyList(const StringArrayStoreW &history)
{
    QStringList list;
    history.copyToStringArray(list);
    return list;
}

// The text becomes entry 0; an equal older entry goes, the list keeps the
// newest hundred.
void addToHistory(StringArrayStoreW &history, const QString &text)
{
    // An empty text gets no entry, so a find without a replace text leaves the replace history as
    // it was.
    if (text.isEmpty())
        return;
    const std::u16string t = text.toStdU16String();
    history.maxCount = SearchCommands::kMaxHistory;
    // Equality is case-sensitive: "Foo" and "foo" stay two entries, while a second "foo" moves to
    // the front.
    history.addStringEx2(t.c_str(), nullptr, StringArrayStoreW::kRemoveEqual | StringArrayStoreW::kCaseSensitive);
}

} // namespace

SearchCommands::SearchCommands(TPYXQEForm &form) : QObject(&form), m_form(form)
{
    // addToHistory replaces this -1 with kMaxHistory as soon as a non-empty text is added.
    m_options.searchHistory.maxCount = -1;
    m_options.replaceHistory.maxCount = -1;
}

// The order matters: prg->vol is read only once the form is known to be running.
bool SearchCommands::ready() const { return m_form.running() && prg->vol->mainWindowReady; }

// Null when the focus is on no editor, and also when it is on the message view, which has its own
// search panel. Callers take null as nothing to do.
QsciScintilla *SearchCommands::focusedEditView() const
{
    auto *view = qobject_cast<QsciScintilla *>(m_form.focusWidget());
    return view && view != m_form.ResultsMessageEdit ? view : nullptr;
}

// Connects the commands, the options menu and the search panel's buttons to their handlers. The
// panel buttons are looked up by name and skipped when the form has none. The two option commands
// just flip a bit in prg->ifc; their check marks are brought in line with the bits when the menu
// opens.
void SearchCommands::bind()
{
    const CommandBinding bindings[] = {
        {cmd::SearchFind, [this] { SearchFindClick(); }},
        {cmd::SearchFindAgain, [this] { SearchFindAgainClick(false); }},
        {cmd::SearchFindReverse, [this] { SearchFindAgainClick(true); }},
        {cmd::SearchReplace, [this] { SearchReplaceClick(); }},
        {cmd::SearchReplaceAllOpen, [this] { SearchReplaceAllOpenClick(); }},
        {cmd::ViewLastReplaceAllOpenResults, [this] { ViewLastReplaceAllOpenResultsClick(); }},
        {cmd::SearchDisplayContinueMessage, [] { prg->ifc->flags3 ^= kFlags3ContinueMessage; }},
        {cmd::SearchExcludeWBSource, [] { prg->ifc->flags4 ^= kFlags4ExcludeBrowserSource; }},
        {cmd::ClearFindReplaceHistory, [this] { ClearFindReplaceHistoryClick(); }},
    };
    CommandRegistry &commands = m_form.commands();
    commands.bind(bindings);
    for (const char *name : {cmd::SearchDisplayContinueMessage, cmd::SearchExcludeWBSource})
        commands.action(name)->setCheckable(true);
    connect(commands.lazyMenu(cmd::SearchReplaceIInAllOptions), &QMenu::aboutToShow, this,
            [this] { SearchReplaceIInAllOptionsPopup(); });
    if (auto *close = m_form.namedChild<QToolButton *>(u"SearchPanelCloseSpeedButton"_qs)) {
        close->setText(u"x"_qs);
        connect(close, &QToolButton::clicked, this, [this] { SearchPanelCloseSpeedButtonClick(); });
    }
    const std::pair<const char16_t *, bool> steps[] = {{u"SearchNextSpeedButton", false},
                                                        {u"SearchPreviousSpeedButton", true}};
    for (const auto &[name, backward] : steps) {
        if (auto *button = m_form.namedChild<QToolButton *>(QString::fromUtf16(name))) {
            button->setText(backward ? u"<"_qs : u">"_qs);
            // The init capture copies the value under a new name, because C++17 lambdas cannot
            // capture a structured binding directly.
            connect(button, &QToolButton::clicked, this, [this, back = backward] { searchMessageView(back); });
        }
    }
}

// Searches the message view for the panel's text. The arguments are rebuilt from defaults on each
// call, so nothing set for an earlier search in this view carries over except the text and
// direction given here. A miss is reported in the status bar instead of a message box, which
// leaves the user in the panel.
void SearchCommands::searchMessageView(bool backward)
{
    auto *combo = m_form.namedChild<QComboBox *>(u"SearchTextComboBox"_qs);
    QsciScintilla *view = m_form.ResultsMessageEdit;
    if (!ready() || !combo || !view || combo->currentText().isEmpty())
        return;
    ViewSearch &search = ViewSearch::of(view);
    search.args = SearchArgs{};
    search.args.searchText = combo->currentText();
    search.args.backward = backward;
    if (search.searchNext() == ViewSearch::kNotFound)
        m_form.setStatusBarText(u"Search string '"_qs + search.args.searchText + u"' not found"_qs,
                                StatusBarMessages::kNavy);
}

// ---- histories ----

void SearchCommands::loadSearchHistory()
{
    JyxRegistryExW *reg = prg->global.registry.get();
    if (!reg)
        return;
    m_options.searchHistory.loadFromRegistry(reg, HKEY_CURRENT_USER, QStringView(kSearchKey),
                                             StringArrayStoreW::kCountStored, 0);
    m_options.replaceHistory.loadFromRegistry(reg, HKEY_CURRENT_USER, QStringView(kReplaceKey),
                                              StringArrayStoreW::kCountStored, 0);
    reg->closeKey();
    // Without a registry object this point isn't reached, the bit stays clear, and
    // saveSearchHistory then leaves the stored lists alone.
    m_form.onceFlags |= kOnceHistoryLoaded;
}

// Writes the lists named by the flags. Each one is first copied into a temporary list that stops
// at kMaxHistory entries, so a longer list in memory is stored shortened but is itself not
// changed.
void SearchCommands::saveSearchHistory(uint32_t flags)
{
    JyxRegistryExW *reg = prg ? prg->global.registry.get() : nullptr;
    // Nothing is written before the stored lists were read.
    if (!reg || !(m_form.onceFlags & kOnceHistoryLoaded))
        return;
    auto save = [reg](const StringArrayStoreW &history, const char16_t *key) {
        StringArrayStoreW first;
        first.maxCount = kMaxHistory;
        // Items are appended at the end to keep their order, with entry 0 the newest; adding them
        // at the front would store the list reversed.
        for (int i = 0; i < history.count() && i < kMaxHistory; ++i)
            first.addStringEx2(history.item(i)->getString(), nullptr,
                               StringArrayStoreW::kAtEnd | StringArrayStoreW::kNoMaximum);
        first.saveToRegistry(reg, HKEY_CURRENT_USER, QStringView(key), StringArrayStoreW::kCountStored, 0);
    };
    if (flags & kSaveSearch)
        save(m_options.searchHistory, kSearchKey);
    if (flags & kSaveReplace)
        save(m_options.replaceHistory, kReplaceKey);
}

// Keeps the request as the starting values of the next dialog and puts both texts at the front of
// their histories.
void SearchCommands::remember(const SearchArgs &args)
{
    m_options.args = args;
    addToHistory(m_options.searchHistory, args.searchText);
    addToHistory(m_options.replaceHistory, args.replaceText);
}

// ---- dialogs ----

void SearchCommands::reportBadPattern(const SearchArgs &args, const QString &why)
{
    m_form.showMessageBox(u"The regular expression \""_qs + args.searchText + u"\" is not valid: "_qs + why + u'.',
                          q(kBadPatternTitle), 1, q(kBadPatternInstruction), QString());
}

// Shows the dialog for the view and runs what was chosen. The result is kCancelled, kBadPattern
// (already reported to the user here), kNotFound or kDone. m_options.replacements holds the count
// after a replace that ran and -1 after a find, a cancel or a bad pattern, so callers can tell "no
// count" from zero.
int SearchCommands::runDialog(QsciScintilla *view, bool replace)
{
    QString prefill = view->selectedText();
    // A selection serves as the search text only when it lies within one line. An empty or
    // multi-line one gives way to the newest history entry, or to an empty text when there is no
    // history.
    if (prefill.isEmpty() || prefill.contains(u'\n') || prefill.contains(u'\r'))
        prefill = m_options.searchHistory.count() ? m_options.searchHistory.item(0)->toQString() : QString();
    FindReplaceDialog dialog(&m_form, replace, m_options.args, prefill, historyList(m_options.searchHistory),
                             historyList(m_options.replaceHistory));
    const FindReplaceDialog::Choice choice = dialog.run();
    // Reset before the early returns below; otherwise a cancelled dialog would leave the count of
    // an earlier replace in place.
    m_options.replacements = -1;
    m_options.replaceAllChosen = choice == FindReplaceDialog::kReplaceAll;
    if (choice == FindReplaceDialog::kCancelled)
        return kCancelled;
    const SearchArgs args = dialog.args();
    // Done before the search runs, so a text that isn't found or a pattern with an error is still
    // there to correct in the next dialog.
    remember(args);
    ViewSearch &search = ViewSearch::of(view);
    search.args = args;
    ViewSearch::Outcome outcome = ViewSearch::kFound;
    switch (choice) {
    case FindReplaceDialog::kFind:
        outcome = search.searchFirst();
        break;
    case FindReplaceDialog::kReplace:
        outcome = search.replaceFirst();
        break;
    default:
        outcome = search.replaceAll();
        break;
    }
    if (outcome == ViewSearch::kBadPattern) {
        reportBadPattern(args, search.errorText);
        return kBadPattern;
    }
    if (choice != FindReplaceDialog::kFind)
        m_options.replacements = search.replacements;
    return outcome == ViewSearch::kNotFound ? kNotFound : kDone;
}

// Shows the box for kNotFound and ignores other outcomes, so callers can pass on whatever
// runDialog returned. A bad pattern has had its own message by then.
int SearchCommands::reportSearchNotFound(QsciScintilla *view, int outcome)
{
    if (outcome != kNotFound)
        return 0;
    m_form.showMessageBox(u"Search string '"_qs + ViewSearch::of(view).args.searchText + u"' not found"_qs,
                          q(kNotFoundTitle), 2, q(kNotFoundInstruction), QString());
    return 0;
}

// Gives the other of the form's two edit views the same search, so that Find Again works there
// too. The state goes along with the arguments, since SearchFindAgainClick uses it to choose
// between searching and replacing. When both views already have the same search, the other view
// keeps its own state.
void SearchCommands::copySearchArgsToOtherView(QsciScintilla *view)
{
    QsciScintilla *other = view == m_form.LMDEdit1 ? m_form.LMDEdit2 : m_form.LMDEdit1;
    if (!other || other == view)
        return;
    const ViewSearch &from = ViewSearch::of(view);
    ViewSearch &to = ViewSearch::of(other);
    if (to.args.sameSearch(from.args))
        return;
    to.args = from.args;
    to.state = from.state;
}

// ---- commands ----

void SearchCommands::SearchFindClick()
{
    if (!ready())
        return;
    QWidget *active = m_form.focusWidget();
    if (!active)
        return;
    // With the focus in the message view, Find opens the search panel instead of the dialog.
    if (active == m_form.ResultsMessageEdit) {
        auto *panel = m_form.namedChild<QWidget *>(u"SearchPanelMain"_qs);
        auto *combo = m_form.namedChild<QComboBox *>(u"SearchTextComboBox"_qs);
        if (!panel || !combo)
            return;
        // Only the first opening sizes the left part and empties the combo; later ones find the
        // previous text still there. The left part gets at least 70% of the panel, for example 280
        // of 400 pixels.
        if (!m_panelSized) {
            m_panelSized = true;
            if (auto *left = m_form.namedChild<QWidget *>(u"SearchPanelLeft"_qs))
                left->setMinimumWidth(int(panel->contentsRect().width() * 0.7));
            combo->setEditText(QString());
        }
        panel->show();
        combo->setFocus();
        return;
    }
    QsciScintilla *view = focusedEditView();
    if (!view)
        return;
    const int outcome = runDialog(view, false);
    reportSearchNotFound(view, outcome);
    // A text that wasn't found is copied as well, because the other view may contain it.
    if (outcome != kCancelled)
        copySearchArgsToOtherView(view);
}

// Continues the view's last search or replace, or starts a new search from the caret when none is
// under way. Reversing flips the direction in the view's own arguments, so it holds for later
// calls too: after a forward search, one reverse goes backwards and a plain Find Again then keeps
// going backwards.
void SearchCommands::SearchFindAgainClick(bool reverse)
{
    if (!ready())
        return;
    QsciScintilla *view = focusedEditView();
    if (!view)
        return;
    ViewSearch &search = ViewSearch::of(view);
    if (reverse) {
        search.args.backward = !search.args.backward;
        m_form.setStatusBarText(u"Reversing direction; now going "_qs +
                                    (search.args.backward ? u"backwards."_qs : u"forwards."_qs),
                                StatusBarMessages::kNavy);
        // Idle sends the code below into its last branch, a fresh search from the caret in the new
        // direction. A replace that was under way thereby turns into a plain search.
        search.state = ViewSearch::kIdle;
    }
    ViewSearch::Outcome outcome = ViewSearch::kFound;
    if (search.state == ViewSearch::kSearching) {
        outcome = search.searchNext();
    } else if (search.state == ViewSearch::kReplacing) {
        outcome = search.replaceNext();
    } else {
        // A fresh search from the caret with the view's own arguments.
        if (search.args.searchText.isEmpty())
            return;
        // Without this, a search first made over the entire scope would start there again instead
        // of at the caret.
        search.args.fromStart = false;
        outcome = search.searchFirst();
    }
    if (outcome == ViewSearch::kBadPattern) {
        reportBadPattern(search.args, search.errorText);
        return;
    }
    reportSearchNotFound(view, outcome == ViewSearch::kNotFound ? kNotFound : kDone);
}

void SearchCommands::SearchReplaceClick()
{
    if (!ready())
        return;
    QWidget *control = focusedEditView();
    if (!control)
        return;
    // Asked before the dialog opens, so the user isn't led through it for a text that can't be
    // changed.
    if (!qx::editing::EditingCommands::of(m_form)->undoRedo().canModifyEditor(control, 0))
        return;
    auto *view = static_cast<QsciScintilla *>(control);
    const int outcome = runDialog(view, true);
    if (outcome == kNotFound) {
        reportSearchNotFound(view, outcome);
        return;
    }
    if (outcome == kCancelled) {
        m_form.setStatusBarText(q(kReplaceCanceled), 0);
        return;
    }
    // runDialog has already shown the message for the pattern.
    if (outcome == kBadPattern)
        return;
    copySearchArgsToOtherView(view);
    const qsizetype n = m_options.replacements;
    if (n < 0)
        return;
    m_form.showMessageBox(counted(n, u" replacement"_qs) + u" made."_qs, q(kReplaceResultsTitle),
                          n > 0 ? 0x2 : 0x202, q(kReplaceResultsInstruction), QString());
}

// Each count gets its own line and its own plural. With 5 open, 4 visited, 3 changed and 7
// replacements the lines read "5 open documents", "4 visited documents", "3 documents with
// replacements", "1 document with no replacements" and "7 total replacements".
QString SearchCommands::buildSummary(int open, int visited, int changed, qsizetype total) const
{
    return counted(open, u" open document"_qs) + u'\n' + counted(visited, u" visited document"_qs) + u'\n' +
           counted(changed, u" document"_qs) + u" with replacements\n"_qs +
           counted(visited - changed, u" document"_qs) + u" with no replacements\n"_qs +
           counted(total, u" total replacement"_qs);
}

// Visits the tabs one by one, starting at the current one. The dialog appears once, over the first
// document that isn't skipped; the later ones get the same request through replaceAll without a
// dialog. Between documents the user may be asked whether to go on. At the end the summary is
// shown and kept for ViewLastReplaceAllOpenResultsClick, and the tab that was current at the start
// is selected again.
void SearchCommands::SearchReplaceAllOpenClick()
{
    if (!ready() || !m_form.currentEditView())
        return;
    m_form.setStatusBarText(q(kReplacingAll), StatusBarMessages::kGreen);
    QTabBar *bar = m_form.getCurrentTabControl();
    const int n = bar ? bar->count() : 0;
    fileinfoclass *remembered = m_form.getCurrentFileInfo();
    // The dialog comes over the document in view; the others follow in tab
    // order from there.
    const int first = bar ? std::max(0, bar->currentIndex()) : 0;
    int visited = 0;
    int changed = 0;
    qsizetype total = 0;
    bool cancelled = false;
    bool dialogDue = true;
    for (int i = 0; i < n; ++i) {
        // Each text would paint the whole window; they show at most once a second.
        const StatusBarMessages::PaintHold paintHold(m_form.statusMessages());
        // The modulo wraps round to the first tab: with 4 tabs and the third one current (first =
        // 2), the order is 2, 3, 0, 1.
        m_form.selectTabWithIndex(bar, (first + i) % n, static_cast<uint32_t *>(nullptr), kSelectForReplaceAll);
        fileinfoclass *doc = m_form.getCurrentFileInfo();
        if (!doc)
            continue;
        // A skipped document doesn't count as visited and leaves dialogDue set, so the dialog
        // comes up over the next document that qualifies.
        if ((prg->ifc->flags4 & kFlags4ExcludeBrowserSource) && (doc->flags & fileinfoclass::kBrowserSource))
            continue;
        QsciScintilla *view = m_form.currentEditView();
        // These three become the dialog's starting values: global scope, forward, entire scope.
        m_options.args.selectionOnly = false;
        m_options.args.backward = false;
        m_options.args.fromStart = true;
        qsizetype m = 0;
        if (dialogDue) {
            dialogDue = false;
            const int outcome = runDialog(view, true);
            // A bad pattern ends the run as a cancel does, since it would fail in the other
            // documents too. A text not found here does not: later documents may contain it.
            cancelled = outcome == kCancelled || outcome == kBadPattern;
            // Turns the -1 that stands for no count into 0, which keeps it out of the total.
            m = std::max<qsizetype>(0, m_options.replacements);
        } else {
            // Every later document gets the first document's texts as typed.
            ViewSearch &search = ViewSearch::of(view);
            search.args = m_options.args;
            // Set again because the user may have changed them in the dialog; a selection,
            // direction or caret origin chosen for the first document would leave out text in the
            // others.
            search.args.selectionOnly = false;
            search.args.backward = false;
            search.args.fromStart = true;
            search.replaceAll();
            m = search.replacements;
        }
        total += m;
        if (m > 0)
            ++changed;
        ++visited;
        const QString text = counted(m, u" replacement"_qs) + u" made in \""_qs +
                             doc->getString(kCaptionWithoutModifiedMark).toQString() + u"\"."_qs;
        m_form.setStatusBarText(text, StatusBarMessages::kGreen);
        if (cancelled) {
            m_form.setStatusBarText(q(kReplaceAllCanceled), StatusBarMessages::kGreen);
            break;
        }
        // The bit is read anew for each document, so clearing the check box in one message lets
        // the rest of the run go through without further questions.
        if (!(prg->ifc->flags3 & kFlags3ContinueMessage))
            continue;
        JyxTDInfo info;
        info.verificationText = std::make_unique<StrStoreW>(kShowMessages);
        info.flags |= JyxTDInfo::kVerificationChecked;
        // Stays Yes for the last document, whose message has just an OK button and no answer to
        // act on.
        int answer = JyxID::kYes;
        if (i + 1 < n)
            answer = askBox(&m_form, text + q(kContinueQuestion), q(kContinueTitle),
                            JyxMB::kYesNo | JyxMB::kIconQuestion, q(kContinueInstruction), &info);
        else
            askBox(&m_form, text, q(kLastDocumentTitle), JyxMB::kOk | JyxMB::kIconInformation,
                   q(kLastDocumentInstruction), &info);
        if (!(info.resultBits & JyxTDInfo::kResultVerificationChecked))
            prg->ifc->flags3 &= ~kFlags3ContinueMessage;
        // Escape answers Cancel: it stops as No does.
        if (answer != JyxID::kYes)
            break;
    }
    // Stopping with No still gives a summary, with the visited count showing how far the run got.
    // After a cancel the summary of the previous run is kept.
    if (!cancelled) {
        m_summary = buildSummary(n, visited, changed, total);
        m_form.showMessageBox(m_summary, q(kReplaceResultsTitle), 0x102, q(kSummaryInstruction), QString());
    }
    // Reached after a cancel as well, so the user ends up on the document the command was started
    // from.
    if (remembered)
        m_form.selectTab(nullptr, remembered, kSelectBack);
}

void SearchCommands::ViewLastReplaceAllOpenResultsClick()
{
    if (!m_form.running())
        return;
    // Empty until a run of SearchReplaceAllOpenClick has ended without being cancelled.
    if (m_summary.isEmpty()) {
        m_form.showMessageBox(QString(), q(kNotAvailableTitle), 0x102, q(kNotAvailableInstruction), QString());
        return;
    }
    m_form.showMessageBox(m_summary, q(kReplaceResultsTitle), 0x102, q(kReplaceResultsInstruction), QString());
}

// Sets both check marks from the flags each time the menu opens, because SearchReplaceAllOpenClick
// can clear the continue-message bit without touching the action.
void SearchCommands::SearchReplaceIInAllOptionsPopup()
{
    CommandRegistry &commands = m_form.commands();
    commands.action(cmd::SearchDisplayContinueMessage)->setChecked(prg->ifc->flags3 & kFlags3ContinueMessage);
    commands.action(cmd::SearchExcludeWBSource)->setChecked(prg->ifc->flags4 & kFlags4ExcludeBrowserSource);
}

// Asks about each history separately, so one can be cleared and the other kept. A cleared list is
// saved at once; otherwise the old entries would still be in the registry at the next load.
void SearchCommands::ClearFindReplaceHistoryClick()
{
    if (!m_form.running())
        return;
    bool cleared = false;
    const uint32_t question = 0x4 | 0x100;
    if (m_form.showMessageBox(q(kClearFindText), q(kClearFindTitle), question, QString(), QString()) == JyxID::kYes) {
        m_options.searchHistory.clear();
        saveSearchHistory(kSaveSearch);
        m_form.setStatusBarText(u"Cleared find history."_qs, StatusBarMessages::kGreen);
        cleared = true;
    }
    if (m_form.showMessageBox(q(kClearReplaceText), q(kClearReplaceTitle), question, QString(), QString()) ==
        JyxID::kYes) {
        m_options.replaceHistory.clear();
        saveSearchHistory(kSaveReplace);
        m_form.setStatusBarText(u"Cleared replace history."_qs, StatusBarMessages::kGreen);
        cleared = true;
    }
    if (!cleared)
        m_form.setStatusBarText(u"Nothing cleared."_qs, StatusBarMessages::kNavy);
}

void SearchCommands::SearchPanelCloseSpeedButtonClick()
{
    if (!ready())
        return;
    // Hiding keeps the combo's text, which is there again when SearchFindClick next shows the
    // panel.
    if (auto *panel = m_form.namedChild<QWidget *>(u"SearchPanelMain"_qs))
        panel->hide();
}
