/*
 * Carries out the logging commands: switching the engine's log on or off, opening the log file in
 * a tab and deleting it. The engine holds both the logging flag and the log's path, and each
 * command asks for them afresh, so this class stores neither. Viewing and deleting both go through
 * logPath and checkLogFileExists before they touch the file. Deleting also has to close a tab that
 * shows the log before the file is removed.
 */
#include "mainwindow/options/loggingcommands.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "core/shellintegration.h"
#include "core/windows/jyxtaskdialog.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewsettings.h"

#include <QAction>
#include <QFile>
#include <QMenu>

namespace id = qx::engine::id;

namespace {

constexpr CommandHint kHints[] = {
    {cmd::OptionsLoggingEnable, u"Enable logging. (Alt+F5)"},
    {cmd::OptionsLoggingView, u"View the log file by opening it in the editor. (Alt+F6)"},
    {cmd::ViewLog, u"View the validation log. The log is only created if logging is enabled. (Alt+F6)"},
    {cmd::OptionsLoggingDelete, u"Delete the log file. (Alt+F7)"},
    {cmd::OptionsLogging, u"Logging options such as enable or disable logging, view log and delete log."},
};

bool started() { return prg && prg->vol && prg->vol->mainWindowReady; }

bool loggingOn()
{
    // A missing entry point or an answer of 0 or less reads as off.
    return pyx.PYXGetFlag && pyx.PYXGetFlag(currentEngineConfiguration(), id::kFlagsLogging, id::kLoggingOn) > 0;
}

} // namespace

LoggingCommands::LoggingCommands(TPYXQEForm &form) : QObject(&form), m_form(form)
{
    setObjectName(u"LoggingCommands"_qs);
}

QString LoggingCommands::logPath() const
{
    const char16_t *path = pyx.PYXGetStringW ? pyx.PYXGetStringW(currentEngineConfiguration(), id::kCfgLogPath) : nullptr;
    // No entry point and no path both give an empty string, so callers needn't handle a null
    // pointer.
    return path ? QString::fromUtf16(path) : QString();
}

void LoggingCommands::OptionsLoggingPopup()
{
    m_form.commands().action(cmd::OptionsLoggingEnable)->setChecked(loggingOn());
}

void LoggingCommands::OptionsLoggingEnableClick()
{
    if (pyx.PYXSetFlag)
        pyx.PYXSetFlag(currentEngineConfiguration(), id::kFlagsLogging, id::kLoggingOn, loggingOn() ? 0 : 1);
    // Has to follow the write, so that the buttons are updated from the new state.
    m_form.views().updateViewButtons();
}

void LoggingCommands::OptionsLoggingViewClick()
{
    if (!started())
        return;
    // Shown before the file is looked for, so the tip can appear even when there is no log yet.
    m_form.showTip(QString::fromUtf16(kLoggingTip), &prg->ifc->tipFlags, kLoggingTipBit);
    const QString path = logPath();
    if (!checkLogFileExists(path))
        return;
    AddNewFileTabParmClass parm;
    parm.setName(path);
    m_form.AddNewFileTab(parm);
}

// The steps run from harmless to final: find the file, ask, close its tab, remove it. kNotDeleted
// means that the deletion stopped before the removal was tried, and kDeleteFailed that the removal
// itself failed.
LoggingCommands::DeleteResult LoggingCommands::OptionsLoggingDeleteClick()
{
    using formdocs::askBox;
    const QString path = logPath();
    if (!checkLogFileExists(path))
        return kNotDeleted;
    // Only an explicit Yes goes on; any other result of the box leaves the file alone.
    if (askBox(&m_form, u"Are you sure you want to delete the log file?"_qs, u"Quillox: Delete Log File?"_qs,
               JyxMB::kYesNo | JyxMB::kIconQuestion, u"Delete log file?"_qs, nullptr) != JyxID::kYes)
        return kNotDeleted;
    // Filled in by the search below and then needed by CloseFileTab, which takes the tab bar
    // together with the document.
    QTabBar *tabControl = nullptr;
    if (fileinfoclass *open = m_form.findOpenDocumentByPath(StrStoreW(path), &tabControl)) {
        if (askBox(&m_form, u"The log file is currently open in the editor. Deleting the log file will close it."_qs,
                   u"Quillox: Log File Will Close"_qs, JyxMB::kOkCancel | JyxMB::kIconWarning,
                   u"The log file will close when deleted."_qs, nullptr) != JyxID::kOk)
            return kNotDeleted;
        const int closed = m_form.CloseFileTab(tabControl, open, 0);
        // The result alone isn't relied on: the path is searched for again, and a document still
        // open under it also stops the deletion. A result of 0 with no such document goes on to
        // the removal, while 1 or -1 ends here.
        if (closed < 0 || closed == 1 || m_form.findOpenDocumentByPath(StrStoreW(path), nullptr))
            return kNotDeleted;
    }
    // Removes the name itself: a link goes, whatever it points at stays.
    if (QFile::remove(path))
        return kDeleted;
    // By now a tab that showed the log has been closed, and it isn't reopened when the removal
    // fails.
    askBox(&m_form, u"An error occurred while attempting to delete the log file. The log file could not be deleted."_qs,
           u"Quillox: Error Deleting Log File"_qs, JyxMB::kOk | JyxMB::kIconError, u"Can't delete log file."_qs,
           nullptr);
    return kDeleteFailed;
}

void bindLoggingCommands(TPYXQEForm &form)
{
    // The form is the QObject parent and deletes the object, so the handlers below can keep the
    // bare pointer.
    auto *logging = new LoggingCommands(form);
    CommandRegistry &commands = form.commands();
    const CommandBinding bindings[] = {
        {cmd::OptionsLoggingEnable, [logging] { logging->OptionsLoggingEnableClick(); }},
        {cmd::OptionsLoggingView, [logging] { logging->OptionsLoggingViewClick(); }},
        {cmd::ViewLog, [logging] { logging->OptionsLoggingViewClick(); }},
        {cmd::OptionsLoggingDelete, [logging] { logging->OptionsLoggingDeleteClick(); }},
    };
    commands.bind(bindings);
    // Without this the mark set by OptionsLoggingPopup wouldn't show.
    commands.action(cmd::OptionsLoggingEnable)->setCheckable(true);
    commands.setHints(kHints);
    // Using logging as the context object drops the connection when that object is destroyed.
    QObject::connect(commands.lazyMenu(cmd::OptionsLogging), &QMenu::aboutToShow, logging, [logging] { logging->OptionsLoggingPopup(); });
}
