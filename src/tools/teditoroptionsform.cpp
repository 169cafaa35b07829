/*
 * Edits the settings of the editor, the results window and start-up in one dialog. Static tables
 * describe the page tree, check boxes and number fields; the constructor turns them into widgets
 * that other methods find again by object name. FormShow copies the live settings into private
 * ones and sets the controls from them. Check boxes, fonts and colors then change the copies,
 * while text fields, combo boxes and radio buttons are read by OKBtnClick, which writes everything
 * back. The File Types and Fonts pages are filled on their first visit, which needs the copies to
 * be loaded.
 */
#include "tools/teditoroptionsform.h"

#include "core/editorsettings.h"
#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/shellintegration.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/windowplacement.h"
#include "documents/editor/editdocument.h"
#include "documents/schemes/parserclass.h"
#include "documents/schemes/schemelibrary.h"
#include "engine_ids.h"
#include "tools/teditparserform.h"
#include "tools/tjyxtipform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <map>
#include <span>

namespace {

using Word = TEditorOptionsForm::Word;

// ---- pages ----

struct PageRow {
    // Serves as the tree text, the object name of the page widget and the search key of pageRow.
    // It must be unique here, and renaming a page means changing the check box, number and extras
    // tables that refer to it as well.
    const char16_t *name;
    // A parent has to stand above its children in kPages, because buildTree looks it up among the
    // nodes it has already made.
    const char16_t *parent; // null: a top-level node
    // Null in the rows that have no options of their own; helpTopic then uses the general topic.
    const char16_t *helpTopic;
};

constexpr const char16_t *kEditorNode = u"Editor";
constexpr const char16_t *kFilesNode = u"Files";
constexpr const char16_t *kBlankPage = u"";
// This page and the next two are also named by constants because code outside the tables refers to
// them, either to fill them on first use or to open the dialog on them.
constexpr const char16_t *kFileTypesPage = u"File Types";
constexpr const char16_t *kFontsPage = u"Fonts and Colors";
constexpr const char16_t *kResultsPage = u"Results Window";
constexpr const char16_t *kBlankText = u"Please select a page that contains options to configure.";
constexpr const char16_t *kEditorHeader = u"Please select an options page";
constexpr const char16_t *kDefaultHelpTopic = u"editor_options.htm";

// The tree in its order; "Editor" and "Files" show the blank page. There is
// no Internet Explorer page: no browser here reads its View Source setting.
const PageRow kPages[] = {
    {u"Clipboard", nullptr, u"editor_clipboard_node.htm"},
    {kEditorNode, nullptr, nullptr},
    {u"Document Tabs", kEditorNode, u"editor_document_tabs_node.htm"},
    {kFontsPage, kEditorNode, u"editor_fonts_and_colors_node.htm"},
    {u"HTML/Autotype", kEditorNode, u"editor_html_node.htm"},
    {u"Line Highlighting", kEditorNode, u"editor_line_highlighting_node.htm"},
    {u"Other Editor", kEditorNode, u"editor_other_editor_node.htm"},
    {u"Spell Checking", kEditorNode, u"editor_spelling_node.htm"},
    {kFilesNode, nullptr, nullptr},
    {u"File Associations", kFilesNode, u"editor_file_associations_node.htm"},
    {u"File Options", kFilesNode, u"editor_file_options_node.htm"},
    {kFileTypesPage, kFilesNode, u"editor_file_types_node.htm"},
    {u"Link Checking", nullptr, u"editor_link_checking_node.htm"},
    {u"Miscellaneous", nullptr, u"editor_miscellaneous_node.htm"},
    {kResultsPage, nullptr, u"editor_results_window_node.htm"},
    {u"Startup", nullptr, u"editor_startup_node.htm"},
    {u"Web Browser", nullptr, u"editor_web_browser_node.htm"},
};

// Compares the texts and not the pointers, so a name read back from a tree item is recognized too.
bool isBlankNode(const QString &name) { return name == QStringView(kEditorNode) || name == QStringView(kFilesNode); }

// Finds a page by its exact name, upper and lower case included. The result is null for an unknown
// name, and callers have to test for that.
const PageRow *pageRow(const QString &name)
{
    for (const PageRow &row : kPages) {
        if (name == QStringView(row.name))
            return &row;
    }
    return nullptr;
}

// ---- check boxes: one row each, in page order; a row without a name is a
// label above the boxes that follow ----

struct CheckRow {
    // Must match a name in kPages exactly. A row whose page is not found there simply produces no
    // box.
    const char16_t *page;
    // The object name by which setControlsFromCopies and askToEnable find the box again, so it has
    // to be unique in the dialog.
    const char *name;
    const char16_t *caption;
    // The word and the bit identify an option together, as the same bit value is used in several
    // words: 0x1000 is the clipboard watch in Options but the accessibility messages in
    // Interface2. Code that looks for a particular option has to compare both.
    Word word;
    // A mask with a single bit set. Label rows have 0 here, since no box is made for them.
    uint32_t bit;
};

constexpr uint32_t kOptWatchClipboard = 0x1000;
constexpr uint32_t kOptClipboardValidate = 0x2000;
constexpr uint32_t kOptClipboardForeground = 0x4000;
constexpr uint32_t kOptClipboardPyxclip = 0x8000;
constexpr uint32_t kIface3LiveSpelling = 0x80;
constexpr uint32_t kIface3PasswordSecurity = 0x40;
// Used by the table and by the color buttons alike, so that askToEnable can find the box that
// belongs to the option it switches on.
constexpr uint32_t kIface4CurrentLine = 0x100000;
constexpr uint32_t kIface4FocusLine = 0x400000;

// Boxes appear on a page in the order of their rows. One new row is enough for a new option:
// creating the box, loading it, reacting to clicks and storing it on OK all follow from the word
// and the bit. Two rows must not share the same bit of the same word, or the boxes would show and
// change one setting.
const CheckRow kChecks[] = {
    {u"Clipboard", "WatchClipboardCheckBox",
     u"&Watch the clipboard for HTML documents and open a new tab when detected (default: unchecked)", Word::Options,
     kOptWatchClipboard},
    {u"Clipboard", "ClipboardValidateCheckBox", u"Auto &validate documents from the clipboard (default: unchecked)",
     Word::Options, kOptClipboardValidate},
    {u"Clipboard", "ClipboardForegroundCheckBox",
     u"Bring application to &foreground when opening a new document tab (default: unchecked)", Word::Options,
     kOptClipboardForeground},
    {u"Clipboard", "ClipboardPyxclipCheckBox", u"Limit to only documents starting with the special <&pyxclip> tag",
     Word::Options, kOptClipboardPyxclip},
    {u"Document Tabs", "ColorTabsCheckBox",
     u"&Color tabs based on validation errors and warnings (default: checked)", Word::Interface5, 0x20000},
    {u"Document Tabs", "MultiLineTabsCheckBox", u"Use &multi-line tabs (default: checked)", Word::Interface5, 0x4000},
    {u"HTML/Autotype", "UppercaseTagsCheckBox",
     u"&Insert HTML tags in uppercase (may not change case in XHTML documents) (default: unchecked)", Word::Options,
     0x400},
    {u"HTML/Autotype", "StrongEmCheckBox",
     u"&Use Ctrl+B for <strong> (instead of <b>) and Ctrl+I for <em> (instead of <i>) (default: checked)",
     Word::Interface3, 0x4000000},
    {u"HTML/Autotype", nullptr, u"End tag completion:", Word::Options, 0},
    {u"HTML/Autotype", "AutoCompleteEndTagsCheckBox",
     u"Auto-&complete end tags (example: automatically type \"p>\" when \"</\" is typed) (default: checked)",
     Word::Interface4, 0x10000000},
    {u"HTML/Autotype", "AutoTypeEndTagsCheckBox",
     u"Auto-&type end tags (example: automatically type \"</p>\" when \"<p>\" is typed) (default: unchecked)",
     Word::Interface3, 0x400},
    {u"Line Highlighting", nullptr, u"Highlight:", Word::Options, 0},
    {u"Line Highlighting", "ErrorLinesCheckBox", u"&Error lines in maroon (default: checked)", Word::Options,
     0x1000000},
    {u"Line Highlighting", "WarningLinesCheckBox", u"&Warnings lines in yellow (default: checked)", Word::Options,
     0x2000000},
    {u"Line Highlighting", "MessageLinesCheckBox",
     u"&Message (not errors or warnings) lines in blue (default: checked)", Word::Options, 0x100000},
    {u"Line Highlighting", "ResultsWindowLinesCheckBox",
     u"&Highlight validator message lines only when showing the Results Window (default: checked)",
     Word::Interface5, 0x10000},
    {u"Line Highlighting", "CurrentLineCheckBox",
     u"C&urrent line - highlight line that cursor is on (default: checked)", Word::Interface4, kIface4CurrentLine},
    {u"Line Highlighting", "FocusLineCheckBox",
     u"F&ocus line - highlight line that cursor is moving to (makes the line easier to find) (default: checked)",
     Word::Interface4, kIface4FocusLine},
    {u"Other Editor", "AutoIndentCheckBox",
     u"&Auto Indent - ENTER puts cursor under first non-whitespace char in previous line (default: checked)",
     Word::Interface40, 0x800000},
    {u"Other Editor", "SmartIndentCheckBox",
     u"&Smart Indent/Unindent - consider previous lines when indenting or unindenting (default: checked)",
     Word::Interface4, 0x4000000},
    {u"Other Editor", "BackUnindentsCheckBox",
     u"&Back Unindents - BACKSPACE aligns the cursor to the previous indentation level (default: checked)",
     Word::Interface40, 0x4000000},
    {u"Other Editor", "UseTabCharCheckBox",
     u"&Use Tab Character - TAB uses the actual tab character instead of spaces (default: unchecked)",
     Word::Interface40, 0x20000000},
    {u"Other Editor", "TrailingSpacesCheckBox",
     u"L&eave Trailing Spaces - ENTER keeps whitespace at the end of the line (default: checked)", Word::Interface3,
     0x1},
    {u"Other Editor", "CursorBoundCheckBox",
     u"Cursor B&ound to Chars - cursor passes through tabs and can't go past end of line (default: checked)",
     Word::Interface40, 0x20000},
    {u"Other Editor", "WrapAtMarginCheckBox",
     u"&Wrap at Margin - if word wrap is on, wrap at the right margin (default: unchecked)", Word::Interface40,
     0x200000},
    {u"Spell Checking", "LiveSpellingCheckBox",
     u"&Live Spelling - underline misspelled words with a squiggly red line (default: checked)", Word::Interface3,
     kIface3LiveSpelling},
    {u"File Options", "RevalidateReloadedCheckBox", u"&Revalidate documents when reloaded (default: checked)",
     Word::Interface2, 0x20000000},
    {u"File Options", "SaveBeforeViewerCheckBox",
     u"&Save documents (don't ask to save) before viewing them with an external viewer (default: unchecked)",
     Word::Options, 0x800},
    {u"File Options", "ValidateOpenedCheckBox",
     u"&Validate documents when opened (recognized document types only) (default: unchecked)", Word::Interface2, 0x2},
    {u"File Options", "CheckAllOnDiskCheckBox",
     u"&Check ALL opened documents for changes on disk when receiving focus (default: checked)", Word::Interface5,
     0x8000},
    {u"Link Checking", "SendCredentialsCheckBox",
     u"&Send usernames and passwords when only domains match (default: unchecked)", Word::Interface2, 0x1},
    {u"Link Checking", "BackgroundLinkCheckCheckBox",
     u"&Automatically check links in the background (default: checked)", Word::Interface2, 0x800000},
    {u"Miscellaneous", "DynamicRefreshCheckBox",
     u"Enable &dynamic refresh in the Shell Windows (default: unchecked)", Word::Interface2, 0x100},
    {u"Miscellaneous", "OneClickFocusCheckBox",
     u"Enable &one-click focus on editor in Structure Window (hold Ctrl to reverse behavior) (default: checked)",
     Word::Interface5, 0x200},
    {u"Miscellaneous", "PasswordSecurityCheckBox",
     u"Enable &password security (don't store passwords) (default: checked)", Word::Interface3,
     kIface3PasswordSecurity},
    {u"Miscellaneous", "AutoUpdateCheckBox",
     u"Enable auto &update (updates are downloaded and ran by PYX Quillox) (default: checked)", Word::Interface5,
     0x400000},
    {kResultsPage, nullptr, u"Include in Main tab:", Word::Options, 0},
    {kResultsPage, "GroupedMessagesCheckBox", u"&Grouped messages (default: unchecked)", Word::Interface2, 0x10},
    {kResultsPage, "AccessibilityMessagesCheckBox", u"&Accessibility messages (default: unchecked)",
     Word::Interface2, 0x1000},
    {kResultsPage, "StyleMessagesCheckBox", u"&Style messages (default: unchecked)", Word::Interface2, 0x40},
    {kResultsPage, "SortMessagesCheckBox", u"So&rt messages in the Main tab by message type (default: unchecked)",
     Word::Interface2, 0x20},
    {kResultsPage, "JumpToFirstCheckBox",
     u"Automatically &jump to the first error or warning message after validating (default: checked)",
     Word::Interface2, 0x2000000},
    {kResultsPage, "LargerFontCheckBox", u"&Use a larger font size (default: unchecked)", Word::Interface4, 0x40},
    {u"Startup", "ShowSplashCheckBox",
     u"Show &splash/status window (disabling may slightly decrease startup time) (default: checked)",
     Word::Interface5, 0x100},
    {u"Startup", "StartupTipsCheckBox", u"Show startup &tips (default: checked)", Word::Tips, 0x2},
    {u"Startup", "CheckVersionCheckBox", u"&Periodically ask to check for a new version (default: checked)",
     Word::Options, 0x8000000},
    {u"Startup", "SeparateInstanceCheckBox",
     u"&If an instance of PYX is already running then ask to run a separate instance (default: checked)",
     Word::Interface2, 0x10000000},
    {u"Startup", "ReopenDocumentsCheckBox",
     u"Re&open documents that were open at the last shutdown (default: checked)", Word::Options, 0x400000},
    {u"Startup", "ScratchPadsCheckBox", u"&Load scratch pads at startup (and save them at shutdown) (default: checked)",
     Word::Options, 0x800000},
    {u"Web Browser", nullptr, u"When in preview mode:", Word::Options, 0},
    {u"Web Browser", "AutoRefreshBrowserCheckBox", u"&Automatically refresh the web browser (default: unchecked)",
     Word::Interface2, 0x80000},
    {u"Web Browser", "RefreshOnSaveCheckBox", u"&Refresh browser when document is saved (default: checked)",
     Word::Interface2, 0x200000},
    {u"Web Browser", "ValidateBrowserSourceCheckBox",
     u"When not in preview mode, automatically &validate the web browser source (default: checked)",
     Word::Interface2, 0x100000},
    {u"Web Browser", "HideSourceTabCheckBox", u"&Hide WB Source tab when not in use (default: unchecked)",
     Word::Interface4, 0x20},
};

// ---- numeric fields ----

struct NumberRow {
    const char16_t *page;
    // The table only creates the field. Loading it is done in setControlsFromCopies and reading it
    // in readNumbers or OKBtnClick, so a new row needs an entry in both places.
    const char *name;
    const char16_t *caption;
};

// The smallest accepted values are not given here. They are applied on OK, by readNumbers and, for
// MaxDocsEdit, by OKBtnClick.
const NumberRow kNumbers[] = {
    {u"Document Tabs", "MaxDocsEdit",
     u"Max &documents open before switching to single-line tabs (default: 100)"},
    {u"Line Highlighting", "FocusTimeEdit", u"Focus &time for \"focus line\" option (milliseconds) (default: 500)"},
    {u"Other Editor", "TabWidthEdit", u"&Tab width (default: 4)"},
    {u"Other Editor", "IndentWidthEdit", u"I&ndent width (default: 1)"},
    {u"Other Editor", "RightMarginEdit", u"&Right margin (default: 80)"},
    {u"Other Editor", "MaxLineLengthEdit", u"Ma&ximum line length to parse (default: 2000)"},
};

// Radio items and the stored values they stand for, in item order.
constexpr int32_t kSaveFormats[] = {1, 3, 2};
// Here the stored value is the item's position plus one. kSaveFormats above does not follow that
// pattern: its second item, Macintosh, is stored as 3 and its third, UNIX, as 2.
constexpr int32_t kDocChangeActions[] = {1, 2, 3};

// ---- helpers ----

QColor colorOf(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// The inverse of colorOf: red goes into the lowest byte, green into the next and blue into the
// third. Yellow, with red 255, green 255 and blue 0, gives 255 + 65280 = 65535, which is 0xFFFF.
// Transparency is not kept.
int32_t bgrOf(const QColor &c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

void storeFont(EditorFontSpec &spec, const QFont &font)
{
    spec.name.setQString(font.family());
    // A font whose size was set in pixels reports a point size of -1. The size stored before is
    // kept in that case.
    spec.size = font.pointSize() > 0 ? font.pointSize() : spec.size;
    spec.style = (font.bold() ? EditorFontSpec::kBold : 0) | (font.italic() ? EditorFontSpec::kItalic : 0) |
                 (font.underline() ? EditorFontSpec::kUnderline : 0) |
                 (font.strikeOut() ? EditorFontSpec::kStrikeOut : 0);
}

// Leaves the other bits of the word as they are, which matters because one word holds options from
// several pages.
void setBit(uint32_t &word, uint32_t bit, bool on) { word = on ? word | bit : word & ~bit; }

QLineEdit *digitsOnly(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The pattern keeps out signs, blanks and letters but allows an empty field and puts no limit
    // on the length. wholeNumberAtLeast therefore still has to handle an empty text and a number
    // too big for an int.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_qs), edit));
    return edit;
}

QLabel *noteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Shows a text such as the <pyxclip> tag as it is written. With automatic detection a label
    // could take it for markup and hide it.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// winId() creates the native window if it does not exist yet, so there is a handle even before the
// dialog has been shown.
intptr_t handleOf(QWidget *w) { return intptr_t(w->winId()); }

void showHelpTopic(QWidget *owner, const QString &topic)
{
    // Help does nothing when the engine does not offer this entry point. The text pointer that is
    // passed belongs to topic and stays valid for the length of the call.
    if (pyx.PYXDisplayHelpW)
        pyx.PYXDisplayHelpW(handleOf(owner), qx::engine::id::kHelpTopic,
                            reinterpret_cast<const char16_t *>(topic.utf16()), 0);
}

constexpr const char16_t *kFontColorTip =
    u"Please note that the font color setting has a different effect depending on whether or not syntax "
    u"highlighting is being used. If syntax highlighting is not being used, then the entire document text will be "
    u"the font color. If syntax highlighting is being used, then only certain portions of the document text may be "
    u"affected by the font color setting.";
// A set bit means that the tip may still be shown. ChangeColorBtnClick takes a cleared bit as the
// user's choice not to see it again.
constexpr uint32_t kFontColorTipBit = 0x80000;

// The first of three markers, and below it the first of three indicators. A line kind is added to
// the base minus one: a warning line, kind 2, gets marker 2 and indicator 9. Scintilla leaves
// indicators from 8 upwards to the application and uses the lower ones for lexers.
constexpr int kSampleErrorMarker = 1;
constexpr int kSampleTextIndicator = 8;

} // namespace

// ---- free functions ----

std::optional<int32_t> wholeNumberAtLeast(const QString &text, int32_t minimum)
{
    bool ok = false;
    // The conversion fails on an empty text, on anything that is not a number and on a value
    // outside the int range. All of these give no result, just like a number below the minimum.
    // With a minimum of 2, the text " 80 " gives 80 and "1" gives nothing, so the caller can keep
    // its old value.
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < minimum)
        return std::nullopt;
    return n;
}

// Finds the lines to be colored by their words and not by their numbers, so lines can be added to
// the sample text without adjusting anything else. The result is 1 for an error line, 2 for a
// warning line, 3 for a message line and 0 for the rest.
int sampleLineKind(const QString &line)
{
    // Most lines leave here. The blank before the word is required, so "errorline" written as one
    // word is not marked.
    if (!line.contains(u" line"))
        return 0;
    // Reduces the line to its letters in lower case, which removes indents, blanks and the line
    // end. " error line" becomes "errorline" and matches, while "A tab before this line." becomes
    // "atabbeforethisline" and matches none of the three.
    QString letters;
    for (const QChar c : line) {
        if (c.isLetter())
            letters += c.toLower();
    }
    if (letters.contains(u"errorline"))
        return 1;
    if (letters.contains(u"warningline"))
        return 2;
    return letters.contains(u"messageline") ? 3 : 0;
}

// The three short lines inside the HTML comment are the ones sampleLineKind looks for; without
// them the sample would show no error, warning or message colors. The remaining text lets the user
// judge markup, a style sheet and several alphabets in the chosen font.
QString editorOptionsSampleText()
{
    return uR"(<!DOCTYPE html>
<html lang="en">
<head>
<title>Sample Document</title>
<!--
 error line
 warning line
 message line
-->
<style>
body { color: black; background: white; }
</style>
</head>
<body>
<p>The quick brown fox jumps over the lazy dog. 0123456789</p>
<pre>
Latin-1:  ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞß àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿ
Greek:    ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ αβγδεζηθικλμνξοπρστυφχψω
Cyrillic: АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдежзийклмнопрстуфхцчшщъыьэюя
© U+00A9 COPYRIGHT SIGN          ® U+00AE REGISTERED SIGN
™ U+2122 TRADE MARK SIGN         € U+20AC EURO SIGN
— U+2014 EM DASH                 – U+2013 EN DASH
“ U+201C LEFT DOUBLE QUOTATION   ” U+201D RIGHT DOUBLE QUOTATION
• U+2022 BULLET                  … U+2026 HORIZONTAL ELLIPSIS
	A tab before this line.
</pre>
</body>
</html>
)"_qs;
}

// ---- construction ----

TEditorOptionsForm::TEditorOptionsForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(u"EditorOptionsForm"_qs);
    setWindowTitle(u"Editor Options"_qs);
    setMinimumSize(scaleByScreenDPI(744), scaleByScreenDPI(414));

    EditorOptionsTreeView = new QTreeWidget(this);
    EditorOptionsTreeView->setObjectName(u"EditorOptionsTreeView"_qs);
    EditorOptionsTreeView->setHeaderHidden(true);
    EditorOptionsTreeView->setFixedWidth(scaleByScreenDPI(160));
    HeaderLabel = new QLabel(this);
    HeaderLabel->setObjectName(u"HeaderLabel"_qs);
    HeaderLabel->setTextFormat(Qt::PlainText);
    QFont headerFont = HeaderLabel->font();
    headerFont.setBold(true);
    HeaderLabel->setFont(headerFont);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(u"Pages"_qs);
    // The note has to be the first widget added, since selectPage and currentPageName both refer
    // to it as widget 0.
    Pages->addWidget(noteLabel(QString::fromUtf16(kBlankText), Pages));
    for (const PageRow &row : kPages) {
        if (!isBlankNode(QString::fromUtf16(row.name)))
            Pages->addWidget(buildPage(QString::fromUtf16(row.name)));
    }
    // The tree selects its first row in this call, before currentItemChanged is connected below.
    // Nothing reacts to that selection, which is why the constructor calls selectPage itself near
    // its end.
    buildTree();

    auto *engineOptions = button(u"Validator Engine Options"_qs, "VEOButton", this);
    connect(engineOptions, &QPushButton::clicked, this, [this] { openEngineOptions(4, true); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"OK"_qs);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Cancel"_qs);
    buttons->button(QDialogButtonBox::Help)->setText(u"Help"_qs);
    // The settings must be stored before accept() ends the dialog. Cancel is connected straight to
    // reject(), so the private copies are then dropped unwritten.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The topic is worked out at the click, so Help follows the page that is shown at that moment.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { showHelpTopic(this, helpTopic()); });

    auto *right = new QVBoxLayout;
    right->addWidget(HeaderLabel);
    right->addWidget(Pages, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(EditorOptionsTreeView);
    top->addLayout(right, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(engineOptions);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    // Never narrower than its pages' longest texts, at any screen density.
    setMinimumSize(minimumSize().expandedTo(layout->totalMinimumSize()));

    // Without a current row the item is null, and the page shown stays as it is.
    connect(EditorOptionsTreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            selectPage(item->text(0));
    });
    // It opens on its first page, never on a blank one.
    selectPage(QString::fromUtf16(kPages[0].name));
    restorePlacement();
}

TEditorOptionsForm::~TEditorOptionsForm()
{
    // Saving the position here covers every way of closing the dialog: the window's place is
    // remembered after Cancel as well, although the settings are not.
    if (prg && prg->ifc)
        saveFormPlacement(prg->ifc->editorOptionsFormPosition, this, 0);
    // The sample view goes before the document it shows.
    delete SampleView;
}

void TEditorOptionsForm::restorePlacement()
{
    if (!prg || !prg->ifc)
        return;
    // A reference to the stored setting itself, so the default text made below also becomes the
    // stored position.
    StrStoreExW &stored = prg->ifc->editorOptionsFormPosition;
    if (stored.isEmpty()) {
        int32_t width = 0;
        int32_t height = 0;
        defaultWindowSize(width, height);
        int32_t left = 50;
        int32_t top = 50;
        // The dialog is centered on the main window when there is one; otherwise it starts at (50,
        // 50). With the main window at x = 100 and 1200 wide, a dialog 800 wide gets left = 100 +
        // (1200 - 800) / 2 = 300.
        if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr) {
            left = main->x() + (main->width() - width) / 2;
            top = main->y() + (main->height() - height) / 2;
        }
        // Written in the same text form as a saved position, so that restoreFormPlacement handles
        // the first opening and the later ones in the same way.
        stored.setQString(u"1,4,%1,%2,%3,%4,"_qs.arg(left).arg(top).arg(width).arg(height));
    }
    restoreFormPlacement(stored, this);
}

void TEditorOptionsForm::buildTree()
{
    std::map<QString, QTreeWidgetItem *> nodes;
    for (const PageRow &row : kPages) {
        const QString name = QString::fromUtf16(row.name);
        // at() throws when the parent has not been made yet, so a wrongly ordered kPages shows up
        // as soon as the dialog is built.
        QTreeWidgetItem *item = row.parent ? new QTreeWidgetItem(nodes.at(QString::fromUtf16(row.parent)))
                                           : new QTreeWidgetItem(EditorOptionsTreeView);
        item->setText(0, name);
        nodes[name] = item;
    }
    EditorOptionsTreeView->expandAll();
    // Needs the signal to be unconnected, as it is during construction: selecting a row would
    // otherwise already switch pages.
    EditorOptionsTreeView->setCurrentItem(nodes.at(QString::fromUtf16(kPages[0].name)));
}

QWidget *TEditorOptionsForm::buildPage(const QString &name)
{
    auto *page = new QWidget(Pages);
    // selectPage looks the widget up by this name, and currentPageName returns it.
    page->setObjectName(name);
    // The layout has to be set before the two calls below, because both obtain it again through
    // widget->layout().
    auto *layout = new QVBoxLayout(page);
    addCheckBoxes(name, page);
    // The extras go under the check boxes and number fields. The stretch that follows takes up the
    // spare height, so the controls stay together at the top.
    addPageExtras(name, page);
    layout->addStretch(1);
    return page;
}

// Goes through both whole tables for each page and picks out the rows that belong to it. Check
// boxes come first and number fields below them, whatever the page.
void TEditorOptionsForm::addCheckBoxes(const QString &page, QWidget *widget)
{
    auto *layout = static_cast<QVBoxLayout *>(widget->layout());
    for (const CheckRow &row : kChecks) {
        if (page != QStringView(row.page))
            continue;
        if (!row.name) {
            layout->addWidget(noteLabel(QString::fromUtf16(row.caption), widget));
            continue;
        }
        auto *box = new QCheckBox(QString::fromUtf16(row.caption), widget);
        box->setObjectName(QString::fromLatin1(row.name));
        layout->addWidget(box);
        // Points into the constant table, which lasts as long as the program, so the click handler
        // can keep the pointer after this loop has ended.
        const CheckRow *r = &row;
        // clicked is sent for the user's own clicks and not for setChecked. Loading the boxes from
        // the copies therefore does not write to the copies or set off the extra steps below.
        connect(box, &QCheckBox::clicked, this, [this, r](bool on) {
            setBit(privateWord(r->word), r->bit, on);
            // This option does not wait for OK: the live bit follows the box at once.
            if (r->bit == kIface3LiveSpelling && r->word == Word::Interface3)
                syncLiveSpelling();
            // These two boxes decide which other clipboard controls can be used, so the enabled
            // states are worked out again after each click on them.
            if (r->word == Word::Options && (r->bit == kOptWatchClipboard || r->bit == kOptClipboardPyxclip))
                applyClipboardEnabling();
        });
    }
    for (const NumberRow &row : kNumbers) {
        if (page != QStringView(row.page))
            continue;
        QLineEdit *edit = digitsOnly(widget, row.name);
        auto *label = new QLabel(QString::fromUtf16(row.caption), widget);
        // The buddy makes the letter after the ampersand in the caption move the focus to the
        // field, as a label cannot take it.
        label->setBuddy(edit);
        auto *line = new QHBoxLayout;
        line->addWidget(edit);
        line->addWidget(label, 1);
        edit->setMaximumWidth(scaleByScreenDPI(80));
        layout->addLayout(line);
    }
}

void TEditorOptionsForm::addPageExtras(const QString &page, QWidget *widget)
{
    using Extra = void (TEditorOptionsForm::*)(QWidget *, QVBoxLayout *);
    // Pages with controls that the tables cannot describe, each with the method that adds them. A
    // page missing from this list just has its check boxes and numbers.
    static const std::pair<const char16_t *, Extra> kExtras[] = {
        {u"Clipboard", &TEditorOptionsForm::addClipboardExtras},
        {kFontsPage, &TEditorOptionsForm::addFontsExtras},
        {u"Spell Checking", &TEditorOptionsForm::addSpellingExtras},
        {u"File Associations", &TEditorOptionsForm::addAssociationExtras},
        {u"File Options", &TEditorOptionsForm::addFileOptionExtras},
        {kFileTypesPage, &TEditorOptionsForm::addFileTypeExtras},
        {u"Link Checking", &TEditorOptionsForm::addLinkCheckingExtras},
        {kResultsPage, &TEditorOptionsForm::addResultsExtras},
        {u"Web Browser", &TEditorOptionsForm::addBrowserExtras},
    };
    // No early exit is needed, as each page name occurs once in the list.
    for (const auto &[name, extra] : kExtras) {
        if (page == QStringView(name))
            (this->*extra)(widget, static_cast<QVBoxLayout *>(widget->layout()));
    }
}

void TEditorOptionsForm::addClipboardExtras(QWidget *page, QVBoxLayout *layout)
{
    auto *label = new QLabel(u"Watch for these &start tags"_qs, page);
    auto *edit = new QLineEdit(page);
    // The field is loaded, enabled and read through this name, in setControlsFromCopies,
    // applyClipboardEnabling and OKBtnClick.
    edit->setObjectName(u"ClipboardTagsEdit"_qs);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(noteLabel(u"A copied text is opened in a new tab when it begins with one of these start tags "
                                u"(comma-separated), or with a <pyxclip> tag when the limit is on."_qs,
                                page));
}

void TEditorOptionsForm::addFontsExtras(QWidget *page, QVBoxLayout *layout)
{
    FontLabel = new QLabel(u"Font:"_qs, page);
    FontLabel->setObjectName(u"FontLabel"_qs);
    // A font family name is shown here, and it must not be interpreted as markup.
    FontLabel->setTextFormat(Qt::PlainText);
    // A label has no click signal, so eventFilter watches it and opens the font dialog when the
    // mouse button is released on it.
    FontLabel->installEventFilter(this);
    layout->addWidget(FontLabel);
    using Click = void (TEditorOptionsForm::*)();
    const struct {
        const char16_t *caption;
        const char *name;
        Click click;
    } buttons[] = {
        {u"Choose &Font...", "ChangeFontBtn", &TEditorOptionsForm::ChangeFontBtnClick},
        {u"Font &Color...", "ChangeColorBtn", &TEditorOptionsForm::ChangeColorBtnClick},
        {u"&Background Color...", "BackgroundColorBtn", &TEditorOptionsForm::BackgroundColorBtnClick},
        {u"&Line Number Color...", "LineNumberColorBtn", &TEditorOptionsForm::LineNumberColorBtnClick},
        {u"&Highlight Color...", "HighlightColorBtn", &TEditorOptionsForm::HighlightColorBtnClick},
        {u"Focu&s Color...", "FocusColorBtn", &TEditorOptionsForm::FocusColorBtnClick},
    };
    auto *row = new QHBoxLayout;
    for (const auto &b : buttons) {
        QPushButton *push = button(QString::fromUtf16(b.caption), b.name, page);
        // The handlers are member functions stored in the table, so a new button needs one more
        // row and no further connection code.
        connect(push, &QPushButton::clicked, this, b.click);
        row->addWidget(push);
    }
    layout->addLayout(row);
    // Stays empty until the page is first visited; fillFontsAndColorsPage then gives it its
    // document. The destructor deletes it explicitly.
    SampleView = new QsciScintilla(page);
    SampleView->setObjectName(u"SampleView"_qs);
    layout->addWidget(SampleView, 1);
}

void TEditorOptionsForm::addSpellingExtras(QWidget *page, QVBoxLayout *layout)
{
    QPushButton *validator = button(u"&Validator Spelling Options..."_qs, "VEOSpellingOptionsButton", page);
    // No syncing around this page of the engine's options, in contrast to the other calls of
    // openEngineOptions.
    connect(validator, &QPushButton::clicked, this, [this] { openEngineOptions(1024, false); });
    QPushButton *more = button(u"&More Spelling Options..."_qs, "MoreSpellingOptionsButton", page);
    // The live-spelling bit is brought in line with this dialog's copy before the spelling options
    // open and again after they close. The second call makes the check box of this dialog the one
    // that counts if the live bit was changed in between.
    connect(more, &QPushButton::clicked, this, [this] {
        syncLiveSpelling();
        if (pyx.PYXSpellCheckW)
            pyx.PYXSpellCheckW(qx::engine::id::kSpellingOptions);
        syncLiveSpelling();
    });
    layout->addWidget(validator);
    layout->addWidget(more);
    layout->addWidget(noteLabel(u"The validator's spelling options hold the options of spell checking during "
                                u"validation. The other spelling options hold the language and the custom "
                                u"dictionary."_qs,
                                page));
}

void TEditorOptionsForm::addAssociationExtras(QWidget *page, QVBoxLayout *layout)
{
    QPushButton *add = button(u"&Add File Associations"_qs, "FAAddBtn", page);
    // Adding and removing associations happens on the click itself. It is not part of the private
    // copies, so Cancel does not take it back.
    connect(add, &QPushButton::clicked, this, [this] { registerFileAssociations(this, false, true); });
    QPushButton *remove = button(u"&Remove File Associations"_qs, "FARemoveBtn", page);
    connect(remove, &QPushButton::clicked, this, [this] { removeFileAssociations(this, true); });
    layout->addWidget(add);
    layout->addWidget(remove);
}

void TEditorOptionsForm::addFileOptionExtras(QWidget *page, QVBoxLayout *layout)
{
    const struct {
        const char16_t *title;
        const char *name;
        const char16_t *items[3];
        // Address of the member that is to receive the new group, which lets one loop build both
        // sets of radio buttons.
        QButtonGroup **group;
    } groups[] = {
        {u"Save File Format (default: UNIX)", "SaveFileFormatGroup",
         {u"&DOS/Windows (CR/LF)", u"&Macintosh (CR)", u"UNI&X (LF)"}, &m_saveFormat},
        {u"If the Document Being Edited Changes on Disk (default: Prompt)", "DocChangeActionGroup",
         {u"&Prompt to reload from disk", u"&Automatically reload from disk without prompting",
          u"Do not prompt and do &not reload from disk"},
         &m_docChange},
    };
    for (const auto &g : groups) {
        auto *box = new QGroupBox(QString::fromUtf16(g.title), page);
        box->setObjectName(QString::fromLatin1(g.name));
        auto *boxLayout = new QVBoxLayout(box);
        *g.group = new QButtonGroup(box);
        // The button ids 0 to 2 are positions in kSaveFormats and kDocChangeActions, both for
        // loading and for storing. Items cannot be reordered without reordering the matching value
        // table.
        for (int i = 0; i < 3; ++i) {
            auto *radio = new QRadioButton(QString::fromUtf16(g.items[i]), box);
            (*g.group)->addButton(radio, i);
            boxLayout->addWidget(radio);
        }
        layout->addWidget(box);
    }
}

void TEditorOptionsForm::addFileTypeExtras(QWidget *page, QVBoxLayout *layout)
{
    // Only the empty list and fields are made here. Their contents depend on the loaded settings,
    // so fillFileTypesPage adds them when the page is first selected.
    FileTypesListView = new QTreeWidget(page);
    FileTypesListView->setObjectName(u"FileTypesListView"_qs);
    FileTypesListView->setHeaderLabels({u"File Type"_qs, u"On/Off"_qs, u"Extensions"_qs});
    FileTypesListView->setRootIsDecorated(false);
    FileTypesListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A double click should open the edit dialog for the row and not an editor inside the cell.
    FileTypesListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(FileTypesListView, &QTreeWidget::itemDoubleClicked, this, [this] { EditRowBtnClick(); });
    QPushButton *edit = button(u"&Edit Selected Row"_qs, "EditRowBtn", page);
    connect(edit, &QPushButton::clicked, this, &TEditorOptionsForm::EditRowBtnClick);
    auto *comboLabel = new QLabel(u"If a file has no extension, &assume that it is of this type"_qs, page);
    NoExtensionComboBox = new QComboBox(page);
    NoExtensionComboBox->setObjectName(u"NoExtensionComboBox"_qs);
    comboLabel->setBuddy(NoExtensionComboBox);
    auto *extensionLabel = new QLabel(u"&Default file extension"_qs, page);
    DefaultExtensionEdit = new QLineEdit(page);
    DefaultExtensionEdit->setObjectName(u"DefaultExtensionEdit"_qs);
    extensionLabel->setBuddy(DefaultExtensionEdit);
    layout->addWidget(FileTypesListView, 1);
    layout->addWidget(edit, 0, Qt::AlignLeft);
    layout->addWidget(comboLabel);
    layout->addWidget(NoExtensionComboBox);
    layout->addWidget(extensionLabel);
    layout->addWidget(DefaultExtensionEdit);
}

void TEditorOptionsForm::addLinkCheckingExtras(QWidget *page, QVBoxLayout *layout)
{
    QPushButton *more =
        button(u"&More Link Checking Options in Validator Engine Options..."_qs, "MoreLinkCheckingOptionsBtn", page);
    connect(more, &QPushButton::clicked, this, [this] { openEngineOptions(32, true); });
    layout->addWidget(more, 0, Qt::AlignLeft);
}

void TEditorOptionsForm::addResultsExtras(QWidget *page, QVBoxLayout *layout)
{
    auto *label = new QLabel(u"&Font to use in Results Window (default: Verdana)"_qs, page);
    ResultsFontComboBox = new QFontComboBox(page);
    ResultsFontComboBox->setObjectName(u"ResultsFontComboBox"_qs);
    // Leaves out bitmap fonts, which exist in fixed sizes.
    ResultsFontComboBox->setFontFilters(QFontComboBox::ScalableFonts);
    label->setBuddy(ResultsFontComboBox);
    layout->addWidget(label);
    layout->addWidget(ResultsFontComboBox);
}

void TEditorOptionsForm::addBrowserExtras(QWidget *page, QVBoxLayout *layout)
{
    auto *label = new QLabel(u"E&xtensions to preview:"_qs, page);
    auto *edit = new QLineEdit(page);
    edit->setObjectName(u"PreviewExtensionsEdit"_qs);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
}

// ---- the private copies ----

uint32_t &TEditorOptionsForm::privateWord(Word w)
{
    // The private counterpart of each settings word, returned as a reference so that callers can
    // change it. Every word without a case of its own is taken for an interface word and used as
    // an index into m_words, so a new word of another kind needs its own case here.
    switch (w) {
    case Word::Options:
        return m_config.editorFlags;
    case Word::Tips:
        return m_tipFlags;
    default:
        return m_words[int(w) - int(Word::Interface40)];
    }
}

// Reuses the choice made in privateWord instead of repeating it. The cast does no harm because the
// value is returned as a copy, and nothing can be changed through it.
uint32_t TEditorOptionsForm::word(Word w) const { return const_cast<TEditorOptionsForm *>(this)->privateWord(w); }

namespace {

// The live interface word behind a private copy.
uint32_t *liveInterfaceWord(Word w)
{
    // Assumes that prg and its ifc exist; FormShow and OKBtnClick test both before they call this.
    interfaceclass &ifc = *prg->ifc;
    // The position in this list has to match the word's distance from Interface40, the same
    // calculation privateWord uses. If the two fell out of step, options would be loaded from one
    // word and stored in another.
    uint32_t *const words[] = {&ifc.flags1, &ifc.flags2, &ifc.flags3, &ifc.flags4, &ifc.flags5};
    return words[int(w) - int(Word::Interface40)];
}

// Used for loading in FormShow and for storing in OKBtnClick. A word left out would show stale
// check boxes and lose its changes.
constexpr Word kInterfaceWords[] = {Word::Interface40, Word::Interface2, Word::Interface3, Word::Interface4,
                                    Word::Interface5};

template <typename T>
T *child(const QObject *parent, const char *name)
{
    // Gives null when no child has this name and type. Most callers use the result directly, so a
    // renamed control has to be renamed in each of these calls.
    return parent->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

bool TEditorOptionsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FontLabel && event->type() == QEvent::MouseButtonRelease) {
        ChangeFontBtnClick();
        // Returning true ends the handling of this event; other events of the label go on to the
        // base class.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TEditorOptionsForm::showEvent(QShowEvent *event)
{
    // The settings are loaded before the base class handles the event, so the controls already
    // hold the right values when they appear. Doing this on showing and not in the constructor
    // also picks up changes made in between.
    FormShow();
    QDialog::showEvent(event);
}

void TEditorOptionsForm::FormShow()
{
    if (!prg || !prg->cfg || !prg->ifc)
        return;
    // Done on the live settings before they are copied, so that the private copy gets the settled
    // font name as well.
    prg->cfg->settleEditorFontName();
    m_config = *prg->cfg;
    // The whole words are copied, including the bits that no check box stands for. OKBtnClick
    // writes whole words back, and those bits have to survive the round trip.
    for (const Word w : kInterfaceWords)
        privateWord(w) = *liveInterfaceWord(w);
    m_tipFlags = prg->ifc->tipFlags;
    setControlsFromCopies();
    // Must follow setControlsFromCopies, since it decides by the state of the check boxes.
    applyClipboardEnabling();
    raise();
    activateWindow();
    // A caller can ask for the dialog to open on one of two pages. The request is reset to -1 once
    // it has been used, so it is not repeated the next time.
    if (m_pageRequest == kFileTypesPageRequest || m_pageRequest == kResultsWindowPageRequest) {
        const QString name = QString::fromUtf16(m_pageRequest == kFileTypesPageRequest ? kFileTypesPage : kResultsPage);
        // The search has to go below the top level, because File Types is a child of the Files
        // node.
        const QList<QTreeWidgetItem *> found =
            EditorOptionsTreeView->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty())
            EditorOptionsTreeView->setCurrentItem(found.first());
        m_pageRequest = -1;
    }
    // Called even though a changed selection already leads to selectPage: if the wanted row was
    // current before, the tree sends no signal. Coming after the copies are loaded, it also gives
    // a page that fills itself on first visit the right values.
    if (QTreeWidgetItem *item = EditorOptionsTreeView->currentItem())
        selectPage(item->text(0));
    EditorOptionsTreeView->setFocus();
}

void TEditorOptionsForm::setControlsFromCopies()
{
    for (const CheckRow &row : kChecks) {
        // Label rows have no name and are skipped. Setting a box this way does not send clicked,
        // so the copies are not touched.
        if (QCheckBox *box = row.name ? child<QCheckBox>(this, row.name) : nullptr)
            box->setChecked(privateWord(row.word) & row.bit);
    }
    const interfaceclass &ifc = *prg->ifc;
    // Pairs of field name and text. Two of the values come from the live interface settings
    // because there is no private copy of them; all the others come from m_config.
    const std::pair<const char *, QString> numbers[] = {
        {"MaxDocsEdit", QString::number(ifc.maxDocsWithMultilineTabs)},
        {"FocusTimeEdit", QString::number(m_config.focusTimeMs)},
        {"TabWidthEdit", QString::number(m_config.tabWidth)},
        {"IndentWidthEdit", QString::number(m_config.indentWidth)},
        {"RightMarginEdit", QString::number(m_config.rightMargin)},
        {"MaxLineLengthEdit", QString::number(ifc.maxLineLengthToParse)},
        {"ClipboardTagsEdit", m_config.clipboardWatchTags.toQString()},
        {"PreviewExtensionsEdit", m_config.browserPreviewExtensions.toQString()},
    };
    for (const auto &[name, text] : numbers)
        child<QLineEdit>(this, name)->setText(text);
    // Checks the radio button that stands for a stored value. The exclusive mode is switched off
    // first, as the group would otherwise keep one button checked. With kSaveFormats a stored 3 is
    // found at position 1 and checks Macintosh; a value not in the list leaves the group without a
    // choice.
    auto checkItem = [](QButtonGroup *group, std::span<const int32_t> values, int32_t value) {
        group->setExclusive(false);
        for (QAbstractButton *b : group->buttons())
            b->setChecked(false);
        group->setExclusive(true);
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i] == value)
                group->button(int(i))->setChecked(true);
        }
    };
    checkItem(m_saveFormat, kSaveFormats, m_config.saveFileFormat);
    checkItem(m_docChange, kDocChangeActions, m_config.docChangeAction);
    // With no stored name the combo box keeps the font it already shows.
    if (!ifc.resultsWindowFontName.isEmpty())
        ResultsFontComboBox->setCurrentFont(QFont(ifc.resultsWindowFontName.toQString()));
}

void TEditorOptionsForm::applyClipboardEnabling()
{
    // The tag list has an effect only while the clipboard is watched and the limit to the special
    // tag is off. Disabling a control does not clear it, so its setting is still there when it is
    // enabled again.
    const bool watch = child<QCheckBox>(this, "WatchClipboardCheckBox")->isChecked();
    const bool limit = child<QCheckBox>(this, "ClipboardPyxclipCheckBox")->isChecked();
    child<QCheckBox>(this, "ClipboardValidateCheckBox")->setEnabled(watch);
    child<QCheckBox>(this, "ClipboardForegroundCheckBox")->setEnabled(watch);
    child<QLineEdit>(this, "ClipboardTagsEdit")->setEnabled(watch && !limit);
}

// ---- pages ----

bool TEditorOptionsForm::selectPage(const QString &nodeText)
{
    // An unknown name returns false before anything has changed, so the current page and its
    // header stay in step.
    const PageRow *row = pageRow(nodeText);
    if (!row)
        return false;
    // Both group nodes lead to the shared note at position 0. For all other rows of kPages the
    // constructor has made a widget with this name.
    QWidget *page = isBlankNode(nodeText) ? Pages->widget(0) : Pages->findChild<QWidget *>(nodeText);
    Pages->setCurrentWidget(page);
    // Three forms of header: a request to pick a page for Editor, "Files > File Types" for a page
    // with a parent, and the plain name for the remaining top-level nodes, Files among them.
    if (nodeText == QStringView(kEditorNode))
        HeaderLabel->setText(QString::fromUtf16(kEditorHeader));
    else if (row->parent)
        HeaderLabel->setText(QString::fromUtf16(row->parent) + u" > "_qs + nodeText);
    else
        HeaderLabel->setText(nodeText);
    // Bit 1 of m_filledPages stands for File Types and bit 2 for Fonts and Colors. Filling happens
    // once; coming back to the page keeps what the user has entered there.
    if (nodeText == QStringView(kFileTypesPage) && !(m_filledPages & 1)) {
        m_filledPages |= 1;
        fillFileTypesPage();
    }
    if (nodeText == QStringView(kFontsPage) && !(m_filledPages & 2)) {
        // The bit has to be set before the call. fillFontsAndColorsPage ends with applySampleLook
        // and updateFontLabel, which return at once while the bit is missing.
        m_filledPages |= 2;
        fillFontsAndColorsPage();
    }
    return true;
}

QString TEditorOptionsForm::currentPageName() const
{
    QWidget *page = Pages->currentWidget();
    // The blank note is shared by two nodes and so has no page name of its own to report.
    return page == Pages->widget(0) ? QString::fromUtf16(kBlankPage) : page->objectName();
}

QString TEditorOptionsForm::headerText() const { return HeaderLabel->text(); }

QString TEditorOptionsForm::helpTopic() const
{
    // The name of the blank page is not in kPages, so the lookup gives null and the general topic
    // is used.
    const PageRow *row = pageRow(currentPageName());
    return QString::fromUtf16(row && row->helpTopic ? row->helpTopic : kDefaultHelpTopic);
}

// ---- File Types ----

namespace {

parserclass *parserOfRow(const QTreeWidgetItem *row)
{
    // The row carries the address of its type as a number, as the list can be sorted and the row
    // position says nothing about the type. The address is only good while the type exists, so
    // types must not be removed while the list shows them.
    return row ? reinterpret_cast<parserclass *>(row->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

} // namespace

void TEditorOptionsForm::rewriteFileTypeRow(QTreeWidgetItem *row)
{
    // Used for new rows and after an edit, so both show the same three columns.
    const parserclass *type = parserOfRow(row);
    if (!type)
        return;
    row->setText(0, type->description.toQString());
    row->setText(1, (type->options & parserclass::kHighlighting) ? u"On"_qs : u"Off"_qs);
    row->setText(2, type->extensions.toQString());
}

void TEditorOptionsForm::fillFileTypesPage()
{
    FileTypesListView->clear();
    NoExtensionComboBox->clear();
    // The first entry stands for "no type" and keeps index 0. OKBtnClick relies on this: an index
    // above 0 means that a real type was chosen.
    NoExtensionComboBox->addItem(u"Unrecognized"_qs);
    int chosen = 0;
    const ParserSchemeList &types = parserSchemes();
    for (uint32_t i = 0; i < types.logicalLength(); ++i) {
        parserclass *type = types.items[i];
        // Color schemes are kept in the same list as the file types but are not file types, so
        // they appear in neither control.
        if (!type || (type->options & parserclass::kColorScheme))
            continue;
        // Hidden types are left out of the table alone. They can still be chosen below as the type
        // for files without an extension.
        if (!(type->options & parserclass::kHidden)) {
            auto *row = new QTreeWidgetItem(FileTypesListView);
            row->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(type)));
            rewriteFileTypeRow(row);
        }
        if (type->description.isEmpty())
            continue;
        NoExtensionComboBox->addItem(type->description.toQString());
        // The stored id is compared with the type's name, while the combo box shows its
        // description. The additional test for an empty id keeps a type without a name from being
        // taken as the choice.
        if (type->name.toQStringView().compare(m_config.noExtensionFileTypeId.toQStringView(), Qt::CaseInsensitive) ==
                0 &&
            !m_config.noExtensionFileTypeId.isEmpty())
            chosen = NoExtensionComboBox->count() - 1;
    }
    // Sorting is switched on after the rows are complete. In a sorted list each text that is set
    // can move its row while the list is still being built.
    FileTypesListView->setSortingEnabled(true);
    FileTypesListView->sortByColumn(0, Qt::AscendingOrder);
    NoExtensionComboBox->setCurrentIndex(chosen);
    DefaultExtensionEdit->setText(m_config.defaultFileExtension.toQString());
}

void TEditorOptionsForm::EditRowBtnClick()
{
    QTreeWidgetItem *row = FileTypesListView ? FileTypesListView->currentItem() : nullptr;
    // A row can be current without being selected, for instance after the selection was cleared.
    // Asking for a visible selection makes sure that the user edits the row they see marked.
    if (!row || !row->isSelected()) {
        JyxTaskDialogMBW(this, u"Please select a row to edit.", u"PYX Quillox: Select Row",
                         JyxMB::kOk | JyxMB::kIconInformation, nullptr, nullptr);
        return;
    }
    // Other results than 1 leave the row untouched. As the list is sorted, a changed description
    // may move the row to another place.
    if (editParserOptions(this, parserOfRow(row)) == 1)
        rewriteFileTypeRow(row);
}

// ---- Fonts and Colors ----

void TEditorOptionsForm::fillFontsAndColorsPage()
{
    // An optional hook that prepares the view before any text or colors are put into it.
    if (m_sampleSetup)
        m_sampleSetup(SampleView);
    m_sampleDocument = std::make_unique<EditDocument>();
    m_sampleDocument->setText(editorOptionsSampleText());
    const ParserSchemeList &types = parserSchemes();
    for (uint32_t i = 0; i < types.logicalLength(); ++i) {
        const parserclass *type = types.items[i];
        // Takes the first type with this id for highlighting the sample. If there is none, the
        // sample is still shown, without a syntax scheme.
        if (type && type->typeId == 1) {
            m_sampleDocument->setActiveColorScheme(u"default"_qs);
            m_sampleDocument->setActiveSyntaxScheme(type->name.toQString());
            break;
        }
    }
    // The text must be in the view before the loop further down, which reads the lines from the
    // view and marks them there.
    m_sampleDocument->showInView(SampleView);
    SampleView->setMarginLineNumbers(0, true);
    // Makes the margin wide enough for four digits.
    SampleView->setMarginWidth(0, u"0000"_qs);
    // Error, warning and message lines of the sample: background and text.
    const struct {
        QColor background;
        QColor text;
    } kinds[] = {{colorOf(128), colorOf(0xFFFFFF)}, {colorOf(0xFFFF), colorOf(0)}, {colorOf(0x800000), colorOf(0xFFFFFF)}};
    for (int k = 0; k < 3; ++k) {
        // The marker colors the background of the whole line and the indicator the text on it, so
        // each kind needs both. The table gives maroon with white, yellow with black and dark blue
        // with white; 128 is maroon because the lowest byte is red.
        SampleView->markerDefine(QsciScintilla::Background, kSampleErrorMarker + k);
        SampleView->setMarkerBackgroundColor(kinds[k].background, kSampleErrorMarker + k);
        const auto indicator = static_cast<unsigned long>(kSampleTextIndicator + k);
        SampleView->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, indicator,
                                  static_cast<long>(QsciScintillaBase::INDIC_TEXTFORE));
        SampleView->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, indicator, kinds[k].text);
    }
    for (int line = 0; line < SampleView->lines(); ++line) {
        const int kind = sampleLineKind(SampleView->text(line));
        if (!kind)
            continue;
        // Kinds count from 1 and the table from 0, hence the minus one: a message line, kind 3,
        // gets marker 1 + 3 - 1 = 3 and indicator 10.
        SampleView->markerAdd(line, kSampleErrorMarker + kind - 1);
        SampleView->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT,
                                  static_cast<unsigned long>(kSampleTextIndicator + kind - 1));
        // Scintilla counts in bytes, and so do the position and the line length used here. Column
        // numbers would be wrong after the accented and Greek letters of the sample.
        const auto start = static_cast<unsigned long>(SampleView->positionFromLineIndex(line, 0));
        SampleView->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start,
                                  static_cast<long>(SampleView->lineLength(line)));
    }
    applySampleLook();
    updateFontLabel();
}

void TEditorOptionsForm::applySampleLook()
{
    // Color and font changes call this, and it has nothing to do until the sample has been filled.
    if (!SampleView || !(m_filledPages & 2))
        return;
    const QFont font = editorFontOf(m_config.editorFont);
    SampleView->setFont(font);
    SampleView->setMarginsFont(font);
    // A lexer holds a font for each of its styles, so setting the font of the view is not enough
    // for highlighted text.
    if (QsciLexer *lexer = SampleView->lexer())
        SchemeLibrary::applyBaseFont(lexer, font);
    SampleView->setColor(colorOf(m_config.fontColor));
    SampleView->setPaper(colorOf(m_config.backgroundColor));
    SampleView->setMarginsForegroundColor(colorOf(m_config.lineNumberColor));
    SampleView->setCaretLineBackgroundColor(colorOf(m_config.selectedLineBgColor));
    // The highlight color is always visible in the sample, even while current line highlighting is
    // switched off, so that the user can judge it.
    SampleView->setCaretLineVisible(true);
}

void TEditorOptionsForm::updateFontLabel()
{
    // The label is first set when the page is filled, since the font is not loaded before that.
    if (!(m_filledPages & 2))
        return;
    // The font the editor shows, which is not the stored one when that is
    // not installed.
    FontLabel->setText(u"Font: "_qs + QFontInfo(editorFontOf(m_config.editorFont)).family() + u", "_qs +
                       QString::number(m_config.editorFont.size) + u"pt"_qs);
}

void TEditorOptionsForm::ChangeFontBtnClick()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, editorFontOf(m_config.editorFont), this, u"Font"_qs,
                                              QFontDialog::DontUseNativeDialog);
    // On Cancel the returned font is not used, and the copy and the sample stay as they are.
    if (!ok)
        return;
    storeFont(m_config.editorFont, chosen);
    applySampleLook();
    updateFontLabel();
}

bool TEditorOptionsForm::chooseColor(int32_t &bgr)
{
    // Starts with the present color and changes the referenced field of the private copy, so the
    // live color waits for OK. A cancelled dialog gives an invalid color and the result false,
    // which lets callers leave out the questions that follow a choice.
    const QColor chosen =
        QColorDialog::getColor(colorOf(bgr), this, u"Color"_qs, QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid())
        return false;
    bgr = bgrOf(chosen);
    applySampleLook();
    return true;
}

void TEditorOptionsForm::ChangeColorBtnClick()
{
    if (!chooseColor(m_config.fontColor))
        return;
    // The tip works on the live flags, so the user's answer is stored at once. The private copy
    // must then lose the bit too: OK writes that copy over the live flags and would otherwise
    // bring the tip back.
    showTip(this, QString::fromUtf16(kFontColorTip), &prg->ifc->tipFlags, kFontColorTipBit, 0);
    // "Do not show this again" holds whatever closes this dialog.
    if (!(prg->ifc->tipFlags & kFontColorTipBit))
        m_tipFlags &= ~kFontColorTipBit;
}

// The result of chooseColor is not needed, as this color does not depend on an option that might
// be switched off.
void TEditorOptionsForm::BackgroundColorBtnClick() { chooseColor(m_config.backgroundColor); }

void TEditorOptionsForm::LineNumberColorBtnClick() { chooseColor(m_config.lineNumberColor); }

void TEditorOptionsForm::askToEnable(Word word, uint32_t bit, const char16_t *text, const char16_t *title)
{
    // Looks at the private copy, so an option the user has just ticked in this dialog counts as
    // enabled and no question is asked.
    if (privateWord(word) & bit)
        return;
    if (JyxTaskDialogMBW(this, text, title, JyxMB::kYesNo | JyxMB::kIconQuestion, nullptr, nullptr) != JyxID::kYes)
        return;
    // Set by hand because setChecked below does not send clicked, and the click handler that
    // normally changes the copy is not run.
    privateWord(word) |= bit;
    // Finds the box by word and bit through the table, so the page that holds it shows the new
    // state.
    for (const CheckRow &row : kChecks) {
        if (row.name && row.word == word && row.bit == bit)
            child<QCheckBox>(this, row.name)->setChecked(true);
    }
}

void TEditorOptionsForm::HighlightColorBtnClick()
{
    if (!chooseColor(m_config.selectedLineBgColor))
        return;
    // The color alone has no visible effect in the editor while the option is off, hence the
    // question. Answering No keeps the new color.
    askToEnable(Word::Interface4, kIface4CurrentLine,
                u"For highlighting to work, the 'highlight current line' option must be enabled. This option is "
                u"currently disabled.\n\nDo you want to enable this option now?",
                u"PYX Quillox: Enable Current Line Highlighting?");
}

void TEditorOptionsForm::FocusColorBtnClick()
{
    // The sample has no focus line, so this choice can be seen there in no way; the color is kept
    // in the copy until OK.
    if (!chooseColor(m_config.focusLineBgColor))
        return;
    askToEnable(Word::Interface4, kIface4FocusLine,
                u"For focus highlighting to work, the 'highlight focus line' option must be enabled. This option "
                u"is currently disabled.\n\nDo you want to enable this option now?",
                u"PYX Quillox: Enable Focus Line Highlighting?");
}

// ---- the engine's dialogs and live spelling ----

void TEditorOptionsForm::syncLiveSpelling()
{
    // This build has no spell checker of its own: the live interface bit is
    // the spell checker's live-spelling option.
    const bool on = privateWord(Word::Interface3) & kIface3LiveSpelling;
    // Copies this one bit and leaves the other bits of the live word to OK.
    setBit(prg->ifc->flags3, kIface3LiveSpelling, on);
}

void TEditorOptionsForm::openEngineOptions(int32_t page, bool syncSpelling)
{
    // The live bit is set from the dialog's copy before the engine's options open and once more
    // after they close, so the check box here and the live setting agree both times.
    if (syncSpelling)
        syncLiveSpelling();
    openValidatorOptions(handleOf(this), page);
    if (syncSpelling)
        syncLiveSpelling();
}

// ---- OK ----

void TEditorOptionsForm::readNumbers()
{
    // A short way to a field's text. The names have to be those given in kNumbers.
    const auto text = [this](const char *name) { return child<QLineEdit>(this, name)->text(); };
    const struct {
        const char *name;
        int32_t *setting;
        int32_t minimum;
    } rows[] = {
        {"RightMarginEdit", &m_config.rightMargin, 2},
        {"TabWidthEdit", &m_config.tabWidth, 1},
        {"IndentWidthEdit", &m_config.indentWidth, 1},
        {"FocusTimeEdit", &m_config.focusTimeMs, 1},
    };
    // A text that is not a number or is below the minimum is passed over without a message, and
    // the setting keeps its value. With a right margin of 80, entering 1 leaves 80 and entering 2
    // gives 2.
    for (const auto &row : rows) {
        if (const std::optional<int32_t> n = wholeNumberAtLeast(text(row.name), row.minimum))
            *row.setting = *n;
    }
    // Small numbers are raised here and not refused: 0 and 100 both become 256, while an empty
    // field changes nothing. The value goes directly into the live settings, as there is no
    // private copy of it.
    if (const std::optional<int32_t> n = wholeNumberAtLeast(text("MaxLineLengthEdit"), 0))
        prg->ifc->maxLineLengthToParse = uint32_t(std::max(*n, 256));
}

void TEditorOptionsForm::OKBtnClick()
{
    if (!prg || !prg->cfg || !prg->ifc)
        return;
    interfaceclass &ifc = *prg->ifc;
    // Text fields do not update the copy while the user types, so they are read here, before the
    // copy is stored.
    m_config.browserPreviewExtensions.setQString(child<QLineEdit>(this, "PreviewExtensionsEdit")->text());
    m_config.clipboardWatchTags.setQString(child<QLineEdit>(this, "ClipboardTagsEdit")->text());
    readNumbers();
    // If the page was never opened, its combo box and field are still empty, and reading them
    // would wipe the stored values.
    if (m_filledPages & 1) {
        // Cleared first, so that the entry "Unrecognized" at index 0, for which the loop does not
        // run, ends up as an empty id.
        m_config.noExtensionFileTypeId.clear();
        const QString chosen = NoExtensionComboBox->currentText();
        const ParserSchemeList &types = parserSchemes();
        for (uint32_t i = 0; i < types.logicalLength() && NoExtensionComboBox->currentIndex() > 0; ++i) {
            const parserclass *type = types.items[i];
            // The combo box holds descriptions, but the setting needs the name, so the type is
            // looked up again by its description. The first match is taken.
            if (type && type->description.toQStringView().compare(chosen, Qt::CaseInsensitive) == 0) {
                m_config.noExtensionFileTypeId = type->name;
                break;
            }
        }
        m_config.defaultFileExtension.setQString(DefaultExtensionEdit->text());
    }
    ifc.resultsWindowFontName.setQString(ResultsFontComboBox->currentFont().family());
    // With no button checked the id is -1 and the stored value is kept. That preserves a value the
    // dialog does not know, instead of replacing it with a guess.
    if (const int item = m_saveFormat->checkedId(); item >= 0)
        m_config.saveFileFormat = kSaveFormats[item];
    if (const int item = m_docChange->checkedId(); item >= 0)
        m_config.docChangeAction = kDocChangeActions[item];
    // Whole words are replaced. Bits without a check box get back the values they had when the
    // dialog was loaded.
    for (const Word w : kInterfaceWords)
        *liveInterfaceWord(w) = privateWord(w);
    ifc.tipFlags = m_tipFlags;
    const std::optional<int32_t> maxDocs = wholeNumberAtLeast(child<QLineEdit>(this, "MaxDocsEdit")->text(), 0);
    // The assignment empties the cached watch-tag list when the text changed.
    *prg->cfg = m_config;
    // Emptied on every OK, whether or not the text has changed.
    prg->cfg->clipboardWatchTagList.clear();
    // Numbers from 0 to 4 are raised to 5, and an empty or unreadable field leaves the old limit
    // in place.
    if (maxDocs)
        ifc.maxDocsWithMultilineTabs = std::max(*maxDocs, 5);
    // Tests the live word, so it has to come after the words are written back: the choice just
    // made in the dialog is what counts. It runs on each OK while the option is on, not just when
    // it is switched on.
    if (ifc.flags3 & kIface3PasswordSecurity)
        deleteOpenFromWebCredentialKeys(nullptr, kDeletePasswordsOnly, 0);
}
