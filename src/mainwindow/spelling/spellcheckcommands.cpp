/*
 * Runs the spell check commands of the main window and ties the checker to the engine, the live
 * marking and the interface settings. A command enters through JyxSpellCheckInForm, which adjusts
 * the checker's options for the run and then checks either one view or each tab in turn; the
 * all-documents path calls the same entry again per tab and reads the outcome it leaves in
 * m_lastOutcome. Live spelling has its switch in two places, the interface flags and the checker's
 * options, and applyLiveSpelling copies the first to the second. bind must run before the commands
 * and the live marks work.
 */
#include "mainwindow/spelling/spellcheckcommands.h"

#include "core/engine/engineentrypoints.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/spelling/enginespelling.h"
#include "core/spelling/jyxspellchecker.h"
#include "core/volatileclass.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/editor/positions.h"
#include "documents/fileinfoclass.h"
#include "documents/schemes/parserclass.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/spelling/livespelling.h"
#include "mainwindow/spelling/tspellcheckdialog.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewsettings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QScopeGuard>
#include <QTabBar>

#include <Qsci/qsciscintilla.h>

namespace id = qx::engine::id;

namespace {

constexpr uint32_t kBoxError = 0x1;
constexpr uint32_t kBoxInformation = 0x2;
constexpr uint32_t kBoxQuestion = 0x4;
constexpr int kAnswerYes = 6;

} // namespace

SpellCheckCommands::SpellCheckCommands(TPYXQEForm &form)
    : QObject(&form), m_form(form), m_checker(new JyxSpellChecker(this)), m_live(new LiveSpelling(*m_checker, this))
{
    m_checker->loadConfiguration();
    m_live->setFilter([this](QsciScintilla *view) { return liveSpellingApplies(view); });
    // Reading the dictionaries takes a tenth of a second: never in a keystroke.
    m_live->setLoader([this] {
        // A new read starts only when none is running. Live spelling calls this on every retry,
        // and assigning over a future whose std::async task is unfinished would block the window
        // until that task ends.
        if (!m_preload.valid() || m_preload.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            m_preload = std::async(std::launch::async, [checker = m_checker] { checker->missingDictionaries(); });
    });
    // Changes may come from the engine's thread: the editors hear of them on theirs.
    connect(m_checker, &JyxSpellChecker::configurationChanged, m_live, &LiveSpelling::recheckVisible,
            Qt::QueuedConnection);
}

// The engine's pointer is withdrawn only if it still is this checker. A preload still running uses
// the checker too: m_preload is destroyed before the QObject base deletes its children, and the
// destruction of an std::async future waits for its task.
SpellCheckCommands::~SpellCheckCommands()
{
    if (spellCheckerLentToEngine() == m_checker)
        lendSpellCheckerToEngine(nullptr);
}

void SpellCheckCommands::bind()
{
    lendSpellCheckerToEngine(m_checker);
    const CommandBinding bindings[] = {
        {cmd::ToolsSpellCheck, [this] { JyxSpellCheckInForm(nullptr, kModeCheck); }},
        {cmd::ToolsSpellCheckAll, [this] { JyxSpellCheckInForm(nullptr, kModeAllDocuments); }},
        {cmd::EditorPopupSpellCheck, [this] { JyxSpellCheckInForm(nullptr, kModeCheck | kModeSelection); }},
        {cmd::OptionsSpellChecker, [this] { OptionsSpellCheckerClick(); }},
        {cmd::OptionsLiveSpell, [this] { OptionsLiveSpellClick(); }},
    };
    m_form.commands().bind(bindings);
    // The Tools menu reaches the options through the toolbar's drop-down.
    m_form.commands().action(cmd::OptionsSpellChecker)->setVisible(false);
    // The views are attached before applyLiveSpelling below turns marking on, because turning it
    // on marks the lines of the views known at that moment.
    for (QsciScintilla *view : {m_form.LMDEdit1, m_form.LMDEdit2})
        m_live->attach(view);
    m_form.views().applyLiveSpelling = [this] { applyLiveSpelling(); };
    applyLiveSpelling();
    buildToolbarDropDown();
}

void SpellCheckCommands::buildToolbarDropDown()
{
    // The Main toolbar's Spell Check button keeps its click and gains a
    // drop-down; the Tools menu's item stays a plain item.
    auto *menu = new QMenu(&m_form);
    menu->setObjectName(u"SpellCheckBtnMenu"_qs);
    struct Item {
        const char16_t *name;
        const char16_t *caption;
        std::function<void()> run;
    };
    // The entry without a name becomes the separator.
    const Item items[] = {
        {u"SpellCheckBtnItem", u"Spell Check...", [this] { JyxSpellCheckInForm(nullptr, kModeCheck); }},
        {u"SpellCheckAllBtnItem", u"Spell Check All...", [this] { JyxSpellCheckInForm(nullptr, kModeAllDocuments); }},
        {nullptr, nullptr, {}},
        {u"SpellingOptions", u"Spelling Options", [this] { OptionsSpellCheckerClick(); }},
    };
    for (const Item &item : items) {
        if (!item.name) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(QString::fromUtf16(item.caption));
        action->setObjectName(QString::fromUtf16(item.name));
        connect(action, &QAction::triggered, this, item.run);
    }
    QAction *button = m_form.commands().action(cmd::ToolsSpellCheck);
    // widgetForAction gives null for a toolbar that does not hold the action, and the cast passes
    // that on, so such bars are skipped.
    for (QToolBar *bar : m_form.findChildren<QToolBar *>()) {
        if (auto *tool = qobject_cast<QToolButton *>(bar->widgetForAction(button))) {
            tool->setObjectName(u"SpellCheckBigBtn"_qs);
            tool->setMenu(menu);
            // The button is split: its main part still triggers the action, and only the arrow
            // opens the menu.
            tool->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

// The file type's scheme decides. A view without a document, a document without file information
// and a type without a scheme are not spelt live.
bool SpellCheckCommands::liveSpellingApplies(QsciScintilla *view) const
{
    EditDocument *doc = EditDocument::ofView(view);
    fileinfoclass *info = doc ? doc->tag() : nullptr;
    if (!info)
        return false;
    const parserclass *scheme = findParserScheme(&parserSchemes(), 2, info->getType(), nullptr);
    return scheme && (scheme->options & parserclass::kLiveSpelling);
}

void SpellCheckCommands::applyLiveSpelling()
{
    // Without the program object or its interface settings, live spelling counts as off.
    const bool on = prg && prg->ifc && (prg->ifc->flags3 & kFlags3LiveSpelling);
    const uint32_t options = m_checker->options();
    // Only the live bit is replaced; the other options keep their values.
    m_checker->setOptions(on ? options | JyxSpellChecker::kLiveSpelling : options & ~JyxSpellChecker::kLiveSpelling);
    m_live->setEnabled(on);
}

QString SpellCheckCommands::endMessage(bool cancelled)
{
    return QString::fromUtf16(cancelled ? kCanceledText : kCompleteText);
}

QsciScintilla *SpellCheckCommands::getSpellCheckView(uint32_t flags) const
{
    // Without flag 1 there is no view to offer.
    if (!(flags & 1))
        return nullptr;
    auto *focused = qobject_cast<QsciScintilla *>(QApplication::focusWidget());
    // Another writable editor of the window: a document view, or one that
    // holds text of its own (the scratch pads).
    if (focused && focused != m_form.currentEditView() && focused->window() == &m_form && !focused->isReadOnly())
        return focused;
    return m_form.currentEditView();
}

bool SpellCheckCommands::canSpellCheckView(QsciScintilla *view, uint32_t flags, uint32_t *state) const
{
    // Flag 2 ignores the view passed in and asks about the one a command would use. The inner call
    // passes flag 1 alone, so it goes one level deep.
    if (flags & 2)
        return canSpellCheckView(getSpellCheckView(1), 1, state);
    uint32_t bits = 0;
    if (view) {
        if (editorIsReadOnly(view))
            bits |= kStateReadOnly;
        if (editorIsBlank(view))
            bits |= kStateBlank;
    }
    // The reasons are written even when the answer is no for want of flag 1. A null view gives no
    // bits, which showCannotCheck answers with its general text.
    if (state)
        *state = bits;
    return (flags & 1) && view && bits == 0;
}

void SpellCheckCommands::showCannotCheck(uint32_t state)
{
    // Blank is tested first, so a document that is both blank and read-only is reported as empty.
    const char16_t *text = (state & kStateBlank) ? kEmptyDocument : (state & kStateReadOnly) ? kReadOnlyDocument
                                                                                          : kCannotCheck;
    m_form.showMessageBox(QString(), QString::fromUtf16(kCannotTitle), kBoxError, QString::fromUtf16(text),
                          QString());
}

bool SpellCheckCommands::reportNoDictionary()
{
    const QStringList missing = m_checker->missingDictionaries();
    // One usable dictionary is enough: with 3 listed and 1 missing, 1 < 3 and the check goes on.
    // With none listed, 0 < 0 is false, so an empty list is reported as well, with its own text.
    if (missing.size() < m_checker->dictionaryCount())
        return false;
    const QString content = missing.isEmpty() ? QString::fromUtf16(kNoDictionaryListed)
                                              : QString::fromUtf16(kDictionaryNotFound) + missing.join(u", "_qs) +
                                                    QString::fromUtf16(kDictionaryFolders) +
                                                    JyxSpellChecker::dictionaryFolders().join(u", "_qs) + u'.';
    m_form.showMessageBox(content, QString::fromUtf16(kCannotTitle), kBoxError, QString::fromUtf16(kNoDictionary),
                          QString());
    return true;
}

int SpellCheckCommands::JyxSpellCheckInForm(QObject *sender, uint32_t mode)
{
    if (!m_form.running() || !prg->vol->mainWindowReady)
        return 2;
    const uint32_t savedOptions = m_checker->options();
    m_checker->setOptions(savedOptions & ~JyxSpellChecker::kDualCapitals);
    // The guard puts the options back on every way out. When checkAllDocuments calls in again, the
    // inner call saves and restores the already reduced options, and the outer one brings back the
    // user's.
    const auto restore = qScopeGuard([this, savedOptions] { m_checker->setOptions(savedOptions); });
    if (mode & kModeAllDocuments)
        return checkAllDocuments(sender);
    return checkOneView(mode);
}

int SpellCheckCommands::checkAllDocuments(QObject *sender)
{
    QTabBar *bar = m_form.getCurrentTabControl();
    if (!bar)
        return -3;
    if (!formdocs::tabInfoOf(bar))
        return reportFunctionError(-1, u"JyxSpellCheckInForm", u"tabinfo is NULL");
    if (reportNoDictionary())
        return 0;
    const int count = bar->count();
    for (int i = 0; i < count; ++i) {
        const bool more = i + 1 < count;
        m_form.selectTabWithIndex(bar, i, static_cast<uint32_t *>(nullptr), 2);
        // Cleared before each tab because checkOneView can return without a run, for a blank
        // document for instance, and a cancel from an earlier tab would then be asked about again.
        m_lastOutcome = {};
        // Only the last tab is checked without kModeNoEndMessage, so the end message does not
        // appear after each document.
        JyxSpellCheckInForm(sender, more ? kModeCheck | kModeNoEndMessage : kModeCheck);
        // After the last tab there is nothing left to stop, so no question is asked.
        if (!more || !m_lastOutcome.cancelled)
            continue;
        const int answer = m_form.showMessageBox(QString::fromUtf16(kCancelAllText), QString::fromUtf16(kCancelAllTitle),
                                                 kBoxQuestion | 0x100, QString::fromUtf16(kCancelAllInstruction),
                                                 QString());
        // Any answer but Yes goes on with the next tab; the cancel then skipped only the rest of
        // one document.
        if (answer == kAnswerYes)
            break;
    }
    return 0;
}

int SpellCheckCommands::checkOneView(uint32_t mode)
{
    // m_running is set while run.run() below is still on the stack, so a command arriving during a
    // check ends up here instead of starting a second one.
    if (m_running) { // a check already runs: this command stops it
        m_running->cancel();
        return 0;
    }
    QsciScintilla *view = getSpellCheckView(1);
    if (!view)
        return -4;
    uint32_t state = 0;
    // Tested before the dictionaries, so that a view that cannot be checked is refused without
    // having them read.
    if (!canSpellCheckView(view, 1, &state)) {
        showCannotCheck(state);
        return 0;
    }
    if (reportNoDictionary())
        return 0;
    int from = 0;
    // The run works in characters, so the selection's byte positions are converted below. In UTF-8
    // the two differ after the first non-ASCII character.
    int to = qsci::characterCount(view);
    const bool selection = mode & kModeSelection;
    if (selection) {
        m_form.setStatusBarText(QString::fromUtf16(kSelectionStatus), 0);
        from = qsci::offsetFromPosition(view, view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
        to = qsci::offsetFromPosition(view, view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    } else {
        m_form.setStatusBarText(QString::fromUtf16(kSmartStatus), 0);
    }
    TSpellCheckDialog dialog(&m_form);
    SpellCheckRun run(*m_checker, view, [&dialog](const QString &word, const QStringList &suggestions,
                                                  QString &replacement) {
        const auto answer = dialog.ask(word, suggestions);
        replacement = dialog.replacement();
        return answer;
    });
    m_running = &run;
    // Declared after run and so destroyed before it: m_running is null again by the time the local
    // object it points to is gone.
    const auto done = qScopeGuard([this] { m_running = nullptr; });
    m_lastOutcome = run.run(from, to);
    // Done after a cancelled run too, so what was added to the custom dictionaries up to then is
    // written.
    AddictSpellCompleteCheck();
    if (!(mode & kModeNoEndMessage))
        m_form.showMessageBox(endMessage(m_lastOutcome.cancelled), QString::fromUtf16(kEndTitle), kBoxInformation,
                              QString(), u"Words checked: "_qs + QString::number(m_lastOutcome.wordsChecked));
    return 0;
}

void SpellCheckCommands::AddictSpellCompleteCheck()
{
    m_checker->saveConfiguration();
    m_checker->saveCustomDictionaries();
}

void SpellCheckCommands::OptionsSpellCheckerClick()
{
    if (!m_form.running())
        return;
    interfaceclass &ifc = *prg->ifc;
    // Brings the checker's live bit in line with the interface flag before the options open.
    // Otherwise a stale bit would be copied back into the flag below, even if the user changed
    // nothing.
    applyLiveSpelling();
    if (pyx.PYXSpellCheckW)
        pyx.PYXSpellCheckW(id::kSpellingOptions);
    // Here the direction is reversed: the checker's bit, which the options may have changed,
    // becomes the stored flag, and the second applyLiveSpelling switches the marks to match.
    if (m_checker->options() & JyxSpellChecker::kLiveSpelling)
        ifc.flags3 |= kFlags3LiveSpelling;
    else
        ifc.flags3 &= ~kFlags3LiveSpelling;
    applyLiveSpelling();
}

void SpellCheckCommands::OptionsLiveSpellClick()
{
    if (!m_form.running())
        return;
    // Flips the stored flag only; the checker's option and the marks change when applyLiveSpelling
    // next runs.
    prg->ifc->flags3 ^= kFlags3LiveSpelling;
    m_form.updateInterface(ViewSettings::kLiveSpelling);
}
