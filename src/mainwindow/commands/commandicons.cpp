/*
 * Gives the main window's commands their icon names and prepares Qt's icon lookup so that those
 * names can be found. The table pairs command object names with theme icon names, and the lookup
 * returns a name, not an icon, so it does not depend on the set-up. The set-up changes QIcon's
 * process-wide theme name, fallback name and search paths. An icon made from a returned name
 * depends on that state, which is the only link between the two functions.
 */
#include "mainwindow/commands/commandicons.h"

#include "mainwindow/commands/commandids.h"

#include <QIcon>
#include <QStandardPaths>

#include <string_view>

namespace {

// Qt finds a theme by the folder of this name under a search path, so the text must match the
// installed folder's name.
constexpr const char16_t *kFallbackTheme = u"breeze";

// Both members point to constant text that lives as long as the program, so rows own nothing and
// pointers from them may be kept.
struct IconRow {
    const char *command;
    const char *icon;
};

// Command names are constants, so a misspelt one fails to compile; an icon name is plain text, and
// a misspelt one only shows up as a missing icon. Several commands may share an icon, as the three
// Cut commands share "edit-cut". If a command were listed twice, the first row would win.
constexpr IconRow kIcons[] = {
    {cmd::FileNew, "document-new"},
    {cmd::FileOpen, "document-open"},
    {cmd::FileOpenFromTheWeb, "document-open-remote"},
    {cmd::FileReload, "view-refresh"},
    {cmd::FileClose, "document-close"},
    {cmd::FileSave, "document-save"},
    {cmd::FileSaveAs, "document-save-as"},
    {cmd::FileSaveAll, "document-save-all"},
    {cmd::FilePrint, "document-print"},
    {cmd::FilePrintPreview, "document-print-preview"},
    {cmd::FilePageSetup, "document-page-setup"},
    {cmd::FileExit, "application-exit"},
    {cmd::EditUndo, "edit-undo"},
    {cmd::EditRedo, "edit-redo"},
    {cmd::EditCut, "edit-cut"},
    {cmd::EditCopy, "edit-copy"},
    {cmd::EditPaste, "edit-paste"},
    {cmd::EditSelectAll, "edit-select-all"},
    {cmd::EditGoToLine, "go-jump"},
    {cmd::EditorPopupCut, "edit-cut"},
    {cmd::EditorPopupCopy, "edit-copy"},
    {cmd::EditorPopupPaste, "edit-paste"},
    {cmd::GenericEditPopupCut, "edit-cut"},
    {cmd::GenericEditPopupCopy, "edit-copy"},
    {cmd::GenericEditPopupPaste, "edit-paste"},
    {cmd::IndentBtn, "format-indent-more"},
    {cmd::UnindentBtn, "format-indent-less"},
    {cmd::SearchFind, "edit-find"},
    {cmd::SearchReplace, "edit-find-replace"},
    {cmd::SearchFindAgain, "go-down-search"},
    {cmd::SearchFindReverse, "go-up-search"},
    {cmd::ViewNextMessage, "go-down"},
    {cmd::ViewPreviousMessage, "go-up"},
    {cmd::ViewSplitView, "view-split-left-right"},
    {cmd::ViewHorzSplitBtn, "view-split-top-bottom"},
    {cmd::ViewFullScreen, "view-fullscreen"},
    {cmd::OptionsWordWrap, "text-wrap"},
    {cmd::ViewWebBrowser, "internet-web-browser"},
    {cmd::ToolsValidate, "checkmark"},
    {cmd::TidyBtn, "format-justify-fill"},
    {cmd::ToolsSpellCheck, "tools-check-spelling"},
    {cmd::OptionsEditorOptions, "configure"},
    {cmd::HelpContents, "help-contents"},
    {cmd::HelpAboutPYX, "help-about"},
    {cmd::WBBackBtn, "go-previous"},
    {cmd::WBForwardBtn, "go-next"},
    {cmd::WBStopBtn, "process-stop"},
    {cmd::WBRefreshBtn, "view-refresh"},
};

} // namespace

// May run more than once: the names are simply set again and folders already in the search paths
// are not added twice.
void setupIconTheme()
{
    // Without a desktop theme the fallback is the theme: a theme with none
    // in its place has nothing to fall back from.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QString::fromUtf16(kFallbackTheme));
    // Set in every case, because a desktop theme that is present may still lack some of the names
    // in kIcons.
    QIcon::setFallbackThemeName(QString::fromUtf16(kFallbackTheme));
    // Starts from the present paths so that the platform's own folders and Qt's built-in ones stay
    // in the list.
    QStringList paths = QIcon::themeSearchPaths();
    // Gives only "icons" folders that exist, in the user's and the system's data locations; with
    // none found, the paths are set back unchanged.
    for (const QString &folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons"_qs, QStandardPaths::LocateDirectory)) {
        // An exact text comparison; a new folder goes to the front and is searched before those
        // already listed.
        if (!paths.contains(folder))
            paths.prepend(folder);
    }
    // Also makes icons already asked for look again.
    QIcon::setThemeSearchPaths(paths);
}

// Expects a null-terminated object name, not null, since the comparison reads its text. The result
// is static text that the caller must not free.
const char *commandIconName(const char *command)
{
    // A plain scan from the top is enough for a table this short, and rows need no sorting.
    for (const IconRow &row : kIcons) {
        // Compares the characters and not the pointers, so a name built at run time matches too.
        // The match is whole and case-sensitive: "filenew" does not find FileNew.
        if (std::string_view(row.command) == command)
            return row.icon;
    }
    // Reached by every command without a row, such as cmd::FileReloadAll, so callers must test for
    // null before making an icon.
    return nullptr;
}
