/*
 * Runs queued command lines one entry at a time. processCommandQueue() takes an entry off the
 * front and wraps it in an Entry, and runEntry() hands that to the first table row matching its
 * first word, or else opens its words as documents. The handlers reach the user interface through
 * the CommandQueuePort and ask provided() first where they need one of its targets. A handler that
 * returns true ends the pass, and what is still queued waits for the next call.
 */
#include "core/commandqueue.h"

#include "core/batchexitstatus.h"
#include "core/commandlinewords.h"
#include "core/commandqueueport.h"
#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/enginehost.h"
#include "core/engine/engineloader.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/mainwindowport.h"
#include "core/prgclass.h"
#include "core/shellintegration.h"
#include "core/updatecheck.h"
#include "engine_ids.h"
#include "support/linkpaths.h"
#include "support/numbertext.h"

#include <QApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <QWidget>

#include <charconv>
#include <cstdlib>
#include <initializer_list>
#include <mutex>

namespace id = qx::engine::id;
using namespace commandqueue;
using Target = CommandQueuePort::Target;

namespace {

// Not owned, and null until setCommandQueuePort() is called, so handlers have to cope without a
// port.
CommandQueuePort *g_port = nullptr;
// When set, replaces the random pick between the two browser tips.
int (*g_tipChoice)() = nullptr;
// The percentage at which the Links tab icon was last refreshed.
int g_lastLinkPercent = 0;

// One entry being run: its command word, a reader over the rest of the
// entry and the window that was in front when the pass began.
struct Entry {
    // The reader is only a view into text, so text must stay alive and unchanged as long as the
    // entry. Taking the command here leaves the reader at the first argument.
    Entry(volatileclass &v, CommandQueuePort *p, StrStoreW &text, QWidget *front)
        : vol(v), port(p), words(text.view()), foreground(front)
    {
        command = words.next();
    }

    volatileclass &vol;
    CommandQueuePort *port;
    CommandLineWords words;
    QString command;
    // Becomes null by itself if a command destroys the window, which giveForegroundBack() relies
    // on.
    QPointer<QWidget> foreground;

    // The next word of the arguments (quotes dropped).
    QString nextArgument() { return words.next(); }
};

void logLine(const QString &line)
{
    if (prg)
        prg->global.appendDebugLogLine(StrStoreW(line));
}

// True when the port provides every target; otherwise logs that the command
// is not available in this build.
bool provided(const Entry &e, std::initializer_list<Target> targets)
{
    // Stops at the first missing target, so one call logs at most one line; a null port counts as
    // providing nothing.
    for (const Target t : targets) {
        if (!e.port || !e.port->provides(t)) {
            logLine(e.command + QString::fromUtf16(kNotAvailable));
            return false;
        }
    }
    return true;
}

void setStatus(const Entry &e, const QString &text, Qt::GlobalColor colour)
{
    if (MainWindowPort *main = e.vol.mainWindowPort())
        main->setStatusText(text, QColor(colour));
}

// Commands that raise one of the program's windows call this last, so that the window the user was
// in ends up on top again.
void giveForegroundBack(const Entry &e)
{
    if (!e.foreground)
        return;
    e.foreground->raise();
    e.foreground->activateWindow();
}

// ---- the commands; each returns true when it ends the pass ----

bool linkCheckMessage(Entry &e)
{
    // The argument is either the finished word or a percentage.
    const QString n = e.nextArgument();
    QString status = QString::fromUtf16(kLinkCheckStatus);
    const bool links = provided(e, {Target::LinksView});
    if (n == QStringView(kLinkCheckFinished)) {
        // The next check counts from 0 again; without the reset its first refreshes would be
        // measured against the old run's last percentage.
        g_lastLinkPercent = 0;
        if (links) {
            e.port->refreshLinksTabIcon();
            e.port->refreshLinksList();
            e.port->updateLinkCheckButtons();
        }
        status += QString::fromUtf16(kLinkCheckCompleted);
    } else {
        const int percent = parseInteger(StrStoreW(n).getString());
        // The icon is refreshed only after a move of more than kLinkIconStep since the last
        // refresh, in either direction, while the status text below follows every message.
        if (std::abs(percent - g_lastLinkPercent) > kLinkIconStep) {
            if (links)
                e.port->refreshLinksTabIcon();
            g_lastLinkPercent = percent;
        }
        status += n + QLatin1Char('%');
    }
    setStatus(e, status, Qt::darkGreen);
    // A running batch wizard shows the same text in its own status line.
    if (e.port && e.port->batchWizardExists() && e.port->batchWizardRunning())
        e.port->setBatchStatusText(status);
    return false;
}

bool validatorOptions(Entry &e)
{
    if (!provided(e, {Target::MainWindow}))
        return false;
    e.port->bringToFront();
    openValidatorOptions(mainFormWindowHandle(), 1);
    giveForegroundBack(e);
    return false;
}

bool configurationEditor(Entry &e)
{
    if (!provided(e, {Target::MainWindow, Target::ConfigurationEditor}))
        return false;
    e.port->bringToFront();
    e.port->openConfigurationEditor();
    giveForegroundBack(e);
    return false;
}

bool batchOptions(Entry &e)
{
    if (!provided(e, {Target::BatchWizard}))
        return false;
    e.port->showBatchWizard(0);
    e.port->raiseBatchWizard();
    e.port->showBatchOptions();
    giveForegroundBack(e);
    return false;
}

bool editorOptions(Entry &e)
{
    if (!provided(e, {Target::MainWindow, Target::EditorOptions}))
        return false;
    e.port->bringToFront();
    e.port->showEditorOptions(0);
    giveForegroundBack(e);
    return false;
}

bool registerAssociations(Entry &e)
{
    registerFileAssociations(e.port ? e.port->messageBoxOwner() : nullptr, true, false);
    return false;
}

bool bringToFront(Entry &e)
{
    if (provided(e, {Target::MainWindow}))
        e.port->bringToFront();
    return false;
}

bool removeAssociations(Entry &)
{
    removeFileAssociations(nullptr, false);
    restoreIEViewSourceEditor(nullptr, true);
    return false;
}

// "-b", "-b0" ... "-b9", with an optional fourth character "x" (load, do not
// start) and the list file as the next word.
bool batchRun(Entry &e)
{
    if (!provided(e, {Target::BatchWizard}))
        return false;
    // Set for the whole program and not cleared when this command ends.
    e.vol.runFlags |= volatileclass::kQuietRun;
    QString listFile = e.nextArgument();
    // Words after the list file ("-Quit" from a script) come after the run.
    QString rest = QString::fromStdU16String(std::u16string(e.words.rest()));
    // "-b -Quit" names no list: its quit still ends the program.
    if (listFile.startsWith(u"-Quit"_qs, Qt::CaseInsensitive)) {
        // For "-b -Quit" the list word is "-Quit" and rest is empty, so rest becomes "-Quit" and
        // the list name is emptied. Any words after it are kept behind it.
        rest = rest.isEmpty() ? listFile : listFile + u' ' + rest;
        listFile.clear();
    }
    // Queued before the checks below, so the quit still comes when the list is missing or cannot
    // be opened. Putting it at the front keeps it ahead of entries that were already waiting.
    if (!rest.isEmpty())
        e.vol.queueCommand(rest, volatileclass::kQueueAtFront);
    // Has to be read before showBatchWizard(), which may create the wizard.
    const bool existed = e.port->batchWizardExists();
    e.port->showBatchWizard(listFile.isEmpty() ? 0 : 1);
    // A wizard that was just made during a minimised start stays in the background.
    if (existed || !(e.vol.runFlags & volatileclass::kStartMinimised))
        e.port->raiseBatchWizard();
    if (!e.port->batchWizardExists())
        return false;

    // "-b" alone means tool 1. "-b7x" selects tool 7 and only loads the list, and "-b0" keeps the
    // tool already chosen. The "x" counts only as the fourth character: "-bx" selects tool 1 and
    // starts.
    int tool = 1;
    bool setTool = true;
    bool start = true;
    if (e.command.size() > 2) {
        const QChar third = e.command.at(2).toUpper();
        if (third == u'0')
            setTool = false;
        else if (third >= u'1' && third <= u'9')
            tool = third.unicode() - u'0';
        if (!third.isSpace() && e.command.size() > 3 && e.command.at(3).toUpper() == u'X')
            start = false;
    }
    if (setTool && prg && prg->batch)
        prg->batch->toolType = tool;
    // Comes after toolType is set, so that the line shows the new tool.
    e.port->refreshBatchToolLine();

    qx::core::BatchExitStatus &status = qx::core::BatchExitStatus::instance();
    if (listFile.isEmpty()) {
        status.cannotRun(u"no target list follows \""_qs + e.command + u'"');
        return false;
    }
    // Anything but 0 is a failure. The general reason is added only when no reason has been noted
    // yet, so a more exact one is not followed by a vaguer one.
    if (e.port->openBatchTargetList(listFile) != 0) {
        if (!status.hasCannotRun())
            status.cannotRun(u"cannot open the target list \""_qs + listFile + u'"');
        return false;
    }
    if (!start)
        return false;
    e.port->startBatchProcessing();
    // Ending the pass keeps a "-Quit" queued above from running now. Later passes return at once
    // while the wizard is running, so the quit is reached only after the run.
    return true;
}

bool quit(Entry &e)
{
    // Only sets the request bits; entries behind this one stay in the queue.
    e.vol.runFlags |= volatileclass::kQuietRun | volatileclass::kQuitRequested;
    return true;
}

// The port receives the address of tipFlags together with the bit, so it can change the stored
// setting in place.
bool showTipIf(Entry &e, const char16_t *text, uint32_t bit, uint32_t options = 0)
{
    if (provided(e, {Target::Tips}) && prg && prg->ifc)
        e.port->showTip(QString::fromUtf16(text), &prg->ifc->tipFlags, bit, options);
    return false;
}

bool tipResultsMessageTab(Entry &e) { return showTipIf(e, kTipResultsMessageTabText, kTipResultsMessageTab); }
bool tipFullScreen(Entry &e) { return showTipIf(e, kTipFullScreenText, kTipFullScreen); }

bool tipBrowser(Entry &e)
{
    const bool modesEnabled = prg && prg->ifc && (prg->ifc->tipFlags & kTipBrowserModes);
    // bounded(2) gives 0 or 1. The modes tip needs both its flag and a 0; in the other cases the
    // docking tip is shown.
    const int choice = g_tipChoice ? g_tipChoice() : int(QRandomGenerator::global()->bounded(2));
    // Read once, a notice about the browser does not come back with every
    // start that shows the panel.
    constexpr uint32_t once = CommandQueuePort::kTipReadOnClose;
    if (modesEnabled && choice == 0)
        return showTipIf(e, kTipBrowserModesText, kTipBrowserModes, once);
    return showTipIf(e, kTipBrowserDockingText, kTipBrowserDocking, once);
}

bool tipPhpSyntaxCheck(Entry &e)
{
    // Tests the bit before asking the port, so a tip that is switched off does not log a missing
    // target either.
    if (prg && prg->ifc && (prg->ifc->tipFlags & kTipPhpSyntaxCheck))
        return showTipIf(e, kTipPhpSyntaxCheckText, kTipPhpSyntaxCheck);
    return false;
}

// Does nothing but end the pass; its own entry is already off the queue, so the next pass starts
// with the one behind it.
bool pause(Entry &) { return true; }

bool startupTips(Entry &e)
{
    if (provided(e, {Target::StartupTips}))
        e.port->showStartupTips();
    return false;
}

bool askForUpdateCheck(Entry &e)
{
    JyxTDInfo info;
    info.setFooterInformation(kUpdateQuestionFooter, 0);
    const int32_t answer =
        JyxTaskDialogMBW(e.port ? e.port->messageBoxOwner() : nullptr, kUpdateQuestionContent, kUpdateQuestionTitle,
                         JyxMB::kYesNo | JyxMB::kIconQuestion | JyxMB::kSetForeground, kUpdateQuestionInstruction, &info);
    // An answer other than Yes is noted in the engine, provided that entry point is loaded.
    if (answer == JyxID::kYes)
        checkForUpdates(nullptr, kUpdateCheckAsked);
    else if (pyx.PYXSetInteger3)
        pyx.PYXSetInteger3(id::kUpdateCheckNote, id::kUpdateCheckAnswered);
    // Cleared whatever the answer was, so the suggestion counts as dealt with.
    e.vol.runFlags &= ~volatileclass::kSuggestUpdateCheck;
    return false;
}

bool updateCheck(Entry &, uint32_t callerFlags)
{
    checkForUpdates(nullptr, callerFlags);
    return false;
}
bool updateCheck2(Entry &e) { return updateCheck(e, kUpdateCheck2); }
bool updateCheck3(Entry &e) { return updateCheck(e, kUpdateCheck3); }

bool fileTimeChange(Entry &e)
{
    if (provided(e, {Target::FileTimeCheck}))
        e.port->checkFileChangedOnDisk(CommandQueuePort::kFileTimeCheckFromQueue);
    return false;
}

bool editorOptionsFileTypes(Entry &e)
{
    if (provided(e, {Target::EditorOptions}))
        e.port->showEditorOptions(CommandQueuePort::kEditorOptionsFileTypes);
    return false;
}

bool maximizeBrowser(Entry &e)
{
    if (provided(e, {Target::WebBrowserPanel}))
        e.port->maximizeWebBrowserPanel();
    return false;
}

bool importVeoFile(Entry &e)
{
    e.vol.runFlags |= volatileclass::kQuietRun;
    const QString path = e.nextArgument();
    if (path.isEmpty())
        return false;
    setStatus(e, QString::fromUtf16(kImportingVeoFile) + QLatin1Char('"') + path + QStringLiteral("\"."),
              Qt::darkBlue);
    // A negative handle means no configuration, and the import is then skipped.
    const int32_t config = currentEngineConfiguration();
    if (config >= 0 && pyx.PYXSetStringW)
        pyx.PYXSetStringW(config, id::kCfgImportOptions, StrStoreW(path).getString());
    return false;
}

bool openDocuments(Entry &e)
{
    if (!provided(e, {Target::MainWindow, Target::DocumentTabs}))
        return false;
    // An entry starting with an empty pair of quotes has an empty command and does not raise the
    // window, though later words are still opened.
    if (!e.command.isEmpty())
        e.port->bringToFront();
    // The command word is itself the first document. The end is tested after the word is handled,
    // so a one-word entry is opened, and an empty "" in the middle is skipped without ending the
    // loop.
    for (QString word = e.command;; word = e.nextArgument()) {
        if (!word.isEmpty()) {
            StrStoreW name(word);
            // A file URL carries its path percent-encoded.
            if (stripFileURLPrefix(name))
                name.setQString(QUrl::fromPercentEncoding(name.toQString().toUtf8()));
            // Runs after the decoding, so the path is expanded from the real name: "a%20b.html"
            // from a file URL is "a b.html" by now, while a plain name keeps its "%20".
            expandToFullPath(name);
            e.port->openDocument(name.toQString(), CommandQueuePort::kOpenFromQueue);
        }
        if (e.words.atEnd())
            break;
    }
    return false;
}

// ---- the table, in the order the rows are tried ----

enum class Match { Exact, ExactCaseSensitive, Prefix };

struct CommandRow {
    const char16_t *name;
    Match match;
    bool (*run)(Entry &);
};

// The first match wins, and a Prefix row takes every longer word too. An exact command that begins
// with "-b" in either case must therefore stand above the "-b" row, or it would start a batch run.
constexpr CommandRow kCommands[] = {
    {kLinkCheckMessage, Match::Exact, linkCheckMessage},
    {u"-1", Match::Exact, validatorOptions},
    {u"-2", Match::Exact, configurationEditor},
    {u"-3", Match::Exact, batchOptions},
    {u"-4", Match::Exact, editorOptions},
    {u"-6", Match::Exact, registerAssociations},
    {kBringToFront, Match::Exact, bringToFront},
    {u"-x", Match::Exact, removeAssociations},
    {u"-b", Match::Prefix, batchRun},
    {volatileclass::kQuitCommand, Match::Prefix, quit},
    {u"-IFACETIPFLAGRESULTSMESSAGETAB", Match::ExactCaseSensitive, tipResultsMessageTab},
    {u"-IFACETIPFLAGFULLSCREEN", Match::Exact, tipFullScreen},
    {u"-IFACETIPFLAGINTEGRATEDBROWSER", Match::Exact, tipBrowser},
    {u"-IFACETIPFLAGPHPSYNTAXCHECK", Match::Exact, tipPhpSyntaxCheck},
    {kPause, Match::Exact, pause},
    {kShowStartupTips, Match::Exact, startupTips},
    {kCheckForUpdates, Match::Exact, askForUpdateCheck},
    {u"-CheckForUpdates2", Match::Exact, updateCheck2},
    {u"-CheckForUpdates3", Match::Exact, updateCheck3},
    {kCheckForFileTimeChange, Match::Exact, fileTimeChange},
    {u"-EditorOptionsOpenFileTypesPage", Match::Exact, editorOptionsFileTypes},
    {u"-MaximizeWebBrowserPanelSPX", Match::Exact, maximizeBrowser},
    {u"-veofile", Match::Prefix, importVeoFile},
};

bool matches(const CommandRow &row, const QString &command)
{
    const QStringView name(row.name);
    switch (row.match) {
    case Match::Exact:
        return command.compare(name, Qt::CaseInsensitive) == 0;
    case Match::ExactCaseSensitive:
        return command == name;
    case Match::Prefix:
        return command.startsWith(name, Qt::CaseInsensitive);
    }
    return false;
}

// Runs one entry; true when it ends the pass.
bool runEntry(Entry &e)
{
    for (const CommandRow &row : kCommands) {
        if (matches(row, e.command))
            return row.run(e);
    }
    // A word no row knows is taken for a file name, even when it starts with a dash.
    return openDocuments(e);
}

// Moves the first queued entry into `entry`; false when the queue is empty.
bool takeFirst(StringArrayStoreW &queue, StrStoreW &entry)
{
    StringArrayStoreObject *first = queue.item(0);
    if (!first)
        return false;
    // The entry is emptied before the swap, so the object being removed holds no text. Taking it
    // out before it runs matters, as a command may put new entries at the front.
    entry.clear();
    entry.swap(*first);
    queue.removePointerAt(0);
    return true;
}

} // namespace

CommandQueuePort *commandQueuePort() { return g_port; }
void setCommandQueuePort(CommandQueuePort *port) { g_port = port; }
void setTipChoiceForTests(int (*choice)()) { g_tipChoice = choice; }

void processCommandQueue()
{
    if (!prg || !prg->vol || prg->vol->commandQueue.count() == 0)
        return;
    volatileclass &vol = *prg->vol;
    CommandQueuePort *port = g_port;
    // Entries wait while a batch is running; nothing is taken off the queue.
    if (port && port->batchWizardExists() && port->batchWizardRunning())
        return;
    // A caller that finds the lock taken returns instead of waiting, and the entries stay for
    // whoever is working through them or for a later call.
    std::unique_lock lock(*prg->commandQueueLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;

    // Read once for the pass, before a command can bring another window to the front.
    const QPointer<QWidget> foreground = QApplication::activeWindow();
    StrStoreW text;
    while (takeFirst(vol.commandQueue, text)) {
        if (text.isEmpty())
            continue;
        // Asked again for each entry, since an earlier command of the pass can change the answer.
        // Held entries move to the holder in order, and one already there with exactly the same
        // text is not added twice.
        if (vol.batchWizardHoldsQueue()) {
            vol.queueHolder()->heldCommands().addStringEx2(
                &text, nullptr,
                StringArrayStoreW::kAtEnd | StringArrayStoreW::kNoMaximum | StringArrayStoreW::kSkipIfPresent
                    | StringArrayStoreW::kCaseSensitive);
            continue;
        }
        // Lives for one round only, so its view into text is gone before takeFirst() refills text.
        Entry e(vol, port, text, foreground);
        if (runEntry(e))
            break;
    }
}

void queueDocumentsToOpen(const QStringList &names)
{
    if (!prg || !prg->vol)
        return;
    QStringList quoted;
    for (const QString &name : names) {
        // A quote inside the name would end the quoted word early, so such names are left out.
        if (name.isEmpty() || name.contains(QLatin1Char('"')))
            continue;
        // Quotes are dropped before the table is searched, so they would not protect a file called
        // "-b.html" from being read as a batch run; as "./-b.html" it matches no row.
        const QString safe = name.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + name : name;
        quoted << QLatin1Char('"') + safe + QLatin1Char('"');
    }
    // The names go into one entry, for example "a b.html" "c.html", each in its quotes, and
    // openDocuments() opens them in turn.
    if (!quoted.isEmpty())
        prg->vol->queueCommand(quoted.join(QLatin1Char(' ')));
}
