// Adding targets and the list-file commands of the Batch Wizard window
// (WizardListCommands over this window).
#include "batch/windows/tbatchwizardform.h"

#include "batch/windows/wizardlistcommands.h"

namespace {

// Lets WizardListCommands work on the Batch Wizard window through a narrow interface. Each window
// command below goes through runCommand, which sets up a port and a commands object for that one
// call and passes the latter to a small lambda. Neither object is kept, so anything that must last
// between calls lives in the window. The recent list callback may run later than the port exists,
// and therefore holds its own guarded pointer to the window and goes back in through the window's
// methods.
class WindowPort : public WizardListWindow {
public:
    explicit WindowPort(TBatchWizardForm &form) : m_form(form) {}

    QWidget *window() override { return &m_form; }
    bool runActive() const override { return m_form.isRunning(); }
    bool takeStartupOpening() override
    {
        // fetch_or sets the bit and returns the old value in one step, so the first call answers
        // true and later ones false while the bit stays set.
        return !(m_form.runState.fetch_or(TBatchWizardForm::kLastListOpened) & TBatchWizardForm::kLastListOpened);
    }
    void showStatus(uint32_t flags) override { m_form.showStatus(flags); }
    void setStatusText(const QString &text) override { m_form.setStatusText(text); }
    void resetCaption(uint32_t flags) override { m_form.resetCaption(flags); }
    void rebuildToolLine() override { m_form.updateStatusBar(QString(), TBatchWizardForm::kToolLine); }
    void transferListOptions(uint32_t flags) override { m_form.transferListOptions(flags); }
    void adjustColumnWidthsByOption() override
    {
        m_form.adjustColumnWidths(nullptr, TBatchWizardForm::kColumnsByOption);
    }
    void showTargetListPage() override { m_form.showPage(TBatchWizardForm::kPageTargetList); }
    void showHelp() override { m_form.HelpWizardClick(); }
    QMenu *recentListsMenu() override { return m_form.RecentListsMenu; }
    std::function<void(int)> recentListAction() override
    {
        // The QPointer turns null when the window is destroyed, so a menu entry chosen after that
        // does nothing.
        return [form = QPointer<TBatchWizardForm>(&m_form)](int index) {
            if (!form)
                return;
            // A negative index stands for clearing the list; from 0 up it selects an entry.
            if (index < 0)
                form->clearRecentListsClick();
            else
                form->recentListClick(index);
        };
    }

private:
    TBatchWizardForm &m_form;
};

// Runs one command over the window.
template <class Command>
auto runCommand(TBatchWizardForm &form, Command &&command)
{
    // Declared before the commands object, so it is destroyed after it. The result is returned by
    // value and does not refer to either.
    WindowPort port(form);
    WizardListCommands commands(port);
    return command(commands);
}

} // namespace

// Defines a window method that forwards to the command of the same name, for commands without
// arguments or a result to hand back. Others are written out below.
#define QX_LIST_COMMAND(name)                                                                                     \
    void TBatchWizardForm::name()                                                                                 \
    {                                                                                                             \
        runCommand(*this, [](WizardListCommands &c) { c.name(); });                                      \
    }

QX_LIST_COMMAND(TargetAddFileClick)
QX_LIST_COMMAND(TargetAddFolderClick)
QX_LIST_COMMAND(TargetAddURLClick)
QX_LIST_COMMAND(TargetAddBtnClick)
QX_LIST_COMMAND(FileNewClick)
QX_LIST_COMMAND(FileCloseClick)
QX_LIST_COMMAND(FileOpenClick)
QX_LIST_COMMAND(FileSaveClick)
QX_LIST_COMMAND(FileSaveAsClick)
QX_LIST_COMMAND(FileReopenLastReportClick)
QX_LIST_COMMAND(fillRecentListsMenu)
QX_LIST_COMMAND(clearRecentListsClick)

#undef QX_LIST_COMMAND

bool TBatchWizardForm::FormCloseQuery()
{
    // Written out because the answer must reach the caller.
    return runCommand(*this, [](WizardListCommands &c) { return c.FormCloseQuery(); });
}

void TBatchWizardForm::WMDropFiles(const QStringList &paths)
{
    // The list can be captured by reference since the command finishes before this method returns.
    runCommand(*this, [&paths](WizardListCommands &c) { c.WMDropFiles(paths); });
}

void TBatchWizardForm::recentListClick(int index)
{
    runCommand(*this, [index](WizardListCommands &c) { c.recentListClick(index); });
}

// Only the file and the flags reach the command; the unnamed object argument is ignored.
int TBatchWizardForm::openTargetList(QObject *, const QString &file, uint32_t flags)
{
    return runCommand(*this, [&](WizardListCommands &c) { return c.openTargetList(file, flags); });
}

int TBatchWizardForm::querySaveTargetList()
{
    return runCommand(*this, [](WizardListCommands &c) { return c.querySaveTargetList(); });
}
