// The Batch Wizard Options window.
#include "batch/windows/twizoptform.h"

#include "batch/windows/wizardfiledialog.h"
#include "batch/windows/wizardwidgets.h"
#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/treelookup.h"
#include "core/windows/windowplacement.h"
#include "tools/tjyxtipform.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine_ids.h"

using namespace wizardwidgets;

namespace {

using W = BatchWizClass;

// The text must end in a zero, because fromUtf16 is given no length and reads up to the
// terminator. The result is a copy, so it does not depend on the table it came from.
QString qs(const char16_t *text) { return QString::fromUtf16(text); }

// The values index the pages arrays in WizardOptionsTreeViewChange and helpTopic, so a new or
// moved page must take the same position in both. kPageCount stays last because it sizes those
// arrays. Values must stay below 256, since addCheckRows packs a slot number above the low eight
// bits.
enum Page { kLimits, kMisc, kBlank, kFileOptions, kLinks, kFormat, kInclude, kTool, kDone, kRunning, kPageCount };

// The tree: node text, parent row (-1: top), page and help topic.
struct Node {
    // The text is also a key: WizardOptionsTreeViewChange finds the page by it and FormShow looks
    // up "Tool to Use" and "Limits" by it. Texts must therefore be unique, and a rename has to be
    // made in FormShow too.
    const char16_t *text;
    // An index into kNodes itself. It must point to an earlier row, because buildTree takes the
    // parent from the items it has already made.
    int parent;
    Page page;
    const char16_t *topic;
};
// The row order is the order in the tree. The four rows with parent 2 hang below "Report Options",
// the third row; inserting a row above that one shifts the index and means changing those four
// numbers.
constexpr Node kNodes[] = {
    {u"Limits", -1, kLimits, u"wizard_options_limits_node.htm"},
    {u"Miscellaneous", -1, kMisc, u"wizard_options_miscellaneous_node.htm"},
    {u"Report Options", -1, kBlank, u"wizard_options.htm"},
    {u"File Options", 2, kFileOptions, u"wizard_options_file_options_node.htm"},
    {u"Link Report", 2, kLinks, u"wizard_options_link_report_node.htm"},
    {u"Report Format", 2, kFormat, u"wizard_options_report_format_node.htm"},
    {u"Include Reports", 2, kInclude, u"wizard_options_include_reports_node.htm"},
    {u"Tool to Use", -1, kTool, u"wizard_options_tool_to_use_node.htm"},
    {u"When Done", -1, kDone, u"wizard_options_when_done_node.htm"},
    {u"When Running", -1, kRunning, u"wizard_options_when_running_node.htm"},
};
constexpr const char16_t *kBlankHeader = u"Please select an options page";

// Check boxes (name set) and labels (no name) of the pages, in page order;
// slot orders them among a page's other controls.
struct CheckRow {
    Page page;
    // Only the kFormat rows use slots above 0, because number fields stand between their groups.
    // Rows of other pages must keep slot 0, since those pages ask for no other slot and a row with
    // one would not be built.
    int slot;
    // The key of the box in m_checkBoxes, so it must be unique; a second box with the same name
    // would replace the first in the map. Null makes the row a plain label.
    const char *name;
    const char16_t *caption;
    // Selects which of the two option words holds the bit. It is null for labels, which is
    // harmless because code using the table tests the name before it touches the word.
    uint32_t W::*word;
    // It has a meaning only together with word: the same value may stand for another option in the
    // other flag word.
    uint32_t bit;
};
// One row is enough for a new check box on a page that already shows rows: addCheckRows builds it
// and handles its click, and showValues loads it. The defaults named in the captions are only
// text; nothing here sets them, so they have to agree with the options class by hand.
constexpr CheckRow kCheckRows[] = {
    {kMisc, 0, "AutoSetIFlagCheckBox",
     u"Automatically set the &I flag to include subfolders when adding a folder target (default: checked)", &W::flags,
     W::kAutoSetIFlag},
    {kMisc, 0, "AutoFollowLinksCheckbox",
     u"Automatically set the &follow links option when targets are added (default: unchecked)", &W::flags,
     W::kAutoFollowLinks},
    {kMisc, 0, "AutoAutoSizeCheckBox",
     u"Automatically AutoSize &columns when a new target list is loaded (default: checked)", &W::flags,
     W::kAutoSizeColumns},
    {kMisc, 0, "DCOpenInEditorCheckBox",
     u"&Double-click a target to open it in editor; uncheck to open target properties (default: checked)", &W::flags,
     W::kDoubleClickOpensInEditor},
    {kTool, 0, "EnableLinkCheckingCheckBox",
     u"&Enable link checking (and generate link reports) when validating (default: unchecked)", &W::flags,
     W::kLinkChecking},
    {kFileOptions, 0, "AutoDeleteReportFiles",
     u"&Automatically delete old report files before generating a new report (default: checked)", &W::flags2,
     W::kAutoDeleteReportFiles},
    {kLinks, 0, "MasterLinkReportCheckBox",
     u"Generate a &Master Link Report (list of error links and list of warning links) (default: checked)",
     &W::flags2, W::kMasterLinkReport},
    {kLinks, 0, "AlwaysGenerateLinkReportCheckBox",
     u"&Always generate a link report (even for documents with no errors or warnings) (default: unchecked)",
     &W::flags, W::kAlwaysLinkReport},
    {kLinks, 0, "ActuallyLinkCheckBox",
     u"&Link each link in the link report to the link it represents (default: checked)", &W::flags,
     W::kLinkEachLink},
    {kLinks, 0, nullptr, u"Include in the link report:", nullptr, 0},
    {kLinks, 0, "IncludeFailedLinksCheckBox", u"Error links (&404 errors and missing files) (default: checked)",
     &W::flags, W::kLinkReportErrors},
    {kLinks, 0, "IncludeWarningLinksCheckBox", u"&Warning links (default: checked)", &W::flags,
     W::kLinkReportWarnings},
    {kLinks, 0, "IncludeNotCheckedLinksCheckBox", u"&Not checked links (default: unchecked)", &W::flags,
     W::kLinkReportNotChecked},
    {kLinks, 0, "IncludePassedLinksCheckBox", u"&OK links (default: unchecked)", &W::flags, W::kLinkReportOk},
    {kLinks, 0, nullptr, u"Include these additional columns in the link report:", nullptr, 0},
    {kLinks, 0, "IncludeOrderColumnCheckBox", u"Or&der (default: checked)", &W::flags2, W::kLinkColumnOrder},
    {kLinks, 0, "IncludeLineCharColumnCheckBox", u"Line:Cha&r (default: checked)", &W::flags2,
     W::kLinkColumnLineChar},
    {kLinks, 0, "IncludeBytesColumnCheckBox", u"&Bytes (default: checked)", &W::flags2, W::kLinkColumnBytes},
    {kLinks, 0, "IncludeResponseTimeColumnCheckBox", u"Response &time (default: checked)", &W::flags2,
     W::kLinkColumnResponseTime},
    {kLinks, 0, "IncludeContentTypeColumnCheckBox", u"&Content-Type (default: unchecked)", &W::flags2,
     W::kLinkColumnContentType},
    {kLinks, 0, nullptr, u"NOTE: Link checking (in the 'Tool to Use' page) must be enabled to generate link reports.",
     nullptr, 0},
    {kFormat, 0, nullptr, u"Include document source lines for (default: all checked):", nullptr, 0},
    {kFormat, 0, "IncludeErrorsCheckBox", u"&Errors", &W::flags, W::kSourceLinesErrors},
    {kFormat, 0, "IncludeWarningsCheckBox", u"&Warnings", &W::flags, W::kSourceLinesWarnings},
    {kFormat, 0, "IncludeMessagesCheckBox", u"&Messages", &W::flags, W::kSourceLinesMessages},
    {kFormat, 1, "MultipleHTMLPageReport", u"&Generate a multiple page report (recommended) (default: checked)",
     &W::flags, W::kMultiplePageReport},
    {kFormat, 2, "AppendMSGID",
     u"Append message IDs to the message text (\"[MSGID:xxx]\" or \"[MSGID:NONE]\") (default: unchecked)",
     &W::flags2, W::kAppendMessageIds},
    {kFormat, 2, "CombineMessagesCheckBox",
     u"&Combine similar messages into one message with a list of repeated locations (default: checked)",
     &W::flags2, W::kCombineMessages},
    {kInclude, 0, "IncludeGrandTotalReportCheckBox",
     u"Gran&d Totals Report (total docs processed, total errs, warns, etc.) (default: checked)", &W::flags,
     W::kGrandTotalsReport},
    {kInclude, 0, "IncludeSummaryCheckBox",
     u"&Summary Report (list of docs containing 1) errors, 2) warnings, 3) no errors or warnings) (default: "
     u"checked)",
     &W::flags, W::kSummaryReport},
    {kInclude, 0, "IncludeNoErrorsWarningsDocsInSummaryCheckBox",
     u"In Summary Report, list documents containing &no errors or warnings or no bad links (default: checked)",
     &W::flags, W::kSummaryListsCleanDocuments},
    {kInclude, 0, "OnlyErrorOrWarningResultsCheckBox",
     u"Include Message Repor&ts only for documents containing errors or warnings (default: checked)", &W::flags,
     W::kReportsOnlyWithProblems},
    {kInclude, 0, nullptr, u"Other reports (under the 'Other Reports' section):", nullptr, 0},
    {kInclude, 0, "IncludeDupMetaDescsCheckBox",
     u"'Duplicate Meta Descriptions' Report ('Validate' tool only) (default: checked)", &W::flags2,
     W::kDuplicateDescriptionsReport},
    {kInclude, 0, "IncludeDupPageTitlesCheckBox",
     u"'D&uplicate Page Titles' Report ('Validate' tool only) (default: checked)", &W::flags2,
     W::kDuplicateTitlesReport},
    {kInclude, 0, "IncludeImpMessagesCheckBox",
     u"'&Important Messages/Errors From Job Run' Report (default: checked)", &W::flags2,
     W::kImportantMessagesReport},
    {kDone, 0, "AutoDeselectCheckBox",
     u"After validating, set process to '&No' if target has no errors, warnings, or bad links (default: "
     u"unchecked)",
     &W::flags, W::kAutoDeselect},
    {kDone, 0, "AutoOpenHTMLReportCheckBox", u"&Automatically open the report when finished (default: checked)",
     &W::flags, W::kAutoOpenReport},
    {kRunning, 0, "RedirectedLinkErrorMessageCheckbox",
     u"Treat re&directed URL messages as errors in the Batch Progress Tab (default: unchecked)", &W::flags2,
     W::kRedirectAsError},
    {kRunning, 0, "CheckMemoryCheckBox",
     u"Check &memory and stop if it's getting too low (otherwise program may crash) (default: checked)",
     &W::flags2, W::kCheckMemory},
    {kRunning, 0, "ShowProgressCheckBox", u"Show &progress bar for Batch Wizard operations", &W::flags,
     W::kShowProgressBar},
};

// The tool box: caption and tool type, in the order shown.
struct Tool {
    // Compared by text in ToolComboBoxChange ("Validator", "Spell check") and in applyOptions, so
    // a changed caption must be changed in ToolComboBoxChange as well.
    const char16_t *caption;
    // The number stored in the options, which is not the position in the box: "Link check" is the
    // second entry but is stored as 7. Entries can be reordered without changing what stored
    // options mean.
    int32_t type;
};
// The first entry is also the fallback: fillToolBoxes selects position 0 when the stored type is
// in no row, and applyOptions starts from type 1, which is this same entry.
constexpr Tool kTools[] = {
    {u"Validator", 1},      {u"Link check", 7},       {u"Spell check", 8},
    {u"Template", 6},       {u"Convert file format", 5}, {u"Lowercase", 3},
    {u"Uppercase", 2},      {u"Remove tags", 4},      {u"Quote attribute values", 9},
    {u"HTML Tidy (with dialog)", 10}, {u"HTML Tidy (no dialog)", 11},
};

constexpr const char16_t *kSpellCheckNote =
    u"NOTE: When using the \"Spell check\" tool, the misspelled words and repeated words messages are automatically "
    u"upgraded to warnings.";
constexpr const char16_t *kValidatorNote =
    u"When using the \"Validator\" tool, then also select the type of validation, like 'Full', 'Errors only', "
    u"'Errors and warnings only', etc.\n\nRECOMMENDATION: When validating a lot of documents, start with an 'Errors "
    u"only' or 'Errors and warnings only' validation to limit the number of messages generated and concentrate on "
    u"the more serious problems first.";
constexpr const char16_t *kOtherToolNote =
    u"Select a tool to use when processing the target list and whether to enable link checking (if applicable to "
    u"the selected tool).";
constexpr const char16_t *kSinglePageTip =
    u"You've turned off multiple page reports.\n\nPlease note that single page reports are only recommended for "
    u"small jobs.\n\nSingle page reports can be very large (or too large) for bigger jobs.\n\nAdditionally, you may "
    u"have trouble viewing the report in a web browser if the report file is too large.";
constexpr uint32_t kSinglePageTipBit = 0x1000000;

constexpr const char16_t *kHtmlFilter =
    u"HTML Files (*.html,*.htm;*.xhtml)|*.html;*.htm;*.xhtml|All Files (*.*)|*.*";
constexpr const char16_t *kCssFilter = u"CSS Files (*.css)|*.css|All Files (*.*)|*.*";

constexpr const char16_t *kMaxTargetsTitle = u"PYX Quillox: Maximum Targets";
constexpr const char16_t *kLargeJobText =
    u"Due to resource constraints (and not built-in limitations), you may encounter problems with jobs that have a "
    u"large number of targets.\n\nThis is especially true if your computer does not have a lot of memory.\n\nIf "
    u"there are problems with large jobs, then please divide larger jobs into multiple smaller jobs and/or consider "
    u"reducing the maximum targets value.\n\n";

// Numbers clamped into a range: below low gives lowValue, above high gives
// high (no upper bound when high < low).
struct NumberField {
    // A pointer to member, so the table can be constant and shared while applyNumbers applies it
    // to the window at hand.
    QLineEdit *TWizOptForm::*edit;
    int32_t W::*field;
    int32_t low;
    // Kept apart from low because a value that is too small does not always become the smallest
    // one allowed: a source spread of -5 becomes 10, while 0 is accepted as it is.
    int32_t lowValue;
    int32_t high;
};
// With these rows a URL timeout of 0 becomes 1 and one of 5000 becomes 1000. The maximum targets
// field is missing on purpose of its type and bound: it is unsigned and its limit is read from the
// options at run time, so applyNumbers treats it separately.
constexpr NumberField kNumberFields[] = {
    {&TWizOptForm::ReportsPerPageEdit, &W::reportsPerPage, 1, 1, -1},
    {&TWizOptForm::NavSpreadEdit, &W::navSpread, 0, 0, -1},
    {&TWizOptForm::SourceSpreadEdit, &W::sourceSpread, 0, 10, -1},
    {&TWizOptForm::MaximumHTTPRequests, &W::maxHttpRequests, 1, 1, 100},
    {&TWizOptForm::URLTimeout, &W::urlTimeout, 1, 1, 1000},
    {&TWizOptForm::PreRequestWait, &W::preRequestWaitMs, 1, 0, 1000000},
};

// The title is fixed to the maximum targets one, so this helper suits only messages about that
// field.
void showInformation(QWidget *owner, const StrStoreW &content, const char16_t *instruction)
{
    JyxTaskDialogMBW(owner, content.getString(), kMaxTargetsTitle, JyxMB::kOk | JyxMB::kIconInformation,
                     instruction, nullptr);
}

} // namespace

// The controls edit workingOptions, a private copy, which is what lets Cancel drop the changes.
// The constructor only builds the controls; FormShow fills the copy and the fields at each
// showing.
TWizOptForm::TWizOptForm(QWidget *owner) : QDialog(owner), workingOptions(std::make_unique<BatchWizClass>())
{
    setObjectName(u"WizOptForm"_qs);
    setWindowTitle(qs(kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(this);
    layout->addWidget(splitter, 1);
    WizardOptionsTreeView = new QTreeWidget(splitter);
    WizardOptionsTreeView->setObjectName(u"WizardOptionsTreeView"_qs);
    WizardOptionsTreeView->header()->hide();
    WizardOptionsTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    BWOTopLabel = new QLabel(u"Batch Wizard Options"_qs, right);
    BWOTopLabel->setObjectName(u"BWOTopLabel"_qs);
    // Plain text keeps the label from reading anything in a header as markup.
    BWOTopLabel->setTextFormat(Qt::PlainText);
    QFont bold = BWOTopLabel->font();
    bold.setBold(true);
    BWOTopLabel->setFont(bold);
    WizardOptionsPageControl = new QStackedWidget(right);
    WizardOptionsPageControl->setObjectName(u"WizardOptionsPageControl"_qs);
    rightLayout->addWidget(BWOTopLabel);
    rightLayout->addWidget(WizardOptionsPageControl, 1);
    splitter->setStretchFactor(1, 1);
    // Tree and pages are both built before currentItemChanged is connected below, because the
    // handler uses the page pointers and the header label.
    buildTree();
    buildPages();

    VEOButton = new QPushButton(u"Validator Engine Options"_qs, this);
    VEOButton->setObjectName(u"VEOButton"_qs);
    auto buttons = addBottomButtons(this, layout, VEOButton);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    HelpBtn = buttons.help;
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    connect(VEOButton, &QPushButton::clicked, this, [this] { VEOButtonClick(); });
    // The signal also carries the previous item, which the lambda leaves out. The item can be null
    // when the tree loses its current one; the handler copes with that.
    connect(WizardOptionsTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { WizardOptionsTreeViewChange(node); });
    // At least the designed size, more where the texts need it.
    const QSize least = minimumSizeHint();
    setMinimumSize(std::max(750, least.width()), std::max(442, least.height()));
    placeDefault(owner);
}

// The place is written once, when the window is destroyed, and not at each closing. It needs the
// program's interface settings to be still alive; without them nothing is stored.
TWizOptForm::~TWizOptForm()
{
    if (prg && prg->ifc)
        saveFormPlacement(prg->ifc->batchWizardOptionsFormPosition, this, 0);
}

// On first use this writes a default placement into the setting itself and then restores from it,
// so first and later openings take the same path. Without the interface settings it returns early
// and the window's place is left to Qt.
void TWizOptForm::placeDefault(QWidget *owner)
{
    if (!prg || !prg->ifc)
        return;
    StrStoreExW &stored = prg->ifc->batchWizardOptionsFormPosition;
    if (stored.isEmpty()) {
        int32_t width = 0;
        int32_t height = 0;
        defaultWindowSize(width, height);
        // The caps keep the first window modest on a large screen; smaller results of
        // defaultWindowSize are kept.
        width = std::min(width, 750);
        height = std::min(height, 500);
        int32_t left = 50;
        int32_t top = 50;
        // Centres over the owner's frame, title bar included. An owner at left 100 and 1000 wide
        // with a window 750 wide gives 100 + 250 / 2 = 225. An owner smaller than the window gives
        // a position left of or above its own corner. Without an owner the corner is 50, 50.
        if (owner) {
            const QRect frame = owner->frameGeometry();
            left = frame.left() + (frame.width() - width) / 2;
            top = frame.top() + (frame.height() - height) / 2;
        }
        // The text has to keep the form restoreFormPlacement reads, with the position before the
        // size. Left 225, top 200 and size 750 by 500 give "1,4,225,200,750,500,". Chaining arg is
        // sound here because the inserted numbers contain no place markers.
        const QString text = u"1,4,%1,%2,%3,%4,"_qs.arg(left).arg(top).arg(width).arg(height);
        stored.clear(true);
        stored.setQString(text);
    }
    restoreFormPlacement(stored, this);
}

// Items are collected in table order, so a row's parent number can be used directly as an index
// into the vector. The tree owns the items, through itself or through their parent item.
void TWizOptForm::buildTree()
{
    std::vector<QTreeWidgetItem *> items;
    for (const Node &node : kNodes) {
        QTreeWidgetItem *item = node.parent < 0 ? new QTreeWidgetItem(WizardOptionsTreeView)
                                                : new QTreeWidgetItem(items[size_t(node.parent)]);
        item->setText(0, qs(node.text));
        items.push_back(item);
    }
    // Done before the width is measured below, so that the indented child rows count too.
    WizardOptionsTreeView->expandAll();
    // Every page's name whole: the splitter gives the list no less.
    QTreeWidget *tree = WizardOptionsTreeView;
    // Room for the frame on both sides and for a vertical scroll bar, which would otherwise cover
    // the end of the longest name.
    const int frame = 2 * tree->frameWidth() + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    // The cast is needed because sizeHintForColumn is public in QAbstractItemView but protected in
    // the tree classes. The call is virtual, so the tree's own measuring still runs.
    tree->setMinimumWidth(static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(0) + frame);
}

// Makes a whole page out of the table's slot 0 rows. The page gets the stack as its parent here
// but becomes one of its pages only when buildPages adds it.
QWidget *TWizOptForm::addCheckPage(const char16_t *name, int page)
{
    auto *sheet = new QWidget(WizardOptionsPageControl);
    sheet->setObjectName(qs(name));
    auto *layout = new QVBoxLayout(sheet);
    addCheckRows(sheet, layout, page);
    layout->addStretch(1);
    return sheet;
}

// Adds the boxes and labels of one page and slot to the layout, in table order. A page with
// controls between its groups calls this once for each slot at the point where the group belongs.
void TWizOptForm::addCheckRows(QWidget *page, QBoxLayout *layout, int pageId)
{
    // pageId carries the slot in its high bits.
    const int slot = pageId >> 8;
    // The slot must be taken out first, as this drops it. For kFormat | (2 << 8), which is 5 + 512
    // = 517, the slot is 517 >> 8 = 2 and the page is 517 & 0xFF = 5.
    pageId &= 0xFF;
    for (const CheckRow &row : kCheckRows) {
        if (row.page != pageId || row.slot != slot)
            continue;
        if (!row.name) {
            layout->addWidget(noteLabel(row.caption, page));
            continue;
        }
        QCheckBox *box = checkBox(page, row.name, row.caption);
        layout->addWidget(box);
        // showValues looks up the named rows here and uses the pointers without a null test, so
        // each named row must belong to a page and slot that buildPages really builds.
        m_checkBoxes.insert(box->objectName(), box);
        // The clicked signal comes from the user and not from setChecked, so loading values
        // neither writes to the options nor brings up the single page tip. The row is captured by
        // value, which leaves the lambda independent of the loop variable.
        connect(box, &QCheckBox::clicked, this, [this, row](bool checked) {
            // Only the working copy changes here; the program's options follow when applyOptions
            // runs.
            uint32_t &word = workingOptions.get()->*row.word;
            word = checked ? word | row.bit : word & ~row.bit;
            // Both the bit and the word are compared, since a bit of flags2 may have the same
            // value. This one option also has a tip and dependent fields.
            if (row.bit == W::kMultiplePageReport && row.word == &W::flags)
                MultipleHTMLPageReportClick();
        });
    }
}

// Builds the pages first and adds them to the stack afterwards, so the order is visible in one
// list. The first page added becomes the stack's current one, which makes Limits the page shown
// until a tree node is selected.
void TWizOptForm::buildPages()
{
    buildLimitsPage();
    MiscellaneousSheet = addCheckPage(u"MiscellaneousSheet", kMisc);
    BlankSheet = new QWidget(WizardOptionsPageControl);
    BlankSheet->setObjectName(u"BlankSheet"_qs);
    auto *blank = new QVBoxLayout(BlankSheet);
    blank->addWidget(noteLabel(u"Please select a page that contains options to configure.", BlankSheet));
    blank->addStretch(1);
    buildFileOptionsPage();
    ReportingLinksSheet = addCheckPage(u"ReportingLinksSheet", kLinks);
    buildReportFormatPage();
    IncludeReportsSheet = addCheckPage(u"IncludeReportsSheet", kInclude);
    buildToolPage();
    JobDoneSheet = addCheckPage(u"JobDoneSheet", kDone);
    buildRunningPage();
    for (QWidget *page : {LimitsSheet, MiscellaneousSheet, BlankSheet, ReportingFileOptionsSheet, ReportingLinksSheet,
                          ReportFormatSheet, IncludeReportsSheet, ToolSheet, JobDoneSheet, JobRunningSheet})
        WizardOptionsPageControl->addWidget(page);
    // This must follow buildRunningPage, which creates the box. Although hidden, the box is still
    // loaded by showValues, and its bit travels through the working copy and back unchanged
    // because nobody can click it.
    QCheckBox *progress = m_checkBoxes.value(u"ShowProgressCheckBox"_qs);
    progress->setVisible(false);
    progress->setEnabled(false);
}

// The edits are made before their labels because a label needs an existing field as its buddy for
// the & shortcut.
void TWizOptForm::buildLimitsPage()
{
    LimitsSheet = new QWidget(WizardOptionsPageControl);
    LimitsSheet->setObjectName(u"LimitsSheet"_qs);
    auto *layout = new QVBoxLayout(LimitsSheet);
    DefaultLinkFollowExtensionsEdit = lineEdit(LimitsSheet, "DefaultLinkFollowExtensionsEdit");
    layout->addWidget(buddyLabel(u"&Default target extensions to follow when following links:",
                                 DefaultLinkFollowExtensionsEdit, LimitsSheet));
    layout->addWidget(DefaultLinkFollowExtensionsEdit);
    // The edit is taken by reference to the pointer, so the call itself fills the window's member;
    // applyNumbers and showValues rely on those members being set.
    const auto number = [&](QLineEdit *&edit, const char *name, const char16_t *caption) {
        edit = digitsEdit(LimitsSheet, name);
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(buddyLabel(caption, edit, LimitsSheet), 1);
        layout->addLayout(row);
    };
    number(MaximumTargetsEdit, "MaximumTargetsEdit",
           u"Max &targets (stop adding targets after this number is reached) (default: 1000)");
    number(MaximumHTTPRequests, "MaximumHTTPRequests", u"Max concurrent &HTTP requests (default: 10)");
    number(URLTimeout, "URLTimeout",
           u"&URL timeout in seconds for fetching targets (not for link checking; default: 60)");
    number(PreRequestWait, "PreRequestWait", u"&Wait time before each URL request (milliseconds) (default: 0)");
    layout->addWidget(noteLabel(u"NOTE: To limit crawl depth, set the 'Depth limit' option in the Follow Links Tab "
                                u"of an individual target's properties.",
                                LimitsSheet));
    layout->addStretch(1);
}

void TWizOptForm::buildToolPage()
{
    ToolSheet = new QWidget(WizardOptionsPageControl);
    ToolSheet->setObjectName(u"ToolSheet"_qs);
    auto *layout = new QVBoxLayout(ToolSheet);
    ToolComboBox = new QComboBox(ToolSheet);
    ToolComboBox->setObjectName(u"ToolComboBox"_qs);
    ToolComboBox->setMaxVisibleItems(15);
    ToolSubtypeComboBox = new QComboBox(ToolSheet);
    ToolSubtypeComboBox->setObjectName(u"ToolSubtypeComboBox"_qs);
    ToolSubtypeComboBox->setMaxVisibleItems(15);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(ToolComboBox, 1);
    boxes->addWidget(ToolSubtypeComboBox, 1);
    layout->addLayout(boxes);
    addCheckRows(ToolSheet, layout, kTool);
    // Empty for now: ToolComboBoxChange sets the text and colour for the tool selected, first from
    // fillToolBoxes when the window is shown.
    ToolToUseLabel = noteLabel(u"", ToolSheet);
    ToolToUseLabel->setObjectName(u"ToolToUseLabel"_qs);
    layout->addWidget(ToolToUseLabel);
    layout->addStretch(1);
    // The activated signal is sent for a choice by the user only. Code that calls setCurrentIndex
    // has to call ToolComboBoxChange itself, as fillToolBoxes does.
    connect(ToolComboBox, &QComboBox::activated, this, [this] { ToolComboBoxChange(); });
}

void TWizOptForm::buildFileOptionsPage()
{
    ReportingFileOptionsSheet = new QWidget(WizardOptionsPageControl);
    ReportingFileOptionsSheet->setObjectName(u"ReportingFileOptionsSheet"_qs);
    QWidget *page = ReportingFileOptionsSheet;
    auto *layout = new QVBoxLayout(page);
    // Both pointers are passed by reference and set here, so the connects at the end of the method
    // must come after the three calls.
    const auto fileRow = [&](QLineEdit *&edit, const char *name, QToolButton *&button, const char *buttonName,
                             const char16_t *caption) {
        edit = lineEdit(page, name);
        button = toolButton(page, buttonName, u"Select file");
        layout->addWidget(buddyLabel(caption, edit, page));
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        layout->addLayout(row);
    };
    fileRow(HTMLReportFilenameEdit, "HTMLReportFilenameEdit", BrowseHTMLReportFilenameSpeedBtn,
            "BrowseHTMLReportFilenameSpeedBtn", u"&HTML report filename (root page):");
    fileRow(HTMLReportCSSFilenameEdit, "HTMLReportCSSFilenameEdit", BrowseHTMLCSSReportFilenameSpeedBtn,
            "BrowseHTMLCSSReportFilenameSpeedBtn", u"Use external &CSS file to change look:");
    fileRow(HTMLReportFooterFilenameEdit, "HTMLReportFooterFilenameEdit", SpeedButton1, "SpeedButton1",
            u"Use external HTML file for &report footers (default footer used if blank):");
    addCheckRows(page, layout, kFileOptions);
    layout->addStretch(1);
    connect(BrowseHTMLReportFilenameSpeedBtn, &QToolButton::clicked, this,
            [this] { BrowseHTMLReportFilenameSpeedBtnClick(); });
    connect(BrowseHTMLCSSReportFilenameSpeedBtn, &QToolButton::clicked, this,
            [this] { BrowseHTMLCSSReportFilenameSpeedBtnClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

// Mixes table rows with number fields. The layout follows the call order: slot 0, source spread,
// slot 1 with the multiple page box, the two fields that depend on it, then slot 2.
void TWizOptForm::buildReportFormatPage()
{
    ReportFormatSheet = new QWidget(WizardOptionsPageControl);
    ReportFormatSheet->setObjectName(u"ReportFormatSheet"_qs);
    QWidget *page = ReportFormatSheet;
    auto *layout = new QVBoxLayout(page);
    // Returns the label so that a caller can keep it. The two labels kept are enabled and disabled
    // with the multiple page option; the source spread applies in either case, so its label is not
    // needed later.
    const auto number = [&](QLineEdit *&edit, const char *name, const char16_t *caption) {
        edit = digitsEdit(page, name);
        QLabel *label = buddyLabel(caption, edit, page);
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(label, 1);
        layout->addLayout(row);
        return label;
    };
    addCheckRows(page, layout, kFormat);
    number(SourceSpreadEdit, "SourceSpreadEdit",
           u"\"Spread\" for s&ource document lines (number of characters before and after) (default: 150)");
    // The second group. Its slot number goes above the page number, in the form addCheckRows takes
    // apart.
    addCheckRows(page, layout, kFormat | (1 << 8));
    NavSpreadLabel = number(NavSpreadEdit, "NavSpreadEdit",
                            u"\"Spre&ad\" for report navigation links for multiple page reports (default: 3)");
    ReportsPerPageLabel = number(ReportsPerPageEdit, "ReportsPerPageEdit",
                                 u"&Reports per page for multiple page reports (default: 10)");
    addCheckRows(page, layout, kFormat | (2 << 8));
    layout->addStretch(1);
}

void TWizOptForm::buildRunningPage()
{
    JobRunningSheet = new QWidget(WizardOptionsPageControl);
    JobRunningSheet->setObjectName(u"JobRunningSheet"_qs);
    auto *layout = new QVBoxLayout(JobRunningSheet);
    VerbosityRadioGroup = new QGroupBox(u"Progress message &verbosity (default: moderate)"_qs, JobRunningSheet);
    VerbosityRadioGroup->setObjectName(u"VerbosityRadioGroup"_qs);
    VerbosityButtons = new QButtonGroup(VerbosityRadioGroup);
    auto *row = new QHBoxLayout(VerbosityRadioGroup);
    int index = 0;
    for (const char16_t *caption : {u"Minimum", u"Moderate", u"Maximum"}) {
        auto *radio = new QRadioButton(qs(caption), VerbosityRadioGroup);
        // The ids run 0, 1, 2 for minimum, moderate and maximum. showValues selects by these ids
        // and VerbosityRadioGroupChanging turns them into levels, so the order of the captions
        // matters.
        VerbosityButtons->addButton(radio, index++);
        row->addWidget(radio);
    }
    layout->addWidget(VerbosityRadioGroup);
    addCheckRows(JobRunningSheet, layout, kRunning);
    layout->addStretch(1);
    // idClicked is sent for clicks only, so checking a button from showValues does not write the
    // verbosity back.
    connect(VerbosityButtons, &QButtonGroup::idClicked, this, [this](int id) { VerbosityRadioGroupChanging(id); });
}

// Gives null for a name that no box has, so callers must test the result unless the name is known
// to be in kCheckRows.
QCheckBox *TWizOptForm::checkBoxNamed(const QString &name) const
{
    return m_checkBoxes.value(name);
}

// Values are loaded before the base class handles the event. Because this happens at each showing,
// a window that is kept and shown again starts from the program's options and not from edits of a
// cancelled showing.
void TWizOptForm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Fills both boxes from scratch and selects what the working copy holds, so the copy must be up to
// date before the call.
void TWizOptForm::fillToolBoxes()
{
    ToolComboBox->clear();
    int selected = 0;
    for (const Tool &tool : kTools) {
        // The count is read before the item is added, so it is the position this tool is about to
        // get. For type 8, "Validator" and "Link check" are already in the box and the selection
        // becomes 2.
        if (tool.type == workingOptions->toolType)
            selected = ToolComboBox->count();
        ToolComboBox->addItem(qs(tool.caption));
    }
    ToolComboBox->setCurrentIndex(selected);
    // Called by hand because setCurrentIndex does not send activated; without it the note and the
    // state of the subtype box would belong to the earlier selection.
    ToolComboBoxChange();

    ToolSubtypeComboBox->clear();
    // This entry does not come from the engine, so the box has a usable choice even when no engine
    // is bound. The engine's modes are read from index 1, which leaves mode 0 out.
    ToolSubtypeComboBox->addItem(u"Full"_qs);
    // Only a bound engine is asked: showing options never loads it.
    const int32_t configuration =
        pyx.PYXGetIntegerEZ && pyx.PYXGetString2W ? currentEngineConfiguration() : qx::engine::id::kNoHandle;
    // A negative handle means there is no configuration to ask, and the box keeps its single
    // entry. With a mode count of 4 the loop reads modes 1 to 3, giving up to four entries.
    if (configuration >= 0) {
        namespace id = qx::engine::id;
        const int32_t count = pyx.PYXGetIntegerEZ(configuration, id::kCfgModeCount);
        for (int32_t i = 1; i < count; ++i) {
            const char16_t *name = pyx.PYXGetString2W(configuration, id::kCfgModeName, i);
            // Modes without a name are skipped, so a position in the box need not equal the
            // engine's mode number. That is why the subtype is stored and matched by its text.
            if (name && *name)
                ToolSubtypeComboBox->addItem(QString::fromUtf16(name));
        }
    }
    // MatchFixedString compares the whole text without regard to case. A stored name that is not
    // in the box gives -1 and selects the first entry.
    const int match = ToolSubtypeComboBox->findText(workingOptions->toolSubtype.toQString(), Qt::MatchFixedString);
    ToolSubtypeComboBox->setCurrentIndex(match < 0 ? 0 : match);
}

// Copies the working options into the controls. The tool boxes are not touched here, as
// fillToolBoxes looks after them.
void TWizOptForm::showValues()
{
    const W &o = *workingOptions;
    MaximumTargetsEdit->setText(QString::number(o.maxTargets));
    MaximumHTTPRequests->setText(QString::number(o.maxHttpRequests));
    URLTimeout->setText(QString::number(o.urlTimeout));
    PreRequestWait->setText(QString::number(o.preRequestWaitMs));
    SourceSpreadEdit->setText(QString::number(o.sourceSpread));
    NavSpreadEdit->setText(QString::number(o.navSpread));
    ReportsPerPageEdit->setText(QString::number(o.reportsPerPage));
    DefaultLinkFollowExtensionsEdit->setText(o.followExtensions.toQString());
    HTMLReportFilenameEdit->setText(o.getString(W::kSelDefaultReportFile).toQString());
    // The style sheet has one selector for reading and another for writing; applyOptions uses the
    // writing one.
    HTMLReportCSSFilenameEdit->setText(o.getString(W::kSelDefaultCssFileGet).toQString());
    HTMLReportFooterFilenameEdit->setText(o.getString(W::kSelDefaultFooterFile).toQString());
    for (const CheckRow &row : kCheckRows) {
        // The member access binds tighter than &, so this tests the row's bit in the word the row
        // names. Any non-zero result checks the box.
        if (row.name)
            m_checkBoxes.value(QString::fromLatin1(row.name))->setChecked(o.*row.word & row.bit);
    }
    // Two bits give three levels. kVerbose wins if both are set, and with neither set the result
    // is 1, moderate.
    const int verbosity = (o.flags & W::kVerbose) ? 2 : (o.flags2 & W::kMinimumVerbosity) ? 0 : 1;
    VerbosityButtons->button(verbosity)->setChecked(true);
    // Needed here because setChecked does not run the click handler that otherwise enables or
    // disables these fields.
    updateMultiPageControls();
}

// Runs at each showing: refresh the copy, fill the controls from it, then choose the page. The
// first step must come first, or the controls would show values of an earlier showing. Without
// program options the copy stays as it is.
void TWizOptForm::FormShow()
{
    if (prg && prg->batch)
        workingOptions->assignOptions(*prg->batch);
    fillToolBoxes();
    showValues();
    QTreeWidgetItem *node = nullptr;
    // The flags work for one showing. When both are set the tool page wins and both are cleared,
    // so that the request for the limits page does not come up at the next showing.
    if (showFlags & kShowToolPage) {
        node = findTreeNodeByText(WizardOptionsTreeView, StrStoreW(u"Tool to Use"));
        showFlags &= ~(kShowToolPage | kShowLimitsPage);
    } else if (showFlags & kShowLimitsPage) {
        node = findTreeNodeByText(WizardOptionsTreeView, StrStoreW(u"Limits"));
        showFlags &= ~kShowLimitsPage;
    }
    // With no page asked for, the tree keeps its current node, so a window shown again opens where
    // it was left.
    if (node) {
        // Signals are blocked so that setCurrentItem does not call the handler; the direct call
        // below does it once, whether or not the current node changed.
        const QSignalBlocker quiet(WizardOptionsTreeView);
        WizardOptionsTreeView->setCurrentItem(node);
        WizardOptionsTreeView->scrollToItem(node);
    }
    WizardOptionsTreeViewChange();
    // Only a request for the tool page gets here with this text, as node stays null when the
    // user's earlier page is kept.
    if (node && node->text(0) == u"Tool to Use"_qs)
        ToolComboBox->setFocus();
    raise();
    activateWindow();
}

// Shows the page of the given node, or of the tree's current node when none is given. With no
// current node either, the page and header stay unchanged.
void TWizOptForm::WizardOptionsTreeViewChange(QTreeWidgetItem *node)
{
    if (!node)
        node = WizardOptionsTreeView->currentItem();
    if (!node)
        return;
    // The order must be that of the Page enum, since page is used as the index below.
    QWidget *pages[kPageCount] = {LimitsSheet,         MiscellaneousSheet, BlankSheet,        ReportingFileOptionsSheet,
                                  ReportingLinksSheet, ReportFormatSheet,  IncludeReportsSheet, ToolSheet,
                                  JobDoneSheet,        JobRunningSheet};
    // Stays in effect for a node whose text is in no row, which then shows the blank page.
    Page page = kBlank;
    for (const Node &row : kNodes) {
        if (node->text(0) == qs(row.text))
            page = row.page;
    }
    WizardOptionsPageControl->setCurrentWidget(pages[page]);
    // The blank page gets a prompt as its header instead of the node's path, as there is nothing
    // to set on it.
    if (page == kBlank) {
        BWOTopLabel->setText(qs(kBlankHeader));
        return;
    }
    StrStoreW path;
    treeNodePathText(path, node);
    BWOTopLabel->setText(path.toQString());
}

// Goes by the page in the stack and not by the tree, so the topic fits what the user sees. Each
// page stands in one row of kNodes, which makes the first match the only one.
QString TWizOptForm::helpTopic() const
{
    QWidget *pages[kPageCount] = {LimitsSheet,         MiscellaneousSheet, BlankSheet,        ReportingFileOptionsSheet,
                                  ReportingLinksSheet, ReportFormatSheet,  IncludeReportsSheet, ToolSheet,
                                  JobDoneSheet,        JobRunningSheet};
    for (const Node &row : kNodes) {
        if (pages[row.page] == WizardOptionsPageControl->currentWidget())
            return qs(row.topic);
    }
    // The same topic as the blank page's row, used when the current widget is none of the listed
    // pages.
    return u"wizard_options.htm"_qs;
}

// Brings the subtype box and the note into line with the selected tool. It changes controls only;
// the tool itself is read from the box in applyOptions.
void TWizOptForm::ToolComboBoxChange()
{
    const QString tool = ToolComboBox->currentText();
    // Only the validator has a subtype. Disabling the box leaves its selection alone, so it is
    // back when the user returns to that tool, and applyOptions stores it in either case.
    ToolSubtypeComboBox->setEnabled(tool == u"Validator"_qs);
    QPalette palette = ToolToUseLabel->palette();
    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    const QColor hotLight = QApplication::palette().color(QPalette::Link);
    if (tool == u"Spell check"_qs) {
        ToolToUseLabel->setText(qs(kSpellCheckNote));
        palette.setColor(QPalette::WindowText, hotLight);
    } else if (tool == u"Validator"_qs) {
        ToolToUseLabel->setText(qs(kValidatorNote));
        palette.setColor(QPalette::WindowText, hotLight);
    } else {
        // This branch sets the normal text colour explicitly, because the label's palette may
        // still hold the link colour from an earlier tool.
        ToolToUseLabel->setText(qs(kOtherToolNote));
        palette.setColor(QPalette::WindowText, windowText);
    }
    ToolToUseLabel->setPalette(palette);
}

// Called from the box's click handler after that has already changed the bit; writing it again
// from the box gives the same value and lets the method work without that handler.
void TWizOptForm::MultipleHTMLPageReportClick()
{
    QCheckBox *box = m_checkBoxes.value(u"MultipleHTMLPageReport"_qs);
    W &o = *workingOptions;
    o.flags = box->isChecked() ? o.flags | W::kMultiplePageReport : o.flags & ~W::kMultiplePageReport;
    // The tip appears only when the option is turned off. It needs the interface settings, because
    // the address of their tipFlags word is passed along.
    if (!(o.flags & W::kMultiplePageReport) && prg && prg->ifc)
        showTip(this, qs(kSinglePageTip), &prg->ifc->tipFlags, kSinglePageTipBit, 0);
    updateMultiPageControls();
}

// Reads the bit from the working copy and not from the box, so the copy must be updated first.
// Disabled fields keep their numbers, and applyNumbers still stores them.
void TWizOptForm::updateMultiPageControls()
{
    const bool on = workingOptions->flags & W::kMultiplePageReport;
    for (QWidget *control : {static_cast<QWidget *>(ReportsPerPageLabel), static_cast<QWidget *>(ReportsPerPageEdit),
                             static_cast<QWidget *>(NavSpreadLabel), static_cast<QWidget *>(NavSpreadEdit)})
        control->setEnabled(on);
}

void TWizOptForm::VerbosityRadioGroupChanging(int newIndex)
{
    // Button ids start at 0 and setVerbosity is given levels from 1, so a click on "Maximum", id
    // 2, passes 3.
    workingOptions->setVerbosity(newIndex + 1);
}

// Returns the first file chosen, or an empty string when the user picks none; the caller takes an
// empty result to mean no change.
QString TWizOptForm::browse(const char16_t *filter, const char16_t *title, const char16_t *extension,
                            const StrStoreW &current)
{
    WizardFileRequest request;
    request.filter = filter;
    request.title = title;
    request.defaultExtension = extension;
    request.start = current;
    const QStringList chosen = chooseWizardFiles(this, request);
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

// The three file buttons: the options they read and write (the copy, or the
// program's options at once), the selectors and the field showing the value.
struct TWizOptForm::BrowseRow {
    const char16_t *filter;
    const char16_t *title;
    const char16_t *extension;
    // True writes to the program's options directly, false to the working copy.
    bool programOptions;
    // Separate from setSelector because the style sheet is read and written through different
    // selectors; the other two rows use the same one for both.
    uint32_t getSelector;
    uint32_t setSelector;
    QLineEdit *TWizOptForm::*edit;
};

// Shared body of the three file buttons. A row with programOptions leaves the working copy behind,
// but the field shows the new name and applyOptions copies the field into the working copy, so OK
// does not bring back the old file.
void TWizOptForm::browseOption(const BrowseRow &row)
{
    BatchWizClass *options = row.programOptions ? (prg ? prg->batch.get() : nullptr) : workingOptions.get();
    if (!options)
        return;
    const QString chosen = browse(row.filter, row.title, row.extension, options->getString(row.getSelector));
    // No choice leaves the option and the field as they are. To clear a file name the user empties
    // the field and presses OK.
    if (chosen.isEmpty())
        return;
    // The field is then filled by reading the option back, so it shows what the options return and
    // not the raw choice.
    options->setString(StrStoreW(chosen), row.setSelector);
    (this->*row.edit)->setText(options->getString(row.getSelector).toQString());
}

void TWizOptForm::BrowseHTMLReportFilenameSpeedBtnClick()
{
    browseOption({kHtmlFilter, u"Specify HTML Validation Report File", u"html", false, W::kSelDefaultReportFile,
                  W::kSelDefaultReportFile, &TWizOptForm::HTMLReportFilenameEdit});
}

// The style sheet and footer go to the program's options at once, so the
// choice stays even when the window is then cancelled.
void TWizOptForm::BrowseHTMLCSSReportFilenameSpeedBtnClick()
{
    browseOption({kCssFilter, u"Specify External CSS File", u"css", true, W::kSelDefaultCssFileGet,
                  W::kSelDefaultCssFileSet, &TWizOptForm::HTMLReportCSSFilenameEdit});
}

void TWizOptForm::SpeedButton1Click()
{
    browseOption({kHtmlFilter, u"Specify External HTML Footer File", u"html", true, W::kSelDefaultFooterFile,
                  W::kSelDefaultFooterFile, &TWizOptForm::HTMLReportFooterFilenameEdit});
}

// Reads the number fields into the working copy, bringing each into its range silently; only the
// maximum targets can bring up messages.
void TWizOptForm::applyNumbers()
{
    W &o = *workingOptions;
    for (const NumberField &row : kNumberFields) {
        bool ok = false;
        const qlonglong typed = (this->*row.edit)->text().trimmed().toLongLong(&ok);
        // Empty text, text that is no number, or a number too long for 64 bits leaves the old
        // option in force.
        if (!ok)
            continue;
        // The value is narrowed only after clamping, so a long entry cannot wrap round. For the
        // HTTP requests 5000000000 becomes 2147483647 here and 100 below.
        int32_t value = int32_t(std::clamp<qlonglong>(typed, INT32_MIN, INT32_MAX));
        if (value < row.low)
            value = row.lowValue;
        else if (row.high >= row.low && value > row.high)
            value = row.high;
        o.*row.field = value;
    }

    bool ok = false;
    const qlonglong typed = MaximumTargetsEdit->text().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    // Compared as unsigned: a pasted negative number is above the limit.
    const uint32_t before = o.maxTargets;
    // Anything outside the unsigned range, a negative number included, becomes the largest value,
    // so the limit test below catches it. 0 is raised to 1 instead.
    uint32_t value = typed < 0 || typed > UINT32_MAX ? UINT32_MAX : uint32_t(typed);
    if (value == 0)
        value = 1;
    if (value > o.maxTargetsLimit) {
        // Assigned before the message is put together, so both numbers in it are the limit. With a
        // limit of 5000 and 9000 typed, the text names 5000 twice.
        value = o.maxTargetsLimit;
        StrStoreW content(u"The maximum targets was over the limit of ");
        content.append(StrStoreW(value));
        content.append(u". It has been changed to ");
        content.append(StrStoreW(value));
        content.append(u".\n\nSee the documentation for a way to change this limit.");
        showInformation(this, content, u"Maximum targets is over the limit.");
    }
    o.maxTargets = value;
    // Compared with the value before the edit, so an unchanged large number does not bring the
    // note up at each OK. Going from 1000 to 9000 with a limit of 5000 shows both messages, one
    // after the other.
    if (value != before && value > 1000)
        showInformation(this, StrStoreW(kLargeJobText), u"The maximum number of targets is greater than 1000.");
}

// Gathers the text fields, numbers and tool into the working copy, then hands the whole copy to
// the program's options in one assignment. Check boxes and verbosity are not read here, because
// their click handlers have already written them to the copy.
void TWizOptForm::applyOptions()
{
    W &o = *workingOptions;
    o.setString(StrStoreW(HTMLReportFilenameEdit->text()), W::kSelDefaultReportFile);
    o.setString(StrStoreW(HTMLReportCSSFilenameEdit->text()), W::kSelDefaultCssFileSet);
    o.setString(StrStoreW(HTMLReportFooterFilenameEdit->text()), W::kSelDefaultFooterFile);
    o.followExtensions.setQString(DefaultLinkFollowExtensionsEdit->text());
    // Its messages only inform: OK carries on afterwards with the corrected numbers.
    applyNumbers();
    // The value kept if the box's text matches no caption.
    o.toolType = 1;
    for (const Tool &tool : kTools) {
        if (ToolComboBox->currentText().compare(qs(tool.caption), Qt::CaseInsensitive) == 0)
            o.toolType = tool.type;
    }
    o.toolSubtype.setQString(ToolSubtypeComboBox->currentText());
    // This comes last, since anything put into the copy after it would not reach the program.
    // Without program options the values stay in the copy.
    if (prg && prg->batch)
        prg->batch->assignOptions(o);
}

// The options are stored before the dialog closes, so code that waits for an accepted result finds
// them already in place.
void TWizOptForm::OKBtnClick()
{
    applyOptions();
    accept();
}

// The edits are left in the working copy; the next FormShow overwrites them from the program's
// options.
void TWizOptForm::CancelBtnClick()
{
    reject();
}

void TWizOptForm::HelpBtnClick()
{
    showHelpTopic(this, helpTopic());
}

void TWizOptForm::VEOButtonClick()
{
    // winId gives the native window handle, creating the native window if there is none yet, and
    // it is passed as a plain integer.
    openValidatorOptions(intptr_t(winId()), 0);
}
