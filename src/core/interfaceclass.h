/*
 * interfaceclass: the interface settings while the program runs: window
 * places, split positions, the interface flag words, recent lists, the
 * file-open filters with the positions of eight file kinds among them, tips
 * and the quick update check's memory. The constructor sets the defaults and
 * builds the filter list; the settings loader then overwrites what is stored.
 */
#pragma once

#include "support/strstoreexw.h"
#include "support/stringarraystorew.h"
#include "support/strstorew.h"

#include <cstdint>

class JyxRegistryExW;
class volatileclass;

class interfaceclass {
public:
    // Bits of the interface flag words that the core tests.
    static constexpr uint32_t kFlags1FullScreen = 0x00000800;
    static constexpr uint32_t kFlags1SaveDropWindowPlace = 0x00001000;
    static constexpr uint32_t kFlags1Maximised = 0x00004000;
    static constexpr uint32_t kFlags1UseCredentials = 0x00080000;
    static constexpr uint32_t kFlags2AskSecondInstance = 0x10000000;
    static constexpr uint32_t kDefaultFlags2 = 0x3AB70000;
    static constexpr uint32_t kFlags3DeletePasswordsAtExit = 0x00000040;
    static constexpr uint32_t kFlags3ClearedOnFirstRun = 0x00002000;
    static constexpr uint32_t kFlags5ClearedOnFirstRun = 0x00000008;
    static constexpr uint32_t kFlags5ShowSplash = 0x00000100;
    static constexpr uint32_t kFlags5AutomaticUpdates = 0x00400000;

    // The eight file kinds whose filter position is kept.
    enum FilterKind { kWeb, kCss, kCsv, kHtml, kJavaScript, kPhp, kText, kXml, kFilterKindCount };

    static constexpr int kFileFilterMaximum = 20;
    // getEngineIntegerForText's answer when there is no mode number (Full).
    static constexpr int32_t kNoValidationMode = -1;
    static constexpr const char16_t *kFileFiltersKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Shell\\FileFilters";

    // Sets the defaults and builds the file-open filters (reads the stored
    // list, puts the defaults first and writes it back). `registry` is the
    // shared accessor (null: the filters are built from the defaults alone);
    // `vol` is the run-time state.
    interfaceclass(JyxRegistryExW *registry, volatileclass *vol);
    ~interfaceclass();
    interfaceclass(const interfaceclass &) = delete;
    interfaceclass &operator=(const interfaceclass &) = delete;

    // Program folder + "/EditorHighlighting/Colors", built on first use.
    const StrStoreW &getHighlightingColorsKey();
    // Program folder + "/EditorHighlighting/Highlighters", built on first use.
    const StrStoreW &getHighlightingHighlightersKey();

    // 1-based position in the file-open filters of the filter to preselect for
    // a document of `kind` (document kind code) with `extension` (the end of
    // its name; compared without case). Falls back to the Web position.
    int32_t fileTypeFlagsForExtension(int32_t kind, const StrStoreW &extension) const;

    // The engine's number of the default validation mode name, through the
    // current engine configuration (built first when there is none).
    // kNoValidationMode when the name is empty, the engine does not know it or cannot be reached.
    int32_t getEngineIntegerForText() const;
    // mode > 0: the default validation mode name becomes the engine's name of
    // that mode; the name stays as it was when the engine has no such mode or
    // cannot be reached. mode <= 0: the name is emptied (Full).
    void setValidationModeName(int32_t mode);

    // Whether automatic updates are allowed (interface flags 5).
    bool automaticUpdatesOn() const { return (flags5 & kFlags5AutomaticUpdates) != 0; }

    // Rebuilds the dialog filter text and the eight positions from fileFilters.
    void computeFilterPositions();

    int32_t maxDocsWithMultilineTabs = 100;
    int32_t mainFormLeft = 10;
    int32_t mainFormTop = 10;
    int32_t mainFormHeight = 580;
    int32_t mainFormWidth = 780;
    int32_t horzSplit2Percent = 40;
    int32_t horzSplit2Other = 40;
    int32_t resultsPanelHeight = 150;
    int32_t editorSplitPercent = 50;
    uint32_t flags1 = 0x0DC2058F;
    uint32_t flags2 = kDefaultFlags2;
    uint32_t flags3 = 0x35FFCBF1;
    uint32_t flags4 = 0x3EFFFF00;
    uint32_t flags5 = 0x7FFFFF00;
    // 1: the Batch Wizard shows the job confirmation before a run.
    uint32_t batchJobConfirmation = 0;
    uint32_t textInserterFlags = 0x00000FFD;
    // With a screen, the start place is at the work area's right edge
    // (setScreenDefaults): this far left of it, room for the window and more.
    static constexpr int32_t kDropWindowStartMargin = 160;
    int32_t dropWindowTop = 20;
    int32_t dropWindowLeft = 20;
    StringArrayStoreW recentFiles;
    StringArrayStoreW openFromWebAddresses;
    StringArrayStoreW openFromWebAgents;
    StringArrayStoreW openFromWebAcceptLanguages;
    // Stored scrambled.
    StringArrayStoreW openFromWebUserNames;
    StringArrayStoreW openFromWebPasswords;
    StringArrayStoreW openFromWebPostData;
    StringArrayStoreW recentFolders;
    StrStoreW selectedFolder;
    StrStoreW selectedFolder2;
    StrStoreExW batchWizardFormPosition;
    // The wizard's place before the user has kept one of their own.
    static constexpr const char16_t *kBatchWizardDefaultPlace = u"1,4,40,40,650,600,";
    StrStoreExW batchWizardPropertiesFormPosition;
    StrStoreExW batchWizardOptionsFormPosition;
    StrStoreExW shellList1ColumnWidths;
    StrStoreExW shellList2ColumnWidths;
    int32_t scratchPadSplit = 50;
    int32_t structureSplit = 40;
    int32_t shellListFileFilter = 0;
    int32_t shellListFileFilter2 = 0;
    int32_t openedFilesSortBy = 3;
    StringArrayStoreW webBrowserAddresses;
    // Positions (1-based) of the FilterKind filters in fileFilters.
    int32_t filterPositions[kFilterKindCount] = {1, 1, 1, 1, 1, 1, 1, 1};
    // "entry|patterns|entry|patterns..." for the open dialog.
    StrStoreW dialogFilterText;
    StringArrayStoreW fileFilters;
    StrStoreW lastOpenFileFolder;
    StrStoreW lastSaveFileFolder;
    StrStoreW resultsWindowFontName;
    uint32_t tipFlags = 0x3FFFFFFF;
    int32_t tipCurrentIndex = -1;
    StrStoreExW tipFormPosition;
    int32_t quickUpdateCheckLastDate = 0;
    int32_t quickUpdateCheckDays = 7;
    // The user's answer to whether the program may ask the update server on
    // its own (kUpdateChecks*); nothing is sent unasked before a yes.
    int32_t updateChecksAnswer = 0;
    static constexpr int32_t kUpdateChecksNotAsked = 0;
    static constexpr int32_t kUpdateChecksAllowed = 1;
    static constexpr int32_t kUpdateChecksRefused = 2;
    StrStoreExW openFromWebProgressFormPosition;
    StrStoreExW openFromWebFormPosition;
    StrStoreExW printPreviewFormPosition;
    StrStoreExW editorOptionsFormPosition;
    StrStoreExW editorSearchDlgOptions;
    uint32_t maxLineLengthToParse = 2000;
    uint32_t preciseScrollbarsMaxSize = 200000;
    StrStoreW defaultValidationMode{u"Errors only"};
    // The last update message; its day number is lastUpdateMessage.ownerValue2.
    StrStoreExW lastUpdateMessage;

private:
    void setScreenDefaults();
    void buildFileFilters(JyxRegistryExW *registry);

    StrStoreW m_highlightingColorsKey;
    StrStoreW m_highlightingHighlightersKey;
};
