/*
 * Run-time state: what exists only while the program runs. Holds the command
 * queue and its append operation, the folders found at start, the inserter
 * placements and the run-time flags several subsystems test.
 */
#pragma once

#include "core/documentlist.h"
#include "core/engine/enginelibrary.h"
#include "core/etcclass.h"
#include "core/inserterclass.h"
#include "support/pointerarraymanager.h"
#include "support/stringarraystorew.h"
#include "support/strstorew.h"

#include <QString>
#include <cstdint>
#include <memory>

class MainWindowPort;

// Implemented by the batch wizard: while it holds the queue, queued commands
// go to its held-command list instead.
class CommandQueueHolder {
public:
    virtual ~CommandQueueHolder() = default;
    virtual bool holdsQueue() const = 0;
    virtual StringArrayStoreW &heldCommands() = 0;
};

class volatileclass {
public:
    // Run-time flag bits.
    static constexpr uint32_t kFirstRun = 0x001;
    static constexpr uint32_t kSuggestUpdateCheck = 0x002;
    static constexpr uint32_t kTemplatesMenuBuilt = 0x004;
    static constexpr uint32_t kQuitRequested = 0x008;
    static constexpr uint32_t kConstructingMainWindow = 0x010;
    static constexpr uint32_t kScratchPadsLoaded = 0x020;
    static constexpr uint32_t kQuietRun = 0x040;
    static constexpr uint32_t kBrowserPanelShown = 0x080;
    static constexpr uint32_t kEngineLoadFailed = 0x100;
    static constexpr uint32_t kStartMinimised = 0x200;
    // A "-Quit" handed over by another instance: the user of this editor
    // did not ask for it, so unsaved work is asked about as File > Exit does.
    static constexpr uint32_t kQuitFromOutside = 0x400;
    // The quit's wait for the batch wizard has been said once.
    static constexpr uint32_t kQuitWaitShown = 0x800;

    // queueCommand options.
    static constexpr uint32_t kQueueAtFront = 1;
    static constexpr uint32_t kQueueOnce = 2;

    static constexpr const char16_t *kQuitCommand = u"-Quit";
    static constexpr const char16_t *kQuitStatusText = u"Quit signal received.";
    static constexpr const char16_t *kTempMissingTitle = u"Quillox: Temporary Folder Does Not Exist";
    static constexpr const char16_t *kTempMissingContent =
        u"This may cause miscellaneous problems and should be fixed.";

    volatileclass();
    ~volatileclass();
    volatileclass(const volatileclass &) = delete;
    volatileclass &operator=(const volatileclass &) = delete;

    // Adds `text` to the command queue (or the batch wizard's held list while
    // it holds the queue): kQueueAtFront puts it first, kQueueOnce removes an
    // equal entry (any case) first. Empty text is ignored. Queuing "-Quit"
    // shows the quit status through the main-window port when there is one.
    void queueCommand(const QString &text, uint32_t options = 0);

    // Sets the main-window port (not owned; null when the window is gone).
    // The first time a port is set, a missing temporary folder is reported.
    void setMainWindowPort(MainWindowPort *port);
    MainWindowPort *mainWindowPort() const { return m_port; }
    void setQueueHolder(CommandQueueHolder *holder) { m_holder = holder; }
    CommandQueueHolder *queueHolder() const { return m_holder; }

    bool mainWindowLaidOut = false;
    int32_t initialShowState = -1;
    int32_t savedWindowState = 0;
    StrStoreW documentationFolder;
    StrStoreW tempFolder;
    StrStoreW templatesFolder;
    StrStoreW userTemplatesFolder;
    StrStoreW lastDroppedFile;
    bool commandLinePending = false;
    bool settingsRead = false;
    int32_t startupWindowRect[4] = {0, 0, 0, 0};
    int32_t engineConfigHandle = -1;
    StringArrayStoreW commandQueue;
    bool mainWindowReady = false;
    int32_t engineVersion = 0;
    bool shuttingDown = false;
    bool treeUpdatesHeld = false;
    // Owner window handed to the engine during a modal engine dialog; 0 none.
    intptr_t temporaryWindow = 0;
    PointerArrayManagerT<inserterclass> inserters;
    uint32_t runFlags = kConstructingMainWindow;
    StrStoreW engineLibraryName{u"pyxvalidatorV170.dll"};
    StrStoreW secondEngineLibraryName{u"pyxvalidator.dll"};
    PointerArrayManagerT<etcclass> autoEndTagNames;
    uint32_t programRuns = 0;
    int32_t menuState = 0;
    StrStoreW helpTopicText;
    StrStoreW webTexts[2];
    std::unique_ptr<StrStoreW> commandWindowCaption;
    StrStoreW commandLine;
    StrStoreW optionsFileName{u"pyxoptions.ini"};

    // The engine library (volatileclass_engine.cpp). Declared before the open
    // documents so that documents die while the engine is still loaded.
    EngineLibrary engineLibrary;
    PointerArrayManagerT<fileinfoclass> openDocuments;
    // Documents the main window is closing; borrowed from openDocuments.
    PointerArrayManagerT<fileinfoclass> documentsBeingClosed;

    // Loads the library when none is loaded (raising JyxException when it
    // cannot be), then builds a new configuration handle; it replaces the
    // stored one only once it exists. Returns it, or -1 (stored one kept).
    int32_t loadDLLConfig();
    // The reaction to a failed engine load: the queue emptied, "-Quit"
    // queued, kEngineLoadFailed set.
    void quitOnEngineFailure();
    // True while the batch wizard holds the command queue.
    bool batchWizardHoldsQueue() const;
    // True when the program is to end: the quit is requested, or a "-Quit"
    // entry waits in the queue or among the wizard's held entries.
    bool quitPending() const;
    // Deletes every open document and frees the list's slot array.
    void freeOpenDocuments();

    // True when the temporary folder did not exist at construction.
    bool tempFolderMissing() const { return m_tempMissing; }

private:
    void createInserters();
    void reportMissingTempFolder();

    MainWindowPort *m_port = nullptr;
    CommandQueueHolder *m_holder = nullptr;
    bool m_tempMissing = false;
    bool m_tempMissingReported = false;
    QString m_tempFolderTried; // named by the box when tempFolder stays empty
};
