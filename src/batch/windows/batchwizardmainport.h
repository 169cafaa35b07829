/*
 * What the Batch Wizard window needs of the main window: its widget (the
 * owner, disabled during a run), opening targets in the editor, the shared
 * open and save dialogs, the About and Offline Mode commands with the hints
 * of its items, and the editor look of the progress view. The main window
 * implements it and hands it to the wizard it creates; the batch layer never
 * includes the main window. Every operation has a harmless default, so tests
 * override only what they watch.
 */
#pragma once

#include "batch/targets/batchwizardhost.h"

#include <QString>
#include <QStringList>

#include <optional>

class BatchWizTargetClass;
class QObject;
class QWidget;
class QsciScintilla;

class BatchWizardMainPort {
public:
    // Main-window commands whose hints the wizard's items take.
    enum class SharedCommand { OfflineMode, About, ValidatorEngineOptions, ConfigurationEditor };

    virtual ~BatchWizardMainPort() = default;

    // The main window (owner of the wizard; disabled while a run is active);
    // may be null.
    virtual QWidget *mainWindow() { return nullptr; }
    // Opens a file target in a new editor tab (with the main window's checks).
    virtual void openFileInEditor(const QString & /*path*/) {}
    // Fetches a URL target into an editor tab through the temporary file
    // "PYXBatchWizardOpenURL.txt".
    virtual void openUrlInEditor(BatchWizTargetClass * /*target*/) {}
    // The shared open or save dialog; the chosen file, or none.
    virtual std::optional<QString> chooseFile(const ListFileDialogRequest & /*request*/) { return std::nullopt; }
    // The About command (sender: the wizard's About item).
    virtual void showAbout(QObject * /*sender*/) {}
    // The Offline Mode toggle and its state.
    virtual void toggleOfflineMode() {}
    virtual bool offlineMode() const { return false; }
    // The hint of a main-window command; empty when unknown.
    virtual QString commandHint(SharedCommand) const { return {}; }
    // Sets up a read-only view without highlighting and gives it the
    // editor's colours and font.
    virtual void prepareProgressView(QsciScintilla * /*view*/) {}
    // Whether the program is closing (no focus changes then).
    virtual bool shuttingDown() const { return false; }
    // Files a run has just written (the report's pages, absolute paths):
    // the editor reloads those it shows without unsaved edits, without
    // asking whether to; UI thread, after the run's end.
    virtual void reloadWrittenFiles(const QStringList & /*files*/) {}
};
