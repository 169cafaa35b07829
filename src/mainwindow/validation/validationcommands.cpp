/*
 * Runs validations of the open documents and shows what came out of them in the results panel, the
 * status bar and message boxes. Menu clicks and batch requests end in runValidationOfDocument,
 * mostly by way of ValidateIt, which leaves the run's outcome in m_lastRun for its caller. The two
 * mode menus are filled from the loaded engine's configuration, and each item carries its mode
 * number in the "validationMode" property, which the click handlers read back. Engine entry points
 * are tested for null before each direct call, so a missing one costs a feature and not a crash.
 * The drop-down may be rebuilt many times, but its fixed part is added once.
 */
#include "mainwindow/validation/validationcommands.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "documents/jobs/documentjobs.h"
#include "documents/results/resultrows.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/external/externalprograms.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewflags.h"
#include "support/encoders.h"
#include "support/jyxexception.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>

namespace id = qx::engine::id;
using namespace viewflags;

namespace {

constexpr const char16_t *kEmptyOpenText =
    u"The current document is empty and cannot be validated. Would you like to open a document to validate now?";
constexpr const char16_t *kEmptyOpenTitle = u"PYX Quillox: Open Document Now?";
constexpr const char16_t *kEmptyOpenInstruction = u"Open a document now?";
constexpr const char16_t *kEmptyOtherText =
    u"Please select a different document, open a document, or create a new document and try again.";
constexpr const char16_t *kEmptyOtherTitle = u"PYX Quillox: Empty Document";
constexpr const char16_t *kEmptyOtherInstruction = u"The current document is empty and cannot be validated.";
constexpr const char16_t *kSummaryTitle = u"PYX Quillox: Validate All Results";
constexpr const char16_t *kSummaryInstruction = u"The 'validate all' results are...";
constexpr const char16_t *kSummaryCheck = u"Show these results";
constexpr const char16_t *kNoPreviousText =
    u"There is no previous document to validate. Please validate a document first.";
constexpr const char16_t *kNoPreviousTitle = u"Quillox: No Previous Document";
constexpr const char16_t *kNoPreviousInstruction = u"Validate a document first.";
constexpr const char16_t *kNoCheckableTitle = u"Quillox: No Checkable Document Types";
constexpr const char16_t *kNoCheckableInstruction = u"No checkable documents";
constexpr const char16_t *kNoCheckableText =
    u"Normally, checkable documents are determined by the file extension and must not be empty.\n\nYou may need to "
    u"save a document with an appropriate extension or use the 'File Types' options page in the Editor Options to "
    u"specify additional file extensions so that a document is recognized as a checkable document.";
constexpr const char16_t *kNoCheckableHelp = u"Batch Wizard &Help";
constexpr const char16_t *kNoCheckableCheck = u"Open 'File Types' options page";
constexpr const char16_t *kFileTypesCommand = u"-EditorOptionsOpenFileTypesPage";
constexpr const char16_t *kWizardHelpTopic = u"wizard_main.htm";
constexpr const char16_t *kNoMessagesText = u"There are no messages available.";
constexpr const char16_t *kNoMessagesTitle = u"PYX Quillox: No Messages";
constexpr const char16_t *kNoMessagesInstruction = u"No messages available.";
// Compared with the names the engine reports, so it has to match the engine's spelling exactly or
// engineModes() no longer filters that mode.
constexpr const char16_t *kJavaScriptLintMode = u"JavaScript Lint messages only";
constexpr const char16_t *kProblemPlacard = u"A problem occurred.";
// After the counts of a result made in a mode other than Full.
constexpr const char16_t *kModeLeavesKindsOut = u" Validation mode \"%1\": what it leaves out is not counted.";

// The mode items of the drop-down that come before the engine's modes.
struct FixedModeRow {
    // Handed to ValidateIt as the mode when the item is clicked.
    int32_t tag;
    const char16_t *caption;
    const char *shortcut;
    const char16_t *hint;
};
// The rows take Alt+0 and Alt+1, which is why the engine's modes start at Alt+2.
constexpr FixedModeRow kFixedModes[] = {
    {-1, u"Use &Default Validation Mode", "Alt+0", u"Validate this document using the default validation mode."},
    {0, u"Full", "Alt+1", u"Validate showing all validation messages (normal validation)."},
};
// Negative so that it can't collide with an engine mode, which starts at 1, or with the fixed tags
// -1 and 0.
constexpr int32_t kLinkCheckOnlyTag = -2;
// Mode n gets the key Alt+(n+1), so mode 8 takes Alt+9, the last single digit; later modes get no
// shortcut.
constexpr int kHighestModeWithKey = 8;

// Hints of the fixed commands of the drop-down.
constexpr CommandHint kCommandHints[] = {
    {cmd::ToolsValidate, u"Validate (check syntax) current document."},
    {cmd::ToolsValidateAll, u"Validate (check syntax) all open documents."},
    {cmd::ToolsValidateWithBatchWizard,
     u"Validate (check syntax) the current document using the Batch Wizard. (Shift+F2)"},
    {cmd::ToolsValidateAllWithBatchWizard, u"Validate (check syntax) all open documents using the Batch Wizard."},
};

// "n error(s)" etc. for the status bar.
QString countText(int32_t n, const char16_t *noun)
{
    // Only a count of exactly 1 stays singular: 1 gives "1 error", 0 gives "0 errors". The plural
    // is a plain "s", so the noun must form it that way.
    return QString::number(n) + u' ' + QString::fromUtf16(noun) + (n == 1 ? QString() : u"s"_qs);
}

// With noun set, the word "document" in its fitting number goes between the count and the rest;
// without it, 5 and " total errors\n" give "5 total errors\n". The rest brings its own leading
// space and line break.
QString summaryLine(uint32_t n, const char16_t *rest, bool noun)
{
    QString line = QString::number(n);
    if (noun)
        line += pluralize(u" document", int(n)).toQString();
    return line + QString::fromUtf16(rest);
}

// The result is -1 when the engine lacks the entry point. For a mode count this makes the loop in
// engineModes() run zero times.
int32_t engineInteger(int32_t handle, int32_t what)
{
    return pyx.PYXGetIntegerEZ ? pyx.PYXGetIntegerEZ(handle, what) : -1;
}

std::u16string text16(const QString &s) { return s.toStdU16String(); }

} // namespace

ValidationCommands::ValidationCommands(TPYXQEForm &form) : m_form(form) {}

// Stricter than the running() test in ValidateIt: the menu handlers also wait until the main
// window is ready.
bool ValidationCommands::started() const
{
    return m_form.running() && prg->vol->mainWindowReady;
}

// A null entry, an entry without an editor document and a document of blank lines count alike. The
// order matters, since linesAreBlank is reached only with a document to look at.
bool ValidationCommands::empty(const fileinfoclass *doc) const
{
    return !doc || !doc->document || linesAreBlank(doc->document);
}

QMenu *ValidationCommands::validateMenu() const { return m_form.commands().menu(cmd::ValidateMenu); }

// The return value tells whether a run was reached, not how it went: -2 when the form isn't
// running, 1 when the current document is empty, otherwise 0 even after a failed run. Callers that
// need the outcome read m_lastRun, where a negative number means failure. kCurrent and kGiven
// select two stages that are handled in this order.
int ValidationCommands::ValidateIt(QObject * /*sender*/, fileinfoclass *doc, int32_t mode, uint32_t flags)
{
    if (!m_form.running())
        return -2;
    // Reset ahead of the early return for an empty document, so that a caller doesn't take the
    // number of an earlier run for this one.
    m_lastRun = 0;
    uint32_t runFlags = validateopt::kSet2002Bit32;
    if (flags & kRunFlag20)
        runFlags |= validateopt::kClear40000;
    if (flags & kStoreMode)
        runFlags |= validateopt::kStoreMode;
    // Applies from 21 open documents on, and only while all of them are being reloaded.
    if (m_form.reloadingAll && prg->vol->openDocuments.inarray > 20)
        runFlags |= validateopt::kSet40000000;
    if (flags & kCurrent) {
        fileinfoclass *current = m_form.getCurrentFileInfo();
        if (empty(current)) {
            // With a single open document there is no other to switch to, so the user is offered
            // File Open; with several, the message only asks to pick another.
            if (prg->vol->openDocuments.inarray == 1) {
                const int answer = m_form.showMessageBox(QString::fromUtf16(kEmptyOpenText),
                                                         QString::fromUtf16(kEmptyOpenTitle), 4,
                                                         QString::fromUtf16(kEmptyOpenInstruction));
                if (answer == JyxID::kYes) {
                    // Going through the action keeps its enabled state in force: a disabled File
                    // Open is not triggered.
                    if (QAction *open = m_form.commands().action(cmd::FileOpen); open && open->isEnabled())
                        open->trigger();
                }
            } else {
                m_form.showMessageBox(QString::fromUtf16(kEmptyOtherText), QString::fromUtf16(kEmptyOtherTitle), 2,
                                      QString::fromUtf16(kEmptyOtherInstruction));
            }
            // Also skips the kGiven stage below.
            return 1;
        }
        // The type has to be settled before the run, so an unknown one is assigned first.
        if (current->type == doctype::kUnknown)
            current->assignScheme();
        m_form.setValidationPlacard(nullptr, 1);
        m_lastRun = runValidationOfDocument(current, mode, runFlags);
        if (m_lastRun < 0) {
            m_form.MessagesPanel->setText(QString::fromUtf16(kProblemPlacard));
        } else {
            // The results window is brought up before the refresh and before its active page is
            // examined.
            if (!(prg->ifc->flags1 & kResultsShown))
                m_form.ViewWindowsResultsClick();
            m_form.refreshResultsForDocument(current, 4, (flags & kKeepFocus) ? 0x40 : 0);
            ResultsWindow &results = m_form.resultsWindow();
            const ResultsWindow::Page page = results.activePage();
            // The user's page is kept as long as it has something to show for this document. If,
            // say, the styles page is active and getInteger(12) is 0, the main page is chosen
            // instead.
            if ((page == ResultsWindow::kStyles && current->getInteger(12) <= 0) ||
                (page == ResultsWindow::kAccessibility && current->getInteger(11) <= 0) ||
                (page == ResultsWindow::kGrouped && current->getInteger(10) <= 0))
                results.setActivePage(ResultsWindow::kMain);
        }
    }
    // A request for the current document alone ends here.
    if (!(flags & kGiven))
        return 0;
    if (!doc)
        throw JyxException(std::u16string_view(kGivenMissing));
    // A given document that is also the current one needs the panel refreshed, so it takes the
    // kCurrent route. The inner call carries no kGiven and therefore can't recurse again.
    // kBackground suppresses this and leaves the panel alone.
    if (doc == m_form.getCurrentFileInfo() && !(flags & kBackground))
        return ValidateIt(nullptr, nullptr, -1, (flags & kKeepFocus) ? (kKeepFocus | kCurrent) : kCurrent);
    m_lastRun = runValidationOfDocument(doc, mode, runFlags | validateopt::kKeepCounts);
    return 0;
}

// The current document goes through ValidateIt and so updates the results panel; the others are
// run directly, without a tab switch. Counting happens only when the summary is wanted, and the
// tab that was active at the start is selected again at the end.
void ValidationCommands::validateAllDocuments(QObject *sender)
{
    if (!m_form.running())
        return;
    OpenDocumentList &list = prg->vol->openDocuments;
    fileinfoclass *starting = m_form.getCurrentFileInfo();
    fileinfoclass *current = starting;
    // Read once up front; the check box of the summary dialog can clear this flag for later calls.
    const bool summary = prg->ifc->flags4 & kValidateAllSummary;
    uint32_t validated = 0, notValidatable = 0, withErrors = 0, withWarnings = 0, errors = 0, warnings = 0;
    for (uint32_t i = 0; i < list.logicalLength(); ++i) {
        fileinfoclass *doc = list.items[i];
        if (!doc)
            continue;
        if (!doc->isValidatable()) {
            ++notValidatable;
            continue;
        }
        // A document found changed on disk is brought to the front. The current document must then
        // be read again, because the comparison below decides which way it is validated.
        if (doc->checkFileChangedOnDisk(0) == 1) {
            m_form.selectTab(nullptr, doc, 0x40000);
            current = m_form.getCurrentFileInfo();
        }
        m_form.repaint();
        int run = 0;
        if (doc == current) {
            ValidateIt(sender, nullptr, -1, kCurrent | kRunFlag20);
            // The return value of ValidateIt would hide a failed run, so the outcome is taken from
            // m_lastRun.
            run = m_lastRun;
        } else {
            run = runValidationOfDocument(doc, -1, validateopt::kClear40000 | validateopt::kKeepCounts);
        }
        if (!summary)
            continue;
        // A run that failed did not validate the document, whatever result it
        // still holds.
        if (run < 0) {
            ++notValidatable;
            continue;
        }
        ++validated;
        const int32_t e = doc->getInteger(1);
        const int32_t w = doc->getInteger(2);
        // Only positive counts are added: a negative one converted to uint32_t would become a huge
        // total. A document with 3 errors adds 3 to errors and 1 to withErrors.
        if (e > 0) {
            errors += uint32_t(e);
            ++withErrors;
        }
        if (w > 0) {
            warnings += uint32_t(w);
            ++withWarnings;
        }
    }
    // Needed when a document changed on disk took over the tab during the loop.
    if (m_form.getCurrentFileInfo() != starting && starting)
        m_form.selectTab(nullptr, starting, 0);
    if (pyx.PYXSetInteger3)
        pyx.PYXSetInteger3(id::kValidateAllDone, 1);
    showMessageCountsInStatusBar();
    if (!summary)
        return;
    const QString content = summaryLine(validated, u" validated\n", true) +
                            summaryLine(notValidatable, u" can't be validated\n", true) +
                            summaryLine(withErrors, u" with errors\n", true) +
                            summaryLine(withWarnings, u" with warnings\n", true) +
                            summaryLine(errors, u" total errors\n", false) +
                            summaryLine(warnings, u" total warnings", false);
    JyxTDInfo info;
    info.verificationText = std::make_unique<StrStoreW>(kSummaryCheck);
    // The box starts out checked, so closing the dialog without touching it keeps the summary for
    // the next time.
    info.flags |= JyxTDInfo::kVerificationChecked;
    // A named string, so that the buffer behind c_str() lives until the dialog has returned.
    const std::u16string c = text16(content);
    JyxTaskDialogMBW(&m_form, c.c_str(), kSummaryTitle, JyxMB::kOk | JyxMB::kIconInformation | JyxMB::kSetForeground,
                     kSummaryInstruction, &info);
    // Unchecking the box switches the summary off; from then on the method returns before the
    // dialog.
    if (!(info.resultBits & JyxTDInfo::kResultVerificationChecked))
        prg->ifc->flags4 &= ~kValidateAllSummary;
}

// The list is empty without an engine configuration or without the name function, and the menus
// then show just their fixed entries.
std::vector<ValidationCommands::Mode> ValidationCommands::engineModes() const
{
    std::vector<Mode> modes;
    const int32_t cfg = currentEngineConfiguration();
    if (cfg < 0 || !pyx.PYXGetString2W)
        return modes;
    const int32_t n = engineInteger(cfg, id::kCfgModeCount);
    const bool lintOn = pyx.PYXGetFlag && pyx.PYXGetFlag(cfg, id::kFlagsJavaScriptLint, id::kJavaScriptLintOn) != 0;
    // Index 0 is left out because both menus add the Full entry themselves.
    for (int32_t i = 1; i < n; ++i) {
        const char16_t *name = pyx.PYXGetString2W(cfg, id::kCfgModeName, i);
        const QString caption = name ? QString::fromUtf16(name) : QString();
        // Skipped modes leave gaps, which is why the engine's index is stored with the caption: if
        // mode 3 is dropped, the tags run 2, 4 and not 2, 3. The position in the returned vector
        // is not a mode number.
        if (caption.isEmpty() || (!lintOn && caption == QString::fromUtf16(kJavaScriptLintMode)))
            continue;
        modes.push_back({i, caption});
    }
    return modes;
}

// Can be called repeatedly: the previous mode items are removed, then new ones are inserted ahead
// of whatever action is first, checked according to the current document's own mode.
void ValidationCommands::buildValidateMenu()
{
    QMenu *menu = validateMenu();
    if (!menu)
        return;
    // The mode items stand above the first separator; the fixed commands stay.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            break;
        // Only items made here carry the property, so on the first build, when the separator is
        // not there yet, the fixed commands are passed over. actions() returns a copy of the list,
        // which makes removal inside the loop possible.
        if (a->property("validationMode").isValid()) {
            menu->removeAction(a);
            // Deletion waits for the event loop, so an item whose click is still being handled
            // stays alive until then.
            a->deleteLater();
        }
    }
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    const int32_t own = doc ? doc->getValidationMode() : -1;
    // Null for an empty menu; insertAction then appends.
    QAction *before = menu->actions().value(0);
    auto *group = new QActionGroup(menu);
    auto add = [&](int32_t tag, const QString &caption, const QString &shortcut, const QString &hint) {
        auto *item = new QAction(caption, menu);
        item->setProperty("validationMode", tag);
        item->setCheckable(true);
        // Link check only is an action more than a state, so it is never shown as the chosen mode.
        item->setChecked(tag == own && tag != kLinkCheckOnlyTag);
        if (!shortcut.isEmpty())
            item->setShortcut(QKeySequence(shortcut));
        // Limits the keys to the moment the menu itself has the focus, so Alt+0 and the like are
        // not taken from the rest of the window.
        item->setShortcutContext(Qt::WidgetShortcut);
        item->setStatusTip(hint);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, menu, [this, item] { validationModeItemClick(item); });
        menu->insertAction(before, item);
    };
    for (const FixedModeRow &row : kFixedModes)
        add(row.tag, QString::fromUtf16(row.caption), QString::fromUtf8(row.shortcut), QString::fromUtf16(row.hint));
    for (const Mode &m : engineModes()) {
        // Mode 1 gets Alt+2 and mode 8 gets Alt+9; for mode 9 the string stays empty and add()
        // sets no shortcut.
        const QString key = m.tag <= kHighestModeWithKey ? u"Alt+"_qs + QString::number(m.tag + 1) : QString();
        add(m.tag, m.caption, key, QString());
    }
    const int32_t cfg = currentEngineConfiguration();
    if (cfg >= 0 && (engineInteger(cfg, id::kCfgModeFeatures) & id::kModeFeatureLinkCheckOnly))
        add(kLinkCheckOnlyTag, u"&Link check only"_qs, u"Alt+L"_qs, QString());
    // Comes after the mode items, since the separator it inserts has to stand between them and the
    // fixed commands.
    if (!m_commandsAdded)
        addValidateMenuCommands();
}

// Meant for a single call from buildValidateMenu(); a second one throws, as it would insert the
// separators again.
void ValidationCommands::addValidateMenuCommands()
{
    if (m_commandsAdded)
        throw JyxException(std::u16string_view(kModeItemsDone));
    m_commandsAdded = true;
    QMenu *menu = validateMenu();
    // The fixed commands are the table's own actions; they go below a
    // separator, after the mode items.
    m_separator = menu->insertSeparator(m_form.commands().action(cmd::ToolsValidate));
    m_form.commands().setHints(kCommandHints);
    // The CSS editor's item only when the editor was found.
    ExternalPrograms &external = m_form.externalPrograms();
    // Has to run before topStylePath() is read below; an empty path leaves the item as it is.
    external.findTopStyle();
    if (QAction *topStyle = m_form.commands().action(cmd::ValidateStyleSheetwithTopStyle1);
        topStyle && !external.topStylePath().isEmpty()) {
        menu->insertSeparator(topStyle);
        topStyle->setVisible(true);
    }
}

// Unlike a plain validation, a click on a mode item passes kStoreMode along with the mode.
void ValidationCommands::validationModeItemClick(QAction *item)
{
    if (!started() || !item)
        return;
    const int32_t tag = item->property("validationMode").toInt();
    ValidateIt(item, nullptr, tag, kCurrent | kStoreMode);
    // Checked after the validation has returned. startLinkCheck is a hook and may be unset, in
    // which case only the validation takes place.
    if (tag == kLinkCheckOnlyTag && startLinkCheck)
        startLinkCheck(9);
}

// Refills the whole menu on each call. The group makes the items exclusive, and a click changes
// the stored default without validating anything.
void ValidationCommands::fillDefaultValidationModeMenu(QMenu *menu)
{
    if (!menu)
        return;
    menu->clear();
    const int32_t d = prg->ifc->getEngineIntegerForText();
    auto *group = new QActionGroup(menu);
    auto add = [&](int32_t tag, const QString &caption, bool checked) {
        QAction *item = menu->addAction(caption);
        item->setProperty("validationMode", tag);
        item->setCheckable(true);
        item->setChecked(checked);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, menu, [this, item] { defaultValidationModeItemClick(item); });
    };
    // Stored values 0 and -1 both show as Full, but choosing the entry stores -1.
    add(-1, QString::fromUtf16(id::kModeFull), d == 0 || d == -1);
    for (const Mode &m : engineModes())
        add(m.tag, m.caption, m.tag == d);
}

void ValidationCommands::defaultValidationModeItemClick(QAction *item)
{
    if (started() && item)
        prg->ifc->setValidationModeName(item->property("validationMode").toInt());
}

// Works from the remembered path and needs no open document. Returns 1 after a notice if no path
// is remembered, otherwise 0, with the run's outcome in m_lastRun.
int ValidationCommands::revalidateLastDocument()
{
    const StrStoreW &last = prg->tools->lastValidateToolFile;
    if (last.isEmpty()) {
        m_form.showMessageBox(QString::fromUtf16(kNoPreviousText), QString::fromUtf16(kNoPreviousTitle), 2,
                              QString::fromUtf16(kNoPreviousInstruction));
        return 1;
    }
    // Must be set before the run: no document is passed, and kPathToValidate tells the run to use
    // this path.
    pathToValidate() = last.toQString();
    m_lastRun = runValidationOfDocument(nullptr, 0, validateopt::kPathToValidate);
    return 0;
}

// A value of 1 collects the current document, 2 collects the open ones; with another value the
// list stays empty and the notice about checkable documents appears.
void ValidationCommands::validateWithBatchWizard(QObject *sender, int which)
{
    wizardDocuments.clear();
    if (which == 1) {
        fileinfoclass *doc = m_form.getCurrentFileInfo();
        if (!empty(doc))
            wizardDocuments.push_back(doc);
    } else if (which == 2) {
        OpenDocumentList &list = prg->vol->openDocuments;
        for (uint32_t i = 0; i < list.logicalLength(); ++i) {
            fileinfoclass *doc = list.items[i];
            // Stricter than the single-document case above, which takes whatever isn't blank
            // without asking isValidatable().
            if (doc && doc->isValidatable() && !empty(doc))
                wizardDocuments.push_back(doc);
        }
    }
    if (!wizardDocuments.empty()) {
        // The results are refreshed below even when no batch hook is set.
        if (startBatchRun)
            startBatchRun(sender, wizardDocuments);
        m_form.refreshResultsForDocument(nullptr, 4, 0);
        return;
    }
    JyxTDInfo info;
    info.addCustomButton(kNoCheckableHelp);
    info.verificationText = std::make_unique<StrStoreW>(kNoCheckableCheck);
    const int32_t answer = JyxTaskDialogMBW(&m_form, kNoCheckableText, kNoCheckableTitle,
                                            JyxMB::kOk | JyxMB::kIconInformation, kNoCheckableInstruction, &info);
    if (answer == 100 && pyx.PYXDisplayHelpW)
        pyx.PYXDisplayHelpW(m_form.mainWindowHandle(), id::kHelpTopic, kWizardHelpTopic, 0);
    // Independent of the button pressed, so help and the options page can both follow from one
    // dialog. The command is queued and not carried out here.
    if (info.resultBits & JyxTDInfo::kResultVerificationChecked)
        prg->vol->queueCommand(QString::fromUtf16(kFileTypesCommand));
}

void ValidationCommands::showStandardNotice(uint32_t bits)
{
    if (bits & 1)
        m_form.showMessageBox(QString::fromUtf16(kNoMessagesText), QString::fromUtf16(kNoMessagesTitle), 2,
                              QString::fromUtf16(kNoMessagesInstruction));
}

// Chooses between three outcomes: the counts of a document that holds a result, the links page's
// own summary, or a cleared message when there is no result. A negative resultHandle means no
// result.
void ValidationCommands::showMessageCountsInStatusBar()
{
    if (!m_form.running())
        return;
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    if (!doc)
        return;
    ResultsWindow &results = m_form.resultsWindow();
    const bool links = results.activePage() == ResultsWindow::kLinks;
    if (doc->resultHandle >= 0 && !links) {
        // Remembered so that, if a later clearing is dropped, exactly this text can be removed and
        // a different message stays.
        m_countsText = messageCountsText(doc->resultHandle, doc->resultMode);
        m_form.setStatusBarText(m_countsText, DocumentsPort::kStatusGreen);
        return;
    }
    if (links) {
        if (results.showLinksSummary)
            results.showLinksSummary(doc);
        // The links page never falls through to the clearing below, even without a summary hook.
        return;
    }
    // Another document's counts never stay beside this one, however fresh.
    if (m_form.setStatusBarText(QString(), DocumentsPort::kStatusClear) == StatusBarMessages::kDropped &&
        !m_countsText.isEmpty() && m_form.statusMessages())
        m_form.statusMessages()->clearIfShowing(m_countsText);
}

// Builds text such as "2 errors, 1 warning, 0 messages, 0 comments." and adds the mode's name when
// the result was made in one of the engine's limited modes.
QString ValidationCommands::messageCountsText(int32_t result, int32_t mode)
{
    QString text = countText(engineInteger(result, id::kResErrors), u"error") + u", "_qs +
                   countText(engineInteger(result, id::kResWarnings), u"warning") + u", "_qs +
                   countText(engineInteger(result, id::kResMessages), u"message") + u", "_qs +
                   countText(engineInteger(result, id::kResComments), u"comment") + u"."_qs;
    // A mode other than Full leaves kinds out on purpose: a count of 0 there
    // says nothing about the document, and the site check in Full may differ.
    const int32_t cfg = mode > 0 ? currentEngineConfiguration() : -1;
    // Modes 0 and below leave cfg at -1, so no name is looked up and the text ends after the
    // counts.
    const char16_t *name = cfg >= 0 && pyx.PYXGetString2W ? pyx.PYXGetString2W(cfg, id::kCfgModeName, mode) : nullptr;
    if (name && *name)
        text += QString::fromUtf16(kModeLeavesKindsOut).arg(QString::fromUtf16(name));
    return text;
}
