/*
 * BatchWizardLink: the main window's side of the Batch Wizard window. It
 * makes the one wizard window on first use (ShowBatchWizard), serves what
 * the wizard asks of the main window (BatchWizardMainPort), binds the main
 * window's batch commands, and answers the command queue and the exit
 * sequence about the wizard. A child of the main window.
 */
#pragma once

#include "batch/windows/batchwizardmainport.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <vector>

class TBatchWizardForm;
class TPYXQEForm;
class fileinfoclass;

class BatchWizardLink : public QObject, public BatchWizardMainPort {
public:
    // ShowBatchWizard flags: a list file follows (a new wizard does not open
    // its last list); the wizard was opened for a command.
    static constexpr uint32_t kListFollows = 0x1;
    static constexpr uint32_t kForCommand = 0x2;

    explicit BatchWizardLink(TPYXQEForm &form);
    ~BatchWizardLink() override;

    // The wizard window while it exists.
    TBatchWizardForm *wizard() const;
    bool exists() const;
    // A job or run in progress.
    bool running() const;
    // Makes the window on first use, shows it (minimized when the program
    // started minimized and the window is new), and lets a new window open
    // its last list unless kListFollows.
    void showBatchWizard(QObject *sender, uint32_t flags);
    // Binds Tools > Batch Wizard and the validate-with-wizard hand-over.
    void bindCommands();
    // The idle pass: the wizard's enabling.
    void idle();
    // Writes the recent target lists (at most 15).
    void saveRecentLists();
    // The exit: recent lists and window place stored, the window deleted.
    void saveAndDelete();

    // ---- BatchWizardMainPort ----
    QWidget *mainWindow() override;
    void openFileInEditor(const QString &path) override;
    void openUrlInEditor(BatchWizTargetClass *target) override;
    std::optional<QString> chooseFile(const ListFileDialogRequest &request) override;
    void showAbout(QObject *sender) override;
    void toggleOfflineMode() override;
    bool offlineMode() const override;
    QString commandHint(SharedCommand command) const override;
    void prepareProgressView(QsciScintilla *view) override;
    bool shuttingDown() const override;
    void reloadWrittenFiles(const QStringList &files) override;

private:
    void runDocuments(QObject *sender, const std::vector<fileinfoclass *> &documents);

    TPYXQEForm &m_form;
    QPointer<TBatchWizardForm> m_wizard;
};
