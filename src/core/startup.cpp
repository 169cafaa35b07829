/*
 * Reads the switches off the command line, runs the checks that decide whether this instance may
 * start, and joins arguments into one command line. State passes through prg:
 * readCommandLineSwitches() leaves the remaining text and the run flags in prg->vol, and
 * readEarlyInterfaceFlags() fills the flag words in prg->ifc. Both must have run before
 * runStartupChecks(), which reads them before it loads the settings. The checks run in a fixed
 * order and the first result other than kStartupGoOn ends the sequence. Each service has a
 * built-in fallback, used when its function is empty.
 */
#include "core/startup.h"

#include "core/autoupdateclass.h"
#include "core/shellintegration.h"

#include "core/editorsettings.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/prgclass.h"
#include "core/productinfo.h"
#include "core/windows/splashwindow.h"
#include "core/windows/tpyxeditormessagewindow.h"
#include "core/windows/windowplacement.h"
#include "platform/batchallocator.h"
#include "support/charclass.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QWidget>

using namespace qx::core::startup;

namespace {

constexpr const char16_t *kInterfaceKey = u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\Interface";
constexpr const char16_t *kTopKey = u"\\Software\\Brembly\\PYX Quillox v4";

// Switches that stand alone as words anywhere on the command line.
enum class Switch { Quiet, Minimise, DebugLog };
// A switch and its effect; readCommandLineSwitches() removes the word from the line when it finds
// it.
struct WordSwitch {
    const char16_t *word;
    Switch effect;
};
constexpr WordSwitch kWordSwitches[] = {
    {u"-quietstart", Switch::Quiet},
    {u"-minimize", Switch::Minimise},
    {u"-debuglog", Switch::DebugLog},
};

// Words that make a batch run quiet; they stay on the command line.
constexpr const char16_t *kBatchWords[] = {u"-b",  u"-b0", u"-b1", u"-b2", u"-b3", u"-b4",
                                           u"-b5", u"-b6", u"-b7", u"-b8", u"-b9"};

// The null entry ends the list: takeCommandLineOption() is given no length.
constexpr const char16_t *kLeadingOptions[] = {u"inifile", u"msgwindow", nullptr};

bool isWordBoundary(QChar c) { return c.isSpace() || c == u'"'; }

// Index of word in text as a whole word (white space or '"' around it), any
// case; -1 when absent.
qsizetype findWord(const QString &text, QStringView word)
{
    // A hit inside a longer word is passed over and the search goes on one character later.
    // Looking for "-b" in "-b1 -b", the hit at 0 fails because "1" follows it, and the hit at 4 is
    // returned.
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(word, from, Qt::CaseInsensitive);
        if (at < 0)
            return -1;
        const qsizetype end = at + word.size();
        const bool startOk = at == 0 || isWordBoundary(text.at(at - 1));
        const bool endOk = end == text.size() || isWordBoundary(text.at(end));
        if (startOk && endOk)
            return at;
        from = at + 1;
    }
}

// Removes the first whole-word occurrence of word; true when there was one.
bool removeWord(QString &text, QStringView word)
{
    const qsizetype at = findWord(text, word);
    if (at < 0)
        return false;
    // With "-minimize a.html" the word ends at 9 and the blank moves the end to 10, which leaves
    // "a.html".
    qsizetype end = at + word.size();
    // One separating blank goes with the word so the rest stays readable.
    if (end < text.size() && text.at(end).isSpace())
        ++end;
    text.remove(at, end - at);
    return true;
}

// Quiet and minimise are only noted for the caller, which sets the run flags once the whole line
// is read. The debug log is switched on at once, so that later start-up steps are already logged.
void applySwitch(Switch effect, bool &quiet, bool &minimise)
{
    switch (effect) {
    case Switch::Quiet:
        quiet = true;
        break;
    case Switch::Minimise:
        minimise = true;
        break;
    case Switch::DebugLog:
        prg->global.debugFlags |= GlobalConfigClass::kDebugLogOn;
        prg->global.appendDebugLogLine(GlobalConfigClass::kDebugLogEnabledLine);
        break;
    }
}

void readLeadingOptions(StrStoreW &line, volatileclass &vol)
{
    StrStoreW name;
    StrStoreW value;
    // Options are taken off the line until none of the listed ones is found. When one is given
    // twice, the later value replaces the earlier one.
    while (line.takeCommandLineOption(name, value, kLeadingOptions, StrStoreW::kOptionSkipWhiteSpace) == 1) {
        if (name.equalsNoCase(u"inifile")) {
            vol.optionsFileName.setString(value.getString());
            continue;
        }
        // The default caption counts as no override, as an empty value does; commandWindowCaption
        // is then null, so code that reads it must allow for that.
        if (!value.isEmpty() && value.toQStringView() != QStringView(kDefaultCommandWindowCaption))
            vol.commandWindowCaption = std::make_unique<StrStoreW>(value.getString());
        else
            vol.commandWindowCaption.reset();
    }
}

bool hasBatchWord(const QString &text)
{
    for (const char16_t *word : kBatchWords) {
        if (findWord(text, QStringView(word)) >= 0)
            return true;
    }
    return false;
}

// kStartupHandedToFirstInstance, or kStartupHandOverNotAcknowledged when the
// first instance did not take the command line.
int32_t handOver(const StartupServices &services, const QString &channel, const QString &commandLine)
{
    // An empty std::function tests false, which selects the built-in function of the same name.
    // The other checks choose between service and fallback in the same way.
    const int done = services.handToFirstInstance ? services.handToFirstInstance(channel, commandLine)
                                                  : handToFirstInstance(channel, commandLine);
    return done == kHandOverDone ? kStartupHandedToFirstInstance : kStartupHandOverNotAcknowledged;
}

// True when the user still wants another instance: only Yes says so;
// Escape and the window's close mean No.
bool askRunAnotherInstance()
{
    JyxTDInfo info;
    info.setFooterInformation(kAnotherInstanceFooter, 0);
    const int32_t answer = JyxTaskDialogMBW(nullptr, kAnotherInstanceContent, kAnotherInstanceTitle,
                                            JyxMB::kYesNo | JyxMB::kIconQuestion | JyxMB::kSetForeground,
                                            kAnotherInstanceInstruction, &info);
    return answer == JyxID::kYes;
}

// Step 1; kStartupGoOn when this instance goes on.
int32_t checkFirstInstance(const StartupServices &services)
{
    // An empty channel means that no first instance runs. Otherwise a command line goes to that
    // instance without a question, and only a start without one can lead to a second instance.
    const QString channel = services.findFirstInstance ? services.findFirstInstance() : findFirstInstance();
    if (channel.isEmpty())
        return kStartupGoOn;
    const QString commandLine = prg->vol->commandLine.toQString();
    if (!commandLine.isEmpty())
        return handOver(services, channel, commandLine);
    // flags2 comes from readEarlyInterfaceFlags() here, as the settings are not loaded yet. With
    // the flag off, or any answer but Yes, the empty command line is handed over and this instance
    // ends.
    if ((prg->ifc->flags2 & interfaceclass::kFlags2AskSecondInstance) && askRunAnotherInstance()) {
        showSplash();
        return kStartupGoOn;
    }
    return handOver(services, channel, QString());
}

// Searches the windows of this process only. The options dialog must match by object name and
// caption, the configuration editor by caption alone.
QWidget *findEngineDialogAmongOwnWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const QString title = w->windowTitle();
        if (w->objectName() == QStringView(kEngineOptionsClass) && title == QStringView(kEngineOptionsCaption))
            return w;
        if (title == QStringView(kConfigurationEditorCaption))
            return w;
    }
    return nullptr;
}

// Step 2; kStartupGoOn when no engine dialog is open.
int32_t checkEngineDialogs(const StartupServices &services)
{
    QWidget *dialog = services.findOpenEngineDialog ? services.findOpenEngineDialog()
                                                    : findEngineDialogAmongOwnWindows();
    if (!dialog)
        return kStartupGoOn;
    // The message comes first and the dialog is raised after it, so the user ends up in the window
    // that has to be closed.
    JyxTaskDialogMBW(nullptr, kCloseWindowContent, kCloseWindowTitle,
                     JyxMB::kOk | JyxMB::kIconInformation | JyxMB::kSetForeground, kCloseWindowInstruction, nullptr);
    dialog->raise();
    dialog->activateWindow();
    return kStartupEngineDialogOpen;
}

// Step 5: a downloaded update is installed when newer, else deleted.
// kStartupGoOn unless its installer was started.
int32_t checkPendingUpdate(const StartupServices &services)
{
    JyxRegistryExW &reg = *prg->global.registry;
    // The mirror is off while the update values are read and deleted. Every path must reach
    // closeKeyAndSetMirror(true) at the end, or later registry work would run with the mirror
    // still off; hence no early return in between.
    reg.setMirror(false);
    int32_t result = kStartupGoOn;
    if (reg.openKey(QStringView(kTopKey), true) && reg.valueExists(QStringView(kUpdateFileValue))) {
        setSplashStatus(kCheckingUpdateStatus);
        StrStoreW file;
        int32_t version = 0;
        reg.readString(QStringView(kUpdateFileValue), file, 0);
        reg.readInteger(QStringView(kUpdateVersionValue), version, 0);
        const QString path = file.toQString();
        // Only a file in the private update folder is ever run or deleted:
        // the value is a path the program wrote there itself.
        const bool ours = isInUpdateFolder(path);
        // If kVersionNumber were 100, a stored 101 would be installed, 100 would clear the
        // first-run flag and drop the entry, and 99 would just drop it. A newer version whose file
        // is gone or lies outside the update folder is dropped too.
        if (version > productinfo::kVersionNumber && ours && QFile::exists(path)) {
            const bool started = services.installDownloadedUpdate ? services.installDownloadedUpdate(path, version)
                                                                  : installPendingUpdateAtStartup(path, version);
            // When the installer does not start, this function leaves the file and both values in
            // place and start-up goes on.
            if (started)
                result = kStartupUpdateInstallerStarted;
        } else {
            if (version == productinfo::kVersionNumber)
                prg->ifc->flags5 &= ~interfaceclass::kFlags5ClearedOnFirstRun;
            if (ours) {
                // The ".sig" file beside the download goes with it. A path outside the update
                // folder is left alone, and only its registry values are deleted below.
                QFile::remove(path);
                QFile::remove(path + u".sig"_qs);
            }
            reg.deleteValue(QStringView(kUpdateFileValue));
            reg.deleteValue(QStringView(kUpdateVersionValue));
        }
    }
    reg.closeKeyAndSetMirror(true);
    return result;
}

} // namespace

namespace {

// A double quote or a line break ends a word even inside quotes.
bool fitsInAWord(const QString &argument)
{
    // The blank is let through because joinCommandLine() can put quotes around it. A tab or a line
    // break is not, and sends the argument to asEncodedUrl().
    return std::none_of(argument.begin(), argument.end(), [](QChar c) {
        return c == u'"' || (c != u' ' && qx::support::isCWhiteSpace(c.unicode()));
    });
}

// The argument as one word: a URL percent-encoded, a local name as the
// "file:" URL of its absolute path. Switches stay as they are.
QString asEncodedUrl(const QString &argument)
{
    if (argument.startsWith(u'-'))
        return argument;
    // An argument that already is a URL keeps its scheme. Passed to fromLocalFile(), it would be
    // taken for a file name in the current folder.
    for (const char16_t *scheme : {u"http:", u"https:", u"file:"}) {
        if (argument.startsWith(QStringView(scheme), Qt::CaseInsensitive))
            return QUrl(argument).toString(QUrl::FullyEncoded);
    }
    // The path is made absolute so that it still names the same file when the reader of the line
    // has another current folder.
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(argument)).toString(QUrl::FullyEncoded);
}

} // namespace

QString joinCommandLine(const QStringList &arguments)
{
    QStringList parts;
    for (const QString &given : arguments) {
        const QString a = fitsInAWord(given) ? given : asEncodedUrl(given);
        // An empty argument becomes a pair of quotes, as it would vanish from the joined line
        // otherwise. The arguments -b and "my page.html" give: -b "my page.html".
        const bool quote = a.isEmpty() || a.contains(u'"') ||
                           std::any_of(a.begin(), a.end(), [](QChar c) { return c.isSpace(); });
        parts.append(quote ? u'"' + a + u'"' : a);
    }
    return parts.join(u' ');
}

// Works on the argument list alone and touches no prg state. The words are passed on as UTF-8
// strings.
bool asksForUnattendedBatchRun(const QStringList &arguments)
{
    std::vector<std::string> words;
    words.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments)
        words.push_back(argument.toStdString());
    return qx::platform::asksForUnattendedBatchRun(words);
}

// Does nothing for an empty line. The order matters: the stand-alone words are removed first, then
// the leading options are read from what is left, and the batch words are looked for last.
void readCommandLineSwitches()
{
    volatileclass &vol = *prg->vol;
    if (vol.commandLine.isEmpty())
        return;
    bool quiet = false;
    bool minimise = false;
    QString text = vol.commandLine.toQString();
    if (text.contains(u'-')) {
        // Each word is removed once, so a second copy of the same switch stays in the text.
        for (const WordSwitch &s : kWordSwitches) {
            if (removeWord(text, QStringView(s.word)))
                applySwitch(s.effect, quiet, minimise);
        }
    }
    StrStoreW line(text);
    readLeadingOptions(line, vol);
    text = line.toQString();
    // The plain search for "-b" spares most lines the whole-word searches. A batch word sets the
    // quiet state but is not removed, as the batch run still has to find it.
    if (!quiet && text.contains(u"-b", Qt::CaseInsensitive) && hasBatchWord(text))
        quiet = true;
    if (quiet)
        vol.runFlags |= volatileclass::kQuietRun;
    if (minimise)
        vol.runFlags |= volatileclass::kStartMinimised;
    vol.commandLine.setQString(text.trimmed());
    // Pending is worked out after trimming, so a line that held nothing but switches counts as
    // empty and runStartupChecks() runs no command-line operation.
    vol.commandLinePending = !vol.commandLine.isEmpty();
}

// Must run before runStartupChecks(), whose first step reads flags2 to decide whether to ask about
// another instance. A value missing from the registry leaves the flag word as it was.
void readEarlyInterfaceFlags()
{
    JyxRegistryExW &reg = *prg->global.registry;
    reg.setMirror(true);
    if (reg.openKey(QStringView(kInterfaceKey), true)) {
        if (reg.valueExists(u"Flags2V45"))
            reg.readUnsignedInteger(u"Flags2V45", prg->ifc->flags2, 0);
        if (reg.valueExists(u"Flags5"))
            reg.readUnsignedInteger(u"Flags5", prg->ifc->flags5, 0);
    }
    reg.closeKey();
}

int runCommandLineOperations(QWidget *, const StrStoreW &commandLine, const StartupServices &services)
{
    const QStringView text = commandLine.toQStringView();
    // Only the first two characters are compared, so "-x" and "-Xyz" both match, while "-X"
    // further along the line does not. The size test keeps at(1) inside the text.
    if (text.size() >= 2 && text.at(0) == u'-' && text.at(1).toUpper() == u'X') {
        if (services.removeFileAssociations)
            services.removeFileAssociations();
        else
            removeFileAssociations(nullptr, false);
        return 0;
    }
    prg->vol->queueCommand(commandLine.toQString(), volatileclass::kQueueAtFront);
    return 1;
}

int32_t runStartupChecks(bool &stop, const StartupServices &services)
{
    // Set at once so that each early return below leaves it true; it is cleared only when all
    // checks have passed.
    stop = true;
    volatileclass &vol = *prg->vol;
    // The first-instance check comes before the slower steps, so an instance that hands its
    // command line over loads no settings.
    if (const int32_t r = checkFirstInstance(services); r != kStartupGoOn)
        return r;
    if (const int32_t r = checkEngineDialogs(services); r != kStartupGoOn)
        return r;
    // A result other than 1 ends start-up before the settings are loaded. With 1 the line now
    // waits in the command queue.
    if (vol.commandLinePending && runCommandLineOperations(nullptr, vol.commandLine, services) != 1)
        return kStartupCommandLineOperation;

    setSplashStatus(kReadingRegistryStatus);
    const bool loaded = services.loadSettings ? services.loadSettings() : loadEditorSettings();
    if (!loaded)
        return kStartupSettingsFailed;
    // Comes after the settings, because it may clear a bit in flags5 that loading them could set
    // again.
    if (const int32_t r = checkPendingUpdate(services); r != kStartupGoOn)
        return r;

    // Counts only the starts that passed every check; an instance that handed over or failed does
    // not get here.
    ++vol.programRuns;
    // The editor never starts in full-screen view.
    prg->ifc->flags1 &= ~interfaceclass::kFlags1FullScreen;
    if (SplashForm)
        SplashForm->repaint();
    stop = false;
    return kStartupGoOn;
}

// A step without a function is skipped. The command window is created before the others, and
// dropped files are accepted last, once the window is set up.
void finishStartup(const FinishStartupSteps &steps)
{
    if (steps.createCommandWindow)
        steps.createCommandWindow();
    if (steps.fillEncodingDescriptions)
        steps.fillEncodingDescriptions();
    if (isAboveStandardDPI() && steps.setApplicationIcon)
        steps.setApplicationIcon();
    if (steps.refreshCaptionAndResultsImages)
        steps.refreshCaptionAndResultsImages();
    if (steps.acceptDroppedFiles)
        steps.acceptDroppedFiles();
}
