/*
 * Every menu and command of the main window, in one list each. The lists
 * give the object names (the component names of the old form), the menu a
 * command sits in, its text and its default shortcut; the command table and
 * the name constants below are expanded from them, so a name is written once.
 *
 * A key after a tab in the text is only shown in the menu's key column: the
 * focused text control takes that key itself.
 *
 * Shortcuts use Qt's portable text form. A command whose shortcut another
 * command earlier in the list already holds gets none (the registration loop
 * records the clash). Toolbar buttons reuse these commands' actions.
 *
 * QX_MENUS(M): M(parent, name, title). parent is another menu's name, or
 * MenuBar for the main menu bar, or Popup for a context menu of its own.
 * QX_COMMANDS(C): C(menu, name, text, shortcut). menu Hidden: an action
 * that lives only on the window (a second key for another command) or on a
 * toolbar.
 * QX_SUBMENU_PLACES(P): P(submenu, after). The submenu's item follows the
 * command or submenu named after in its parent menu. Submenus not listed
 * come before their parent's commands, in the order of QX_MENUS.
 * QX_SHARED_ITEMS(S): S(menu, command). A command that shows in a second
 * menu besides its own, after that menu's own items, in list order: one
 * action, so both items check, enable and run alike.
 */
#pragma once

// clang-format off
#define QX_MENUS(M) \
    M(MenuBar, MainFileSubmenu, "&File") \
    M(MainFileSubmenu, FileNewFromTemplate, "New from &Template") \
    M(MainFileSubmenu, FileOpenRecentFile, "Open Recent &File") \
    M(MainFileSubmenu, FileOpenFromRecentFolder, "Open from Recent Fol&der...") \
    M(MainFileSubmenu, FileSaveAsToRecentFolder, "Save As to Recent Folder...") \
    M(MainFileSubmenu, FilePrintOptionsSubmenu, "Pr&int Options") \
    M(MenuBar, Edit1, "&Edit") \
    M(Edit1, EditSelection, "&Selection") \
    M(EditSelection, EditSelectionChangeCase, "Change Case") \
    M(EditSelection, EditSelectionRemove, "Remove") \
    M(EditSelection, EditSelectionSortLines, "Sort Lines") \
    M(EditSelection, EditSelectionOther, "Other") \
    M(Edit1, EditAdvanced, "&Advanced") \
    M(Edit1, EditToggleBookmark, "Toggle &Bookmark") \
    M(Edit1, EditGotoBookmark, "&Goto Bookmark") \
    M(Edit1, EditFold, "Fol&d") \
    M(MenuBar, Search1, "&Search") \
    M(Search1, SearchReplaceIInAllOptions, "Replace in All &Options") \
    M(MenuBar, MainViewSubmenu, "Vie&w") \
    M(MainViewSubmenu, ViewEditorSubmenuPopup, "&Editor") \
    M(ViewEditorSubmenuPopup, ViewGutterBars, "Gutter Bars") \
    M(MainViewSubmenu, ViewMenusPopup, "&Menus") \
    M(MainViewSubmenu, ViewToolbarsPopup, "&Toolbars") \
    M(MainViewSubmenu, ViewInserters, "&Inserters") \
    M(MainViewSubmenu, ViewWindowsPopup, "&Windows") \
    M(ViewWindowsPopup, ViewResultsPages, "Results Window &Tabs") \
    M(MainViewSubmenu, ViewLinksTabColumns, "Links Tab C&olumns") \
    M(MenuBar, TagsMenu, "T&ags") \
    M(TagsMenu, TagsDocumentType, "&Document Type") \
    M(TagsMenu, TagsHeadings, "&Headings") \
    M(TagsMenu, TagsLists, "&Lists") \
    M(TagsMenu, TagsTables, "&Tables") \
    M(TagsMenu, TagsForms, "&Forms") \
    M(TagsMenu, TagsFrames, "F&rames") \
    M(TagsMenu, TagsMedia, "&Media Embedding") \
    M(TagsMenu, TagsText, "Te&xt Formatting") \
    M(TagsMenu, TagsMeta, "Meta Ta&gs") \
    M(TagsMenu, TagsEntities, "&Entities") \
    M(TagsMenu, TagsDateTime, "Insert Time&/Date") \
    M(MenuBar, DragAndDropMenu, "&Drag and Drop") \
    M(MenuBar, Tools1, "&Tools") \
    M(Tools1, ToolsTidyProfilesSubmenu, "Select Current Profile") \
    M(MenuBar, ValidateMenu, "&Validate") \
    M(MenuBar, Options, "&Options") \
    M(Options, OptionsValidatorEngineOptions, "&Validator Engine Options") \
    M(OptionsValidatorEngineOptions, OptionsDefaultValidationMode, "Default &Validation Mode") \
    M(Options, OptionsHTMLConfigurationEditor, "C&onfiguration Editor") \
    M(OptionsValidatorEngineOptions, OptionsEditConfigurationFiles, "Edit Configuration &Files") \
    M(Options, OptionsInserters, "&Inserters") \
    M(OptionsInserters, OptionsTagInserter, "&HTML") \
    M(OptionsInserters, OptionsCSSInserter, "&CSS") \
    M(OptionsInserters, OptionsUserInserter, "&User") \
    M(OptionsInserters, OptionsJavaScriptInserter, "&JavaScript") \
    M(OptionsInserters, OptionsPHPInserter, "&PHP") \
    M(Options, OptionsLogging, "&Logging") \
    M(MenuBar, HelpAbout, "&Help") \
    M(HelpAbout, HelpLinksSubmenu, "&Links") \
    M(HelpLinksSubmenu, HelpLinksAccessibilitySubmenu, "&Accessibility") \
    M(HelpLinksSubmenu, HelpLinksSpecsSubmenu, "S&pecifications") \
    M(Popup, EditorPopupMenu, "Editor") \
    M(EditorPopupMenu, EditorPopupSelection, "&Selection") \
    M(Popup, GenericEditPopup, "Edit") \
    M(Popup, ResultsPopupMenu, "Results") \
    M(ResultsPopupMenu, ResultsPopupMessageOptions, "&Message Options") \
    M(ResultsPopupMessageOptions, ResultsPopupChangeMessageType, "Change &Message Type to") \
    M(ResultsPopupMenu, ResultsPopupCopyToClipboardMenu, "Copy Messages to Clipboard") \
    M(ResultsPopupMenu, ResultsPopupSaveToFileMenu, "Save Messages to File") \
    M(ResultsPopupMenu, ResultsPopupLinksColumns, "Links &Columns") \
    M(Popup, ResultsTabsPopup, "Results Tabs") \
    M(Popup, OpenDocsPopup, "Open Documents") \
    M(Popup, StatusBarPopupMenu, "Status Bar") \
    M(Popup, ShellListPopupMenu, "Shell List") \
    M(Popup, LinkInfoPanelPopupMenu, "Link Information") \
    M(Popup, WBOptionsPopup, "Web Browser Options") \
    M(WBOptionsPopup, WBOptionsPathMapping, "Path &Mapping") \
    M(WBOptionsPopup, WBOptionsQuickDock, "&Quick Dock")

// In each row both names have the same parent menu, and a row whose anchor is itself a submenu
// stands below the row that places that anchor; keep both when adding rows. For example,
// FileOpenRecentFile follows FileOpenFromTheWeb, and FileOpenFromRecentFolder then follows
// FileOpenRecentFile, so the File menu reads Open from the Web, Open Recent File, Open from Recent
// Folder, Reload. The five Edit rows chain in the same way from EditRedoLastMajorChange, the last
// command of Edit1, so these submenus end that menu. Renaming or moving an anchor in the other
// lists means changing its row here.
#define QX_SUBMENU_PLACES(P) \
    P(FileNewFromTemplate, FileNew) \
    P(FileOpenRecentFile, FileOpenFromTheWeb) \
    P(FileOpenFromRecentFolder, FileOpenRecentFile) \
    P(FileSaveAsToRecentFolder, FileSaveAs) \
    P(FilePrintOptionsSubmenu, FilePrinterSetup) \
    P(EditSelection, EditRedoLastMajorChange) \
    P(EditAdvanced, EditSelection) \
    P(EditToggleBookmark, EditAdvanced) \
    P(EditGotoBookmark, EditToggleBookmark) \
    P(EditFold, EditGotoBookmark)

// A second menu item needs a row here and not a second row in QX_COMMANDS, which would define the
// same name constant twice and fail to compile. Each command named here has its one full row
// there, with its text and shortcut: OptionsWordWrap belongs to ViewEditorSubmenuPopup and is
// shown in Options too, after Syntax Highlighting. ViewLinksTabColumns has no commands of its own,
// so its nine items come wholly from these rows, kept in the order that ResultsPopupLinksColumns
// has. A column command added to that menu needs a row here to appear in both.
#define QX_SHARED_ITEMS(S) \
    S(Options, OptionsWordWrap) \
    S(Options, OptionsWrapAtMargin) \
    S(ViewLinksTabColumns, LinksColumnsOrder) \
    S(ViewLinksTabColumns, LinksColumnsLink) \
    S(ViewLinksTabColumns, LinksColumnsAbsoluteURL) \
    S(ViewLinksTabColumns, LinksColumnsType) \
    S(ViewLinksTabColumns, LinksColumnsBytes) \
    S(ViewLinksTabColumns, LinksColumnsContentType) \
    S(ViewLinksTabColumns, LinksColumnsComment) \
    S(ViewLinksTabColumns, LinksColumnsAll) \
    S(ViewLinksTabColumns, LinksColumnsDefault)

// Row order decides who gets a contested key. EditorPopupCut and GenericEditPopupCut both ask for
// Ctrl+X; the editor's row comes first and keeps it, and the same goes for Copy and Paste, so
// moving a row can move a shortcut. EditCut has an empty shortcut and only shows Ctrl+X after the
// tab. In a text, "&" marks the access key and "&&" gives a real ampersand. Comments between rows
// must be of the block kind, because the joined lines would let a "//" comment swallow all later
// rows. Each row but the last ends in a backslash.
#define QX_COMMANDS(C) \
    /* File */ \
    C(MainFileSubmenu, FileNew, "&New", "Ctrl+N") \
    C(FileNewFromTemplate, FileNewBlankDocument, "Blank Document", "") \
    C(FileNewFromTemplate, FileTemplateRefresh, "Refresh", "") \
    C(FileNewFromTemplate, FileTemplateQuickHelp, "Quick Help", "") \
    C(MainFileSubmenu, FileOpen, "&Open...", "Ctrl+O") \
    C(MainFileSubmenu, FileOpenWithEncoding, "Open with Encoding...", "") \
    C(MainFileSubmenu, FileOpenFromTheWeb, "Open from the We&b...", "Ctrl+Shift+O") \
    C(FileOpenRecentFile, FileClearRecentFiles, "Clear Recent Files List", "") \
    C(FileOpenFromRecentFolder, FileClearRecentFolders, "Clear Recent Folders List", "") \
    C(MainFileSubmenu, FileReload, "&Reload", "Ctrl+Shift+R") \
    C(MainFileSubmenu, FileReloadAll, "R&eload All", "") \
    C(MainFileSubmenu, FileClose, "&Close", "Ctrl+W") \
    C(MainFileSubmenu, FileCloseAll, "C&lose All", "Ctrl+Shift+W") \
    C(MainFileSubmenu, FileCloseComplete, "Close Co&mplete", "Ctrl+Alt+W") \
    C(MainFileSubmenu, FileSave, "&Save", "Ctrl+S") \
    C(MainFileSubmenu, FileSaveWithEncoding, "Save with Encoding...", "") \
    C(MainFileSubmenu, FileSaveAs, "Save &As...", "Ctrl+Shift+S") \
    C(MainFileSubmenu, FileSaveAll, "Sa&ve All", "Ctrl+L") \
    C(MainFileSubmenu, FileSaveCopy, "Save Cop&y/Backup...", "") \
    C(MainFileSubmenu, FileCopyPathToClipboard, "Copy File Path to Clipboard", "") \
    C(MainFileSubmenu, FileOpenFileLocation, "Open File Location", "") \
    C(MainFileSubmenu, FilePrint, "&Print...", "Ctrl+P") \
    C(MainFileSubmenu, FilePrintPreview, "Print Previe&w", "Ctrl+Shift+P") \
    C(MainFileSubmenu, FilePageSetup, "&Page Setup...", "") \
    C(MainFileSubmenu, FilePrinterSetup, "P&rinter Setup...", "") \
    C(FilePrintOptionsSubmenu, FilePrintLineNumbers, "Print &Line Numbers", "") \
    C(FilePrintOptionsSubmenu, FilePrintHiddenText, "Print &Hidden/Folded Text", "") \
    C(FilePrintOptionsSubmenu, FilePrintSpecialChars, "Print &Special Symbols", "") \
    C(MainFileSubmenu, FileExit, "E&xit", "Ctrl+Q") \
    /* Edit */ \
    C(Edit1, EditUndo, "&Undo", "Ctrl+Z") \
    C(Edit1, EditRedo, "&Redo", "Ctrl+Y") \
    C(Hidden, EditRedoHidden, "Redo", "Ctrl+Shift+Z") \
    C(Edit1, EditCut, "Cu&t\tCtrl+X", "") \
    C(Hidden, EditCutHidden, "Hidden Cut with Shift+Del", "Shift+Del") \
    C(Edit1, EditCopy, "&Copy\tCtrl+C", "") \
    C(Edit1, EditPaste, "&Paste\tCtrl+V", "") \
    C(Edit1, EditSelectAll, "Select A&ll", "Ctrl+A") \
    C(Edit1, EditGoToLine, "Go to Line/Char...", "Ctrl+G") \
    C(Edit1, EditUndoLastMajorChange, "Undo Last Major Change/Last Tool", "") \
    C(Edit1, EditRedoLastMajorChange, "Redo Last Major Change/Last Tool", "") \
    C(EditSelectionChangeCase, EditorPopupCapitalize, "Capitalize Words", "") \
    C(EditSelectionChangeCase, EditorPopupLowercase, "Change to &Lowercase", "") \
    C(EditSelectionChangeCase, EditorPopupUppercase, "Change to &Uppercase", "") \
    C(EditSelectionChangeCase, EditorPopupInvertCase, "&Invert Case", "") \
    C(EditSelectionRemove, EditorPopupRemoveAllBlankLines, "&All Blank Lines", "") \
    C(EditSelectionRemove, EditorPopupRemoveEveryOtherLineBreak, "&Double Line Breaks", "") \
    C(EditSelectionRemove, EditorPopupRemoveDuplicateLines, "D&uplicate Nonempty Lines", "") \
    C(EditSelectionRemove, EditorPopupRemoveExtraBlankLines, "E&xtra Blank Lines", "") \
    C(EditSelectionRemove, EditorPopupRemoveTags, "&Tags", "") \
    C(EditSelectionRemove, EditorPopupWhitespaceAtLineEnds, "&Whitespace at Line Ends", "") \
    C(EditSelectionRemove, EditorPopupWhitespaceAtLineStarts, "Whitespace at Line Starts", "") \
    C(EditSelectionRemove, EditorPopupWhitespaceAtLineStartAndEnds, "Whitespace at Line Start and Ends", "") \
    C(EditSelectionRemove, EditorPopupWhitespaceChars, "W&hitespace Characters (All)", "") \
    C(EditSelectionRemove, EditorPopupRemoveLineBreaks, "&Line Breaks (Join Lines)", "") \
    C(EditSelectionSortLines, EditPopupSortLinesCaseAscending, "Case-Sensitive (A-Z)", "") \
    C(EditSelectionSortLines, EditPopupSortLinesCaseDescending, "Case-Sensitive (Z-A)", "") \
    C(EditSelectionSortLines, EditPopupSortLinesNoCaseAscending, "Case-Insensitive (A-Z)", "") \
    C(EditSelectionSortLines, EditPopupSortLinesNoCaseDescending, "Case-Insensitive (Z-A)", "") \
    C(EditSelectionOther, ConvertToReferencesNonAscii, "Change All Non-ASCII to References", "") \
    C(EditSelectionOther, ConvertToReferences, "Change All to References", "") \
    C(EditSelectionOther, EditorPopupChangeReferencesToChars, "Change References to Chars", "") \
    C(EditSelectionOther, NormalizeUnicodeFormC, "Normalize (Unicode Form C)", "") \
    C(EditSelectionOther, EditorPopupURLDecode, "URL Decode", "") \
    C(EditSelectionOther, EditorPopupURLEncode, "URL Encode", "") \
    C(EditSelection, EditorPopupConvertToEntities, "&Change <>&& to Entities", "") \
    C(EditSelection, EditorPopupEncloseInLI, "in <&li> ... </li>", "") \
    C(EditSelection, EditorPopupEncloseInP, "in <&p> ... </p>", "") \
    C(EditSelection, EditorPopupEncloseInCustomElement, "in a &Custom Element...", "") \
    C(EditSelection, EditorPopupEndInBR, "End Lines in <&br>", "") \
    C(EditSelection, IndentBtn, "&Indent", "") \
    C(Hidden, IndentHidden, "Hiddent Indent", "Ctrl+Shift+I") \
    C(EditSelection, UnindentBtn, "U&nindent", "") \
    C(Hidden, UnindentHidden, "Hiddent Unindent", "Ctrl+Shift+U") \
    C(Hidden, UnindentHidden2, "Hiddent Unindent 2", "Shift+Tab") \
    C(EditAdvanced, EditDeleteLine, "Delete Entire Line", "Ctrl+Shift+Y") \
    C(EditAdvanced, EditDeleteToEndOfLine, "Delete to End of Line", "Ctrl+Shift+Del") \
    C(EditAdvanced, EditDeleteWordToLeft, "Delete Word to Left", "Ctrl+Backspace") \
    C(EditAdvanced, EditDeleteWordToRight, "Delete Word to Right", "Ctrl+Del") \
    C(EditAdvanced, EditDuplicateLine, "Duplicate Line", "Ctrl+D") \
    C(Hidden, EditHiddenShiftPlusEnter, "Hidden Shift+Enter", "Shift+Return") \
    C(EditToggleBookmark, EditToggleBookmark0, "Bookmark &0", "Ctrl+Shift+0") \
    C(EditToggleBookmark, EditToggleBookmark1, "Bookmark &1", "Ctrl+Shift+1") \
    C(EditToggleBookmark, EditToggleBookmark2, "Bookmark &2", "Ctrl+Shift+2") \
    C(EditToggleBookmark, EditToggleBookmark3, "Bookmark &3", "Ctrl+Shift+3") \
    C(EditToggleBookmark, EditToggleBookmark4, "Bookmark &4", "Ctrl+Shift+4") \
    C(EditToggleBookmark, EditToggleBookmark5, "Bookmark &5", "Ctrl+Shift+5") \
    C(EditToggleBookmark, EditToggleBookmark6, "Bookmark &6", "Ctrl+Shift+6") \
    C(EditToggleBookmark, EditToggleBookmark7, "Bookmark &7", "Ctrl+Shift+7") \
    C(EditToggleBookmark, EditToggleBookmark8, "Bookmark &8", "Ctrl+Shift+8") \
    C(EditToggleBookmark, EditToggleBookmark9, "Bookmark &9", "Ctrl+Shift+9") \
    C(EditGotoBookmark, EditGotoBookmark0, "Bookmark &0", "Ctrl+0") \
    C(EditGotoBookmark, EditGotoBookmark1, "Bookmark &1", "Ctrl+1") \
    C(EditGotoBookmark, EditGotoBookmark2, "Bookmark &2", "Ctrl+2") \
    C(EditGotoBookmark, EditGotoBookmark3, "Bookmark &3", "Ctrl+3") \
    C(EditGotoBookmark, EditGotoBookmark4, "Bookmark &4", "Ctrl+4") \
    C(EditGotoBookmark, EditGotoBookmark5, "Bookmark &5", "Ctrl+5") \
    C(EditGotoBookmark, EditGotoBookmark6, "Bookmark &6", "Ctrl+6") \
    C(EditGotoBookmark, EditGotoBookmark7, "Bookmark &7", "Ctrl+7") \
    C(EditGotoBookmark, EditGotoBookmark8, "Bookmark &8", "Ctrl+8") \
    C(EditGotoBookmark, EditGotoBookmark9, "Bookmark &9", "Ctrl+9") \
    C(EditFold, EditFoldFoldAllTopFolds, "Fold All Top Folds", "") \
    C(EditFold, EditFoldUnfoldAllTopFolds, "Unfold All Top Folds", "") \
    C(EditFold, EditFoldFoldAll, "Fold All", "") \
    C(EditFold, EditFoldUnfoldAll, "Unfold All", "") \
    C(EditFold, EditFoldFoldCurrentTop, "Fold Current Top", "") \
    C(EditFold, EditFoldFoldAllHere, "Fold All Here", "") \
    C(EditFold, EditFoldFoldTopsHere, "Fold Tops Here", "") \
    C(EditFold, EditFoldUnfoldAllHere, "Unfold All Here", "") \
    C(EditFold, EditFoldUnfoldTopsHere, "Unfold Tops Here", "") \
    /* Search */ \
    C(Search1, SearchFind, "&Find...", "Ctrl+F") \
    C(Search1, SearchFindAgain, "Find/Replace Agai&n", "F3") \
    C(Search1, SearchFindReverse, "Find/Replace w/Reverse", "Shift+F3") \
    C(Search1, SearchReplace, "&Replace...", "Ctrl+H") \
    C(Hidden, SpTBXItem11, "Replace...", "Ctrl+R") \
    C(Search1, SearchReplaceAllOpen, "Replace in &All Open Documents...", "") \
    C(Search1, ViewLastReplaceAllOpenResults, "&View Last Replace All Open Results", "") \
    C(SearchReplaceIInAllOptions, SearchDisplayContinueMessage, "Display &Continue Message", "") \
    C(SearchReplaceIInAllOptions, SearchExcludeWBSource, "&Exclude WB Source", "") \
    C(Search1, ClearFindReplaceHistory, "Clear Find and/or Replace History", "") \
    C(Search1, SearchFindMatchingTag, "Find Matching Tag", "Ctrl+M") \
    /* View */ \
    C(MainViewSubmenu, ViewNextDocument, "Ne&xt Document", "Ctrl+Tab") \
    C(MainViewSubmenu, ViewPreviousDocument, "&Previous Document", "Ctrl+Shift+Tab") \
    C(MainViewSubmenu, FirstTabBtn, "Fi&rst Document", "") \
    C(MainViewSubmenu, LastTabBtn, "&Last Document", "") \
    C(MainViewSubmenu, ViewNextMessage, "&Next Message", "Alt+Down") \
    C(MainViewSubmenu, ViewPreviousMessage, "Previ&ous Message", "Alt+Up") \
    C(MainViewSubmenu, ViewNextResultsPage, "Next Results Window Tab", "Alt+Right") \
    C(MainViewSubmenu, ViewPreviousResultsPage, "Previous Results Window Tab", "Alt+Left") \
    C(ViewGutterBars, ViewGutter, "&Gutter", "") \
    C(ViewGutterBars, ViewLineNumbers, "&Line Numbers", "") \
    C(ViewGutterBars, ViewFoldBar, "Code &Folding", "") \
    C(ViewGutterBars, ViewBookmarkGutter, "&Bookmark", "") \
    C(ViewGutterBars, ViewAllGutterBars, "&All", "") \
    C(ViewEditorSubmenuPopup, ViewRightMargin, "&Right Margin Line", "") \
    C(ViewEditorSubmenuPopup, ViewSymbolsButton, "Spe&cial Symbols", "") \
    C(ViewEditorSubmenuPopup, ViewHorzRuler, "Hori&zontal Ruler", "") \
    C(ViewEditorSubmenuPopup, ViewVertRuler, "&Vertical Ruler", "") \
    C(ViewEditorSubmenuPopup, ViewWrapBookmark, "Wrap S&ymbol", "") \
    C(ViewEditorSubmenuPopup, OptionsWordWrap, "&Word Wrap", "") \
    C(ViewEditorSubmenuPopup, OptionsWrapAtMargin, "Wrap at Right &Margin Line", "") \
    C(ViewEditorSubmenuPopup, LineHighlightButton, "Message Line &Highlighting", "") \
    C(ViewEditorSubmenuPopup, ViewSplitView, "&Split View", "F10") \
    C(ViewEditorSubmenuPopup, ViewHorzSplitBtn, "H&orizontal Split View", "") \
    C(ViewEditorSubmenuPopup, ViewMultiLineTabs, "Multi-line Document Tabs", "") \
    C(ViewEditorSubmenuPopup, ViewEditorMainTabs, "Top &Tabs", "") \
    C(MainViewSubmenu, ViewFullScreen, "&Full Screen", "F11") \
    C(MainViewSubmenu, ViewStatusBar, "Status &Bar", "") \
    C(MainViewSubmenu, ViewLinkInfoPanel, "Lin&k Information Panel", "") \
    C(MainViewSubmenu, ViewExternalViewer, "View with Browser/Extern&al Viewer", "") \
    C(MainViewSubmenu, ViewRefreshMainWindow, "Refresh Main Window", "") \
    C(ViewWindowsPopup, ViewWindowsResults, "Re&sults", "F9") \
    C(ViewWindowsPopup, ViewMessage, "&Message", "") \
    C(ViewWindowsPopup, ViewStructure, "Document Structure", "") \
    C(ViewWindowsPopup, ViewOpenDocuments, "Open Documents", "") \
    C(ViewWindowsPopup, ViewWebBrowser, "&Web Browser", "F8") \
    C(ViewWindowsPopup, ViewWBSourceBtn, "Goto Web Browser Source Tab in Editor", "") \
    C(ViewWindowsPopup, ViewShell1, "Shell 1", "Alt+F9") \
    C(ViewWindowsPopup, ViewShell2, "Shell 2", "") \
    C(ViewWindowsPopup, ViewRefreshShellWindows, "Refresh Shell Windows", "F5") \
    C(ViewResultsPages, ViewResultsPagesWarnings, "&Warnings", "") \
    C(ViewResultsPages, ViewResultsPagesLine, "&Line", "") \
    C(ViewResultsPages, ViewResultsPagesGrouped, "&Grouped", "") \
    C(ViewResultsPages, ViewResultsPagesAccessibility, "&Accessibility", "") \
    C(ViewResultsPages, ViewResultsPagesStyles, "&Styles", "") \
    C(ViewResultsPages, ViewResultsPagesLinks, "Li&nks", "") \
    C(ViewResultsPages, ViewResultsPagesStructure, "St&ructure", "") \
    C(ViewResultsPages, ViewResultsPagesScratch, "S&cratch", "") \
    C(ViewResultsPages, ViewResultsTabsAll, "All &Tabs", "") \
    C(ViewMenusPopup, ViewMenusTag, "&Tags", "") \
    C(ViewMenusPopup, ViewMenusDragAndDrop, "&Drag and Drop", "") \
    C(ViewMenusPopup, ViewMenusDynamicHelp, "Dynamic &Help", "") \
    C(ViewToolbarsPopup, ViewToolbarsMain, "&Main", "") \
    C(ViewToolbarsPopup, ViewToolbarsFile, "&File", "") \
    C(ViewToolbarsPopup, ViewToolbarsEditor, "&Editor", "") \
    C(ViewToolbarsPopup, ViewToolbarsAll, "&All", "") \
    C(ViewToolbarsPopup, ViewToolbarsNone, "&None", "") \
    C(ViewToolbarsPopup, ViewToolbarsLargeIcons, "&Large Icons", "") \
    C(ViewToolbarsPopup, ViewToolbarsLockToolbars, "Loc&k Toolbars", "") \
    C(ViewInserters, ViewTagInserter, "&HTML", "") \
    C(ViewInserters, ViewCSSInserter, "&CSS", "") \
    C(ViewInserters, ViewUserInserter, "&User", "") \
    C(ViewInserters, ViewJavaScriptInserter, "&JavaScript", "") \
    C(ViewInserters, ViewPHPInserter, "&PHP", "") \
    C(ViewInserters, ViewInsertersAll, "All", "") \
    C(ViewInserters, ViewInsertersNone, "None", "") \
    /* Tags */ \
    C(TagsMenu, TagsRepeatLast, "Repeat Last", "F4") \
    C(Hidden, TagsRepeatLastHidden, "Hidden Repeat Last for Shift Support", "Shift+F4") \
    C(TagsMenu, TagsStartTag, "&Start Tag <>", "Alt+,") \
    C(TagsMenu, TagsEndTag, "E&nd Tag </>", "Alt+.") \
    C(TagsMenu, TagsInsertAutoEndTag, "Insert Aut&o End Tag", "Ctrl+.") \
    C(TagsMenu, TagsComment, "<!-- -->", "Alt+M") \
    C(TagsMenu, TagsA, "&a", "Ctrl+Shift+A") \
    C(TagsMenu, TagsBold, "&Bold", "Ctrl+B") \
    C(TagsMenu, TagsItalic, "&Italic", "Ctrl+I") \
    C(TagsMenu, TagsUnderline, "&Underline", "Ctrl+U") \
    C(TagsMenu, TagsBlockquote, "blockquote", "Alt+Q") \
    C(TagsMenu, TagsParagraph, "p", "Alt+P") \
    C(TagsMenu, TagsBreak, "br", "Alt+B") \
    C(TagsMenu, TagsBreakAndNewline, "br+Ne&wline", "Ctrl+Return") \
    C(TagsMenu, TagsHorizontalRule, "hr", "Alt+R") \
    C(TagsMenu, TagsColor, "Insert &Color", "Alt+I") \
    C(TagsDocumentType, TagsHTML5, "HTML5", "") \
    C(TagsDocumentType, TagsHTML401Strict, "HTML 4.01 &Strict", "") \
    C(TagsDocumentType, TagsHTML401Transitional, "HTML 4.01 &Transitional", "") \
    C(TagsDocumentType, TagsHTML401Frameset, "HTML 4.01 &Frameset", "") \
    C(TagsDocumentType, TagsXHTML10Strict, "XHTML 1.0 Strict", "") \
    C(TagsDocumentType, TagsXHTML10Transitional, "XHTML 1.0 Transitional", "") \
    C(TagsDocumentType, TagsXHTML10Frameset, "XHTML 1.0 Frameset", "") \
    C(TagsDocumentType, XHTML111, "XHTML 1.1", "") \
    C(TagsDocumentType, TagsXHTMLBasic10, "XHTML Basic 1.0 Declaration", "") \
    C(TagsDocumentType, TagsXHTMLBasic11, "XHTML Basic 1.1 Declaration", "") \
    C(TagsDocumentType, TagsXMLDeclaration, "X&ML 1.0 Declaration", "") \
    C(TagsDocumentType, TagsXMLUTF8Declaration, "&XML 1.0 Declaration (UTF-8)", "") \
    C(TagsDocumentType, TagsWMLPrologue, "&WML 1.2 Prologue", "") \
    C(TagsHeadings, TagsHeadingsH1, "h&1", "Shift+Alt+1") \
    C(TagsHeadings, TagsHeadingsH2, "h&2", "Shift+Alt+2") \
    C(TagsHeadings, TagsHeadingsH3, "h&3", "Shift+Alt+3") \
    C(TagsHeadings, TagsHeadingsH4, "h&4", "Shift+Alt+4") \
    C(TagsHeadings, TagsHeadingsH5, "h&5", "Shift+Alt+5") \
    C(TagsHeadings, TagsHeadingsH6, "h&6", "Shift+Alt+6") \
    C(TagsLists, TagsListsOL, "&ol", "Ctrl+Shift+Alt+O") \
    C(TagsLists, TagsListsUL, "&ul", "Ctrl+Shift+Alt+U") \
    C(TagsLists, TagsListsLI, "&li", "Ctrl+Shift+L") \
    C(TagsLists, TagsListsDD, "&dd", "") \
    C(TagsLists, TagsListsDT, "d&t", "") \
    C(TagsLists, TagsListsMENU, "&menu", "") \
    C(TagsTables, TagsTablesTABLE, "&table", "") \
    C(TagsTables, TagsTablesTR, "t&r", "") \
    C(TagsTables, TagsTablesTH, "t&h", "") \
    C(TagsTables, TagsTablesTD, "t&d", "") \
    C(TagsTables, TagsTablesCAPTION, "&caption", "") \
    C(TagsTables, TagsTablesTHEAD, "th&ead", "") \
    C(TagsTables, TagsTablesTBODY, "t&body", "") \
    C(TagsTables, TagsTablesTFOOT, "t&foot", "") \
    C(TagsForms, TagsFormsFORM, "&form", "") \
    C(TagsForms, TagsFormsINPUT, "&input", "") \
    C(TagsForms, TagsFormsSELECT, "&select", "") \
    C(TagsForms, TagsFormsTEXTAREA, "&textarea", "") \
    C(TagsForms, TagsFormsOPTION, "option", "") \
    C(TagsFrames, TagsFramesFRAMESET, "&frameset", "") \
    C(TagsFrames, TagsFramesFRAME, "f&rame", "") \
    C(TagsFrames, TagsFramesIFRAME, "&iframe", "") \
    C(TagsFrames, TagsFramesNOFRAMES, "&noframes", "") \
    C(TagsMedia, TagsMediaAPPLET, "&applet", "") \
    C(TagsMedia, TagsMediaEMBED, "&embed", "") \
    C(TagsMedia, TagsMediaIMG, "&img", "") \
    C(TagsMedia, TagsMediaOBJECT, "&object", "") \
    C(TagsText, TagsTextACRONYM, "&acronym", "") \
    C(TagsText, TagsTextCITE, "&cite", "") \
    C(TagsText, TagsTextCODE, "c&ode", "") \
    C(TagsText, TagsTextDEL, "&del", "") \
    C(TagsText, TagsTextDFN, "df&n", "") \
    C(TagsText, TagsTextEM, "&em", "") \
    C(TagsText, TagsTextFONT, "&font", "") \
    C(TagsText, TagsTextINS, "&ins", "") \
    C(TagsText, TagsTextKBD, "&kbd", "") \
    C(TagsText, TagsTextQ, "&q", "") \
    C(TagsText, TagsTextS, "s", "") \
    C(TagsText, TagsTextSAMP, "sa&mp", "") \
    C(TagsText, TagsTextSMALL, "sma&ll", "") \
    C(TagsText, TagsTextSTRIKE, "st&rike", "") \
    C(TagsText, TagsTextSTRONG, "&strong", "") \
    C(TagsText, TagsTextSUB, "s&ub", "") \
    C(TagsText, TagsTextSUP, "su&p", "") \
    C(TagsText, TagsTextTT, "t&t", "") \
    C(TagsText, TagsTextVAR, "&var", "") \
    C(TagsMeta, TagsMetaAuthor, "&Author", "") \
    C(TagsMeta, TagsMetaCopyright, "&Copyright", "") \
    C(TagsMeta, TagsMetaDescription, "&Description", "") \
    C(TagsMeta, TagsMetaKeywords, "&Keywords", "") \
    C(TagsMeta, TagsMetaRSACiRating, "&RSACi Rating", "") \
    C(TagsMeta, TagsMetaCSS1, "CSS1", "") \
    C(TagsMeta, TagsMetaCSS2, "CSS2", "") \
    C(TagsEntities, TagsEntitiesSpace, "&Non-breaking Space", "Shift+Alt+N") \
    C(TagsEntities, TagsEntitiesDoubleQuote, "&Double Quote", "Shift+Alt+'") \
    C(TagsEntities, TagsEntitiesLessThan, "&Less Than", "Shift+Alt+,") \
    C(TagsEntities, TagsEntitiesGreaterThan, "&Greater Than", "Shift+Alt+.") \
    C(TagsEntities, TagsEntitiesAmpersand, "&Ampersand", "Shift+Alt+7") \
    C(TagsEntities, TagsEntitiesCopyright, "&Copyright", "Shift+Alt+C") \
    C(TagsEntities, TagsEntitiesTrademark, "&Trademark", "Shift+Alt+T") \
    C(TagsDateTime, TagsDateTimeDate, "Date Only", "") \
    C(TagsDateTime, TagsDateTimeTime, "Time Only", "") \
    C(TagsDateTime, TagsDateTimeDateTime, "Date then Time", "Ctrl+Shift+D") \
    C(TagsDateTime, TagsDateTimeTimeDate, "Time then Date", "Ctrl+Shift+T") \
    C(TagsDateTime, TagsDateTimeSetFormat, "Cu&stomize Time/Date Formats for Above Formats...", "") \
    C(TagsDateTime, TagsDateTimeDate2, "Month/Day/Year", "") \
    C(TagsDateTime, TagsDateTimeDate3, "Date with Full Names", "") \
    C(TagsDateTime, TagsDateTimeDateTime2, "Month/Day/Year Time", "") \
    C(TagsDateTime, TagsDateTimeDateTime3, "Date (full names) Time", "") \
    /* Drag and Drop */ \
    C(DragAndDropMenu, DragDropViewDragDropWindow, "Vie&w Drag and Drop Window", "") \
    C(DragAndDropMenu, DragDropUseTool, "Use Selected &Tool on Dropped Files", "") \
    C(DragAndDropMenu, DragDropUseValidator, "Use &Validator on Dropped Files", "") \
    C(DragAndDropMenu, RevalidateLastDocument1, "&Revalidate Last Document", "F12") \
    C(DragAndDropMenu, DragDropOptions, "&Drag and Drop Options...", "") \
    /* Tools */ \
    C(Tools1, ToolsBatchWizard, "&Batch Wizard", "F2") \
    C(Tools1, ToolsLowercase, "Quick &Lowercase Tags", "Ctrl+F6") \
    C(Tools1, ToolsUppercase, "Quick &Uppercase Tags", "") \
    C(Tools1, ToolsStrip, "Quick &Remove Tags/Extract Text", "Ctrl+F8") \
    C(Tools1, ToolsTemplate, "&Template", "Ctrl+F7") \
    C(Tools1, ToolsQuote, "Quick &Quote Attribute Values", "Ctrl+F10") \
    C(Tools1, ToolsTidy, "Pretty Print/Fix Dialog...", "Ctrl+F11") \
    C(Tools1, ToolsTidyNoDialog, "Pretty Print/Fix", "Ctrl+F12") \
    C(ToolsTidyProfilesSubmenu, ReloadTidyProfiles, "Reload Profiles", "") \
    C(Hidden, TidyHelpBtn, "Help", "") \
    C(Hidden, TidyBtn, "Pretty Print and Fix", "") \
    C(Tools1, ToolsConvert, "&Convert Text File Format...", "Ctrl+F9") \
    C(Tools1, ToolsSpellCheck, "S&pell Check...", "F7") \
    C(Tools1, ToolsSpellCheckAll, "Spell Check All...", "Shift+F7") \
    C(Tools1, OptionsSpellChecker, "S&pelling Options...", "") \
    C(Tools1, EditWithUltraEdit, "Edit with UEStudio/UltraEdit", "") \
    C(Tools1, ToolsToolsOptions, "Tools &Options...", "") \
    C(Tools1, ToolsHelp, "&Help with Tools", "") \
    /* Validate */ \
    C(ValidateMenu, ToolsValidate, "Validate &Current Document", "F6") \
    C(ValidateMenu, ToolsValidateAll, "Validate &All Open Documents", "Alt+F6") \
    C(ValidateMenu, ToolsValidateWithBatchWizard, "Validate with Batch &Wizard", "Shift+F2") \
    C(ValidateMenu, ToolsValidateAllWithBatchWizard, "Validate All with Batch Wi&zard", "Alt+F2") \
    C(ValidateMenu, ValidateStyleSheetwithTopStyle1, "Validate Style Sheet with TopStyle", "") \
    /* Listed after Validate All, which holds Alt+F6 first. */ \
    C(MainViewSubmenu, ViewLog, "&View Validation Log", "Alt+F6") \
    /* Options */ \
    C(Options, OptionsEditorOptions, "&Editor Options...", "") \
    C(OptionsValidatorEngineOptions, OptionsEnableAccessibilityChecking, "Enable &Accessibility Checking", "") \
    C(OptionsValidatorEngineOptions, OptionsEnableCSSChecking, "Enable &CSS Syntax Checking", "") \
    C(OptionsValidatorEngineOptions, OptionsEnableHTMLTidy, "Enable HTML &Tidy Messages", "") \
    C(OptionsValidatorEngineOptions, OptionsEnableJavaScript, "Enable Ja&vaScript Lint Messages", "") \
    C(OptionsValidatorEngineOptions, OptionsEnableJSHint, "Enable JS&Hint Messages", "") \
    C(OptionsValidatorEngineOptions, OptionsEnableJSLint, "Enable &JSLint Messages", "") \
    C(OptionsValidatorEngineOptions, OptionsEnableMobile, "Enable &Mobile Messages", "") \
    C(OptionsValidatorEngineOptions, OptionsEnableNsgmls, "Enable &Nsgmls Messages", "") \
    C(OptionsValidatorEngineOptions, OptionsEnablePHP, "Enable &PHP Syntax Messages", "") \
    C(OptionsValidatorEngineOptions, OptionsEnableExtendedMessages, "Enable E&xtended Messages", "") \
    C(Options, OptionsOfflineMode, "O&ffline Mode", "") \
    C(OptionsValidatorEngineOptions, ToolsValidateShowValidateAllMessage, "&Display 'Validate All' Results Message", "") \
    C(OptionsValidatorEngineOptions, OptionsValidatorEngineOptions2, "Validator Engine &Options...", "Ctrl+F4") \
    C(OptionsHTMLConfigurationEditor, TBXItem3, "&Edit Configuration...", "Ctrl+F5") \
    C(OptionsHTMLConfigurationEditor, SettingsHTMLConfigLoad1, "&Load...", "Ctrl+Shift+Alt+L") \
    C(OptionsHTMLConfigurationEditor, SettingsHTMLConfigSave1, "&Save", "") \
    C(OptionsHTMLConfigurationEditor, SettingsHTMLConfigSaveAs1, "Save &As...", "") \
    C(OptionsHTMLConfigurationEditor, SettingsHTMLConfigClean1, "&Clean", "") \
    C(OptionsHTMLConfigurationEditor, SettingsHTMLConfigReset1, "&Reset", "") \
    C(OptionsHTMLConfigurationEditor, OptionsConfigurationShowAdvanced, "Show Advanced Options", "") \
    C(OptionsHTMLConfigurationEditor, OptionsHTMLConfigExportPrograms, "Export programs to file", "") \
    C(OptionsHTMLConfigurationEditor, OptionsHTMLConfigImportPrograms, "Import programs from file", "") \
    C(OptionsEditConfigurationFiles, OptionsValidatorEngineOptionsEditHTMLTidyProfiles, "&HTML Tidy Profiles", "") \
    C(OptionsEditConfigurationFiles, OptionsValidatorEngineOptionsEditLinkCheckerConfig, "&Link Checker", "") \
    C(OptionsEditConfigurationFiles, OptionsValidatorEngineOptionsEditMessageIDConfig, "&Message ID", "") \
    C(OptionsEditConfigurationFiles, OptionsValidatorEngineOptionsReloadMessageIDConfig, "&Reload Message ID Config", "") \
    C(Options, OptionsLiveSpell, "Live Spelling", "") \
    C(Options, OptionsSyntaxHighlighting, "&Syntax Highlighting", "") \
    C(OptionsTagInserter, OptionsTagInserterEdit, "&Edit Configuration", "") \
    C(OptionsTagInserter, OptionsTagInserterReload, "&Reload Configuration", "") \
    C(OptionsCSSInserter, OptionsCSSInserterEdit, "&Edit Configuration", "") \
    C(OptionsCSSInserter, OptionsCSSInserterReload, "&Reload Configuration", "") \
    C(OptionsUserInserter, OptionsUserInserterEdit, "&Edit Configuration", "") \
    C(OptionsUserInserter, OptionsUserInserterReload, "&Reload Configuration", "") \
    C(OptionsJavaScriptInserter, OptionsJavaScriptInserterEdit, "&Edit Configuration", "") \
    C(OptionsJavaScriptInserter, OptionsJavaScriptInserterReload, "&Reload Configuration", "") \
    C(OptionsPHPInserter, OptionsPHPInserterEdit, "&Edit Configuration", "") \
    C(OptionsPHPInserter, OptionsPHPInserterReload, "&Reload Configuration", "") \
    C(OptionsLogging, OptionsLoggingEnable, "&Enable Logging", "Alt+F5") \
    C(OptionsLogging, OptionsLoggingView, "&View Log", "") \
    C(OptionsLogging, OptionsLoggingDelete, "&Delete Log", "") \
    /* Help */ \
    C(HelpAbout, HelpContents, "&Help", "Ctrl+F1") \
    C(HelpAbout, HelpOnline, "&Online Help", "") \
    C(HelpAbout, HelpStartupTips, "Startup &Tips", "") \
    C(HelpAbout, CopyProgramInfoToClipboard, "Copy Program Info to Clipboard", "") \
    C(HelpAbout, HelpCheckVersion, "Check for &Updates", "") \
    C(HelpAbout, HelpAboutPYX, "&About PYX Quillox", "") \
    C(HelpLinksSubmenu, LinksPYXHome, "Ho&me Page", "") \
    C(HelpLinksSubmenu, LinksRecommendedResources, "&Recommended Resources", "") \
    C(HelpLinksSubmenu, LinksSupportForum, "Support &Forum", "") \
    C(HelpLinksSubmenu, LinksSupport, "&Support Page", "") \
    C(HelpLinksSubmenu, LinksWhatsNew, "What's &New?", "") \
    C(HelpLinksSubmenu, LinksWorldWideWebConsortium, "&World Wide Web Consortium", "") \
    C(HelpLinksAccessibilitySubmenu, LinksSection508Accessibility, "Section 508 Accessibility", "") \
    C(HelpLinksAccessibilitySubmenu, LinksWCAG10, "Web Content Accessibility Guidelines 1.0 (WCAG 1.0)", "") \
    C(HelpLinksAccessibilitySubmenu, LinksWCAG20, "Web Content Accessibility Guidelines 2.0 (WCAG 2.0)", "") \
    C(HelpLinksSpecsSubmenu, LinksSpecsAMPHTML, "AMP HTML Specification", "") \
    C(HelpLinksSpecsSubmenu, LinksSpecsCSS, "CSS Home Page (w3.org)", "") \
    C(HelpLinksSpecsSubmenu, LinksSpecsCSS1, "CSS1", "") \
    C(HelpLinksSpecsSubmenu, LinksSpecsCSS21, "CSS 2.1", "") \
    C(HelpLinksSpecsSubmenu, LinksSpecsHTML401, "HTML 4.01", "") \
    C(HelpLinksSpecsSubmenu, LinksSpecsHTML5, "HTML5 (w3.org)", "") \
    C(HelpLinksSpecsSubmenu, LinksSpecsHTML5WHATWG, "HTML5 (whatwg.org)", "") \
    C(HelpLinksSpecsSubmenu, LinksSpecsHTML51, "HTML 5.1", "") \
    C(HelpLinksSpecsSubmenu, LinksSpecsXHTML10, "XHTML 1.0", "") \
    C(HelpLinksSpecsSubmenu, LinksSpecsXHTML11, "XHTML 1.1", "") \
    /* Editor popup */ \
    C(EditorPopupMenu, EditorPopupCut, "Cut", "Ctrl+X") \
    C(EditorPopupMenu, EditorPopupCopy, "Copy", "Ctrl+C") \
    C(EditorPopupMenu, EditorPopupPaste, "Paste", "Ctrl+V") \
    C(EditorPopupMenu, EditorPopupOpenFile, "&Open File", "") \
    C(EditorPopupMenu, EditorPopupOpenLink, "Open Link", "") \
    C(EditorPopupMenu, EditorPopupCopyLink, "Copy Link", "") \
    C(EditorPopupMenu, EditorPopupReload, "&Reload", "") \
    C(EditorPopupMenu, EditorPopupValidate, "&Validate", "") \
    C(EditorPopupMenu, EditorPopupValidateWithWizard, "Validate with Wi&zard", "") \
    C(EditorPopupMenu, EditorPopupSpellCheck, "S&pell Check", "") \
    C(EditorPopupMenu, EditorPopupHelp, "&Help", "") \
    /* Generic edit popup */ \
    C(GenericEditPopup, GenericEditPopupCut, "Cut", "Ctrl+X") \
    C(GenericEditPopup, GenericEditPopupCopy, "Copy", "Ctrl+C") \
    C(GenericEditPopup, GenericEditPopupPaste, "Paste", "Ctrl+V") \
    C(GenericEditPopup, GenericEditPopupSelectAll, "Select All", "") \
    C(GenericEditPopup, GenericEditPopupPrint, "Print", "") \
    C(GenericEditPopup, GenericEditPopupOpenLink, "Open Link", "") \
    C(GenericEditPopup, GenericEditPopupCopyLink, "Copy Link", "") \
    /* Results popup */ \
    C(ResultsPopupMenu, ResultsPopupValidateHTML, "&Validate", "") \
    C(ResultsPopupMenu, ResultsListRefresh, "&Refresh View", "") \
    C(ResultsPopupMenu, ResultsListClear, "&Clear Results", "") \
    C(ResultsPopupChangeMessageType, ResultsPopupChangeToError, "&Error", "") \
    C(ResultsPopupChangeMessageType, ResultsPopupChangeToWarning, "&Warning", "") \
    C(ResultsPopupChangeMessageType, ResultsPopupChangeToMessage, "&Message", "") \
    C(ResultsPopupChangeMessageType, ResultsPopupChangeToComment, "&Comment", "") \
    C(ResultsPopupChangeMessageType, ResultsPopupChangeToDefault, "&Default", "") \
    C(ResultsPopupMessageOptions, ResultsPopupDisableMessageUsingID, "&Disable using Message ID", "") \
    C(ResultsPopupMessageOptions, ResultsPopupDisableMessageUsingExactMatch, "Disable using E&xact Text Match", "") \
    C(ResultsPopupMessageOptions, ResultsPopupFlagOptions, "&Flag Options", "") \
    C(ResultsPopupMessageOptions, ResultsPopupMessageIDOptions, "Message ID &Options", "") \
    C(ResultsPopupMessageOptions, ResultsPopupQuickHelp, "&Quick Help", "") \
    C(ResultsPopupMenu, ResultsPopupOptionsJumpToFirst, "&Jump to First Error or Warning", "") \
    C(ResultsPopupMenu, ResultsWindowMsgSingleClickBtn, "Single &Click Focus", "") \
    C(ResultsPopupMenu, ResultsWindowSelectBtn, "&Select Text", "") \
    C(ResultsPopupMenu, ResultsPopupOptionsMsgWindowShowsAll, "Message Window Shows &All Messages", "") \
    C(ResultsPopupMenu, ResultsPopupOptionsAlwaysShowMsgWindow, "Always Show Message Window (Lock)", "") \
    C(ResultsPopupMenu, ResultsPopupHideResultsWindow, "&Hide Results Window", "") \
    C(ResultsPopupMenu, SpTBXItem9, "More &Options...", "") \
    C(ResultsPopupMenu, LinksPlayBtn, "&Check Links", "") \
    C(ResultsPopupMenu, LinksStopBtn, "&Stop Checking Links", "") \
    C(ResultsPopupMenu, LinksNetworkOptionsBtn, "&Link Checking Options", "") \
    C(ResultsPopupMenu, LinksHelpBtn, "&Help", "") \
    C(ResultsPopupMenu, ResultsPopupResetLinkCache, "&Reset Link Cache", "") \
    C(ResultsPopupMenu, ResultsPopupShowOnlyBadLinks, "Show Only Bad Links When >500", "") \
    C(ResultsPopupMenu, ResultsPopupOpenLinkInEditor, "Open Link in &Editor", "") \
    C(ResultsPopupMenu, ResultsPopupOpenLinkInBrowser, "Open Link in &Browser", "") \
    C(ResultsPopupMenu, ResultsPopupCopyLinkToClipboard, "Copy Li&nk to Clipboard", "") \
    C(ResultsPopupLinksColumns, LinksColumnsOrder, "&Order", "") \
    C(ResultsPopupLinksColumns, LinksColumnsLink, "&Link", "") \
    C(ResultsPopupLinksColumns, LinksColumnsAbsoluteURL, "&Absolute URL", "") \
    C(ResultsPopupLinksColumns, LinksColumnsType, "&Type", "") \
    C(ResultsPopupLinksColumns, LinksColumnsBytes, "&Bytes", "") \
    C(ResultsPopupLinksColumns, LinksColumnsContentType, "&Content-Type", "") \
    C(ResultsPopupLinksColumns, LinksColumnsComment, "Co&mment", "") \
    C(ResultsPopupLinksColumns, LinksColumnsAll, "All", "") \
    C(ResultsPopupLinksColumns, LinksColumnsDefault, "&Default", "") \
    C(ResultsPopupMenu, ResultsPopupExportLinksAll, "E&xport Links to Text (all)", "") \
    C(ResultsPopupMenu, ResultsPopupExportLinksBad, "Export Links to Text (bad)", "") \
    C(ResultsPopupMenu, ResultsPopupExportLinksCSVAll, "Export Links to CSV (all)", "") \
    C(ResultsPopupCopyToClipboardMenu, ResultsPopupCopyToClipboard, "As &Text", "") \
    C(ResultsPopupCopyToClipboardMenu, ResultsPopupCopyToClipboardInCSV, "As &CSV", "") \
    C(ResultsPopupCopyToClipboardMenu, ResultsPopupCopyToClipboardInXML, "As &XML", "") \
    C(ResultsPopupCopyToClipboardMenu, ResultsPopupCopySelectedToClipboardInText, "&Selected Only", "") \
    C(ResultsPopupSaveToFileMenu, ResultsPopupSaveToFileAsText, "As &Text", "") \
    C(ResultsPopupSaveToFileMenu, ResultsPopupSaveToFileAsCSV, "As &CSV", "") \
    C(ResultsPopupSaveToFileMenu, ResultsPopupSaveToFileAsXML, "As &XML", "") \
    /* Results tabs, open documents, status bar, shell list, link panel */ \
    C(ResultsTabsPopup, HideResultsWindow, "&Hide Results Window", "") \
    C(OpenDocsPopup, OpenedSave, "&Save", "") \
    C(OpenDocsPopup, OpenedClose, "&Close", "") \
    C(OpenDocsPopup, OpenedValidateAll, "&Validate All", "") \
    C(OpenDocsPopup, OpenedCopyPath, "Copy as Path", "") \
    C(OpenDocsPopup, OpenedAutoSize, "&AutoSize Columns", "") \
    C(OpenDocsPopup, OpenedRefresh, "&Refresh", "") \
    C(StatusBarPopupMenu, HideStatusBar, "&Hide Status Bar", "") \
    C(ShellListPopupMenu, ShellListRefresh, "&Refresh", "") \
    C(ShellListPopupMenu, ShellListNewFolder, "&New Folder", "") \
    C(LinkInfoPanelPopupMenu, HideLinkInfoPanel, "&Hide Link Information Panel", "") \
    /* Web browser */ \
    C(WBOptionsPopup, WBBackBtn, "Back", "") \
    C(WBOptionsPopup, WBForwardBtn, "Forward", "") \
    C(WBOptionsPopup, WBStopBtn, "Stop", "") \
    C(WBOptionsPopup, WBRefreshBtn, "Refresh", "") \
    C(WBOptionsPopup, WBGoButton, "Go", "") \
    C(WBOptionsPopup, WBOptionsPreview, "&Preview Mode", "") \
    C(WBOptionsPopup, WBOptionsBrowse, "&Browse Mode", "") \
    C(WBOptionsPopup, WBOptionsAutoRefresh, "Auto &Refresh in Preview Mode", "") \
    C(WBOptionsPopup, WBOptionsAutoValidate, "Auto &Validate in Browse Mode", "") \
    C(WBOptionsPopup, WBOptionsStatusBar, "View S&tatus Bar", "") \
    C(WBOptionsPopup, WBOptionsHideWhenInactive, "Hide When Inactive", "") \
    C(WBOptionsPopup, WBOptionsSilentMode, "Silent Mode", "") \
    C(WBOptionsPathMapping, WBOptionsPathMappingEnable, "Enable Path &Mapping", "") \
    C(WBOptionsPathMapping, WBOptionsPathMappingInternalLinks, "Map Internal Links", "") \
    C(WBOptionsPathMapping, WBOptionsPathMappingNavUrl, "Map Navigated URL Only", "") \
    C(WBOptionsPathMapping, WBOptionsPathMappingOptions, "Path Mapping &Options...", "") \
    C(WBOptionsQuickDock, WBOptionsQuickDockBottom, "&Bottom", "") \
    C(WBOptionsQuickDock, WBOptionsQuickDockLeft, "&Left", "") \
    C(WBOptionsQuickDock, WBOptionsQuickDockRight, "&Right", "") \
    C(WBOptionsQuickDock, WBOptionsQuickDockTab, "&Tab", "") \
    C(WBOptionsQuickDock, WBOptionsQuickDockUndock, "&Undock", "") \
    C(WBOptionsPopup, WBOptionsFind, "&Find (on This Page)...", "") \
    C(WBOptionsPopup, WBOptionsPrint, "Pri&nt", "") \
    C(WBOptionsPopup, WBOptionsClearHistory, "Reset Browser History", "") \
    C(WBOptionsPopup, WBHelpBtn, "&Help with Integrated Web Browser", "") \
    C(WBOptionsPopup, WBOptionsQuickHelp, "Q&uick Help", "")
// clang-format on

// The object names as constants, one per menu and command.
namespace cmd {
// Uses only the name: M(MenuBar, Edit1, "&Edit") becomes a constant Edit1 holding the text
// "Edit1". The parent is dropped, so MenuBar, Popup and Hidden get no constants and code that
// expands the lists must deal with those words itself. The "..." takes whatever follows the name,
// so a further column at the end of the rows would not disturb this macro. "inline" gives one
// shared array across all sources that include the header. Renaming an entry changes both the
// constant and its text, so code that spells the name as a plain string would no longer match.
#define QX_NAME_CONSTANT(parent, name, ...) inline constexpr char name[] = #name;
// Menus and commands expand into the same namespace, so a name must be unique across both lists; a
// command named like a menu, say a second Edit1, stops the build here. The same check catches a
// command listed twice. QX_SUBMENU_PLACES and QX_SHARED_ITEMS are not expanded here, as their rows
// only refer to names already defined by these two lists. The helper macros are undefined
// afterwards to keep them out of the including sources, while the lists themselves stay defined
// for other expansions.
QX_MENUS(QX_NAME_CONSTANT)
#define QX_COMMAND_CONSTANT(menu, name, ...) inline constexpr char name[] = #name;
QX_COMMANDS(QX_COMMAND_CONSTANT)
#undef QX_COMMAND_CONSTANT
#undef QX_NAME_CONSTANT
} // namespace cmd
