// The list option fields of the Batch Wizard window.
#include "batch/windows/listoptionfields.h"

#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "batch/windows/wizardfiledialog.h"
#include "batch/windows/wizardwidgets.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "tools/tjyxlisteditorform.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace wizardwidgets;

namespace {

using L = batchwizclass2;

QString qs(const char16_t *text) { return QString::fromUtf16(text); }

constexpr const char16_t *kHintF1 = u"Press F1 for more information.";
constexpr const char16_t *kHintFiles = u"Separate multiple files with semicolons. Press F1 for more information.";
constexpr const char16_t *kHintStrings =
    u"Strings separated by semicolons. Wildcards \"*\" may begin or end a string. Press F1 for more information.";

constexpr const char16_t *kHtmlFilter =
    u"HTML Files (*.html,*.htm;*.xhtml)|*.html;*.htm;*.xhtml|All Files (*.*)|*.*";

// The nine fields stored with a selector, by their edit.
struct SelectorField {
    // A pointer to member lets the tables be constants shared by all windows; loadFields and
    // storeFields apply it to their own object with this->*.
    QLineEdit *ListOptionFields::*edit;
    int selector;
};
// storeFields walks this table and writes each edit through setString. The functions and VEO files
// are not in it and are stored separately there, so a new field needs either a row here or its own
// code in storeFields.
constexpr SelectorField kSelectorFields[] = {
    {&ListOptionFields::HTMLReportFilenameEdit, L::kReportFile},
    {&ListOptionFields::HTMLReportScriptsEdit, L::kReportScripts},
    {&ListOptionFields::HTMLReportCSSFilenameEdit, L::kCssFile},
    {&ListOptionFields::ExcludeStringsEdit, L::kExcludeStrings},
    {&ListOptionFields::ProcessOnlyTargetsEdit, L::kProcessOnlyStrings},
    {&ListOptionFields::HTMLReportFooterFilenameEdit, L::kFooterFile},
    {&ListOptionFields::CITargetStringsEdit, L::kCiStrings},
    {&ListOptionFields::ExcludeLinkStringsEdit, L::kExcludeLinkStrings},
    {&ListOptionFields::CheckOnlyLinkStringsEdit, L::kCheckOnlyLinkStrings},
};

// Every field with the list option it shows.
struct ShownField {
    QLineEdit *ListOptionFields::*edit;
    StrStoreW L::*field;
};
// loadFields walks this table, so a field left out would keep showing the previous list's text. A
// field that also has a row in kSelectorFields must name the same option in both tables, or it
// would be read from one option and written to another.
constexpr ShownField kShownFields[] = {
    {&ListOptionFields::HTMLReportFilenameEdit, &L::reportFile},
    {&ListOptionFields::HTMLReportScriptsEdit, &L::reportScripts},
    {&ListOptionFields::HTMLReportCSSFilenameEdit, &L::cssFile},
    {&ListOptionFields::FunctionsFilenameEdit, &L::functionsFile},
    {&ListOptionFields::HTMLReportFooterFilenameEdit, &L::footerFile},
    {&ListOptionFields::VEOFilenameEdit, &L::veoFile},
    {&ListOptionFields::ProcessOnlyTargetsEdit, &L::processOnlyStrings},
    {&ListOptionFields::CheckOnlyLinkStringsEdit, &L::checkOnlyLinkStrings},
    {&ListOptionFields::CITargetStringsEdit, &L::ciStrings},
    {&ListOptionFields::ExcludeStringsEdit, &L::excludeStrings},
    {&ListOptionFields::ExcludeLinkStringsEdit, &L::excludeLinkStrings},
};

} // namespace

// Does nothing when there is no target list, so handlers may call it without a test.
void markTargetListChanged()
{
    if (BatchTargetList *list = wizardTargetList())
        list->isUnchanged = false;
}

// The build methods create every edit, button and box the other methods use without a null test,
// so all four must run before any load or store. The groups are children of the window at first;
// placeOn moves them to their pages.
ListOptionFields::ListOptionFields(QWidget *window) : QObject(window), m_window(window)
{
    buildFileOptions();
    buildOtherOptions();
    buildExclusions();
    buildAdvanced();
}

ListOptionFields::~ListOptionFields() = default;

// Each field takes two grid rows: the label at row, across both columns, and the edit below it
// with its button in column 1. Callers therefore count in twos: row 2 puts the label in row 2 and
// the edit in row 3.
QLineEdit *ListOptionFields::addField(QGridLayout *grid, int row, const FieldSpec &spec)
{
    QWidget *parent = grid->parentWidget();
    QLineEdit *edit = lineEdit(parent, spec.name);
    edit->setToolTip(qs(spec.hint));
    grid->addWidget(buddyLabel(spec.label, edit, parent), row, 0, 1, 2);
    grid->addWidget(edit, row + 1, 0);
    // spec.button is the address of the member that receives the new button, so that member may be
    // connected only after addField returns. Null means a field without a button.
    if (spec.button) {
        *spec.button = toolButton(parent, spec.buttonName, spec.buttonHint);
        grid->addWidget(*spec.button, row + 1, 1);
    }
    // textEdited comes from the user only: texts the program sets do not
    // mark the list.
    connect(edit, &QLineEdit::textEdited, this, [] { markTargetListChanged(); });
    return edit;
}

void ListOptionFields::buildFileOptions()
{
    FileOptionsGroup = new QGroupBox(u"File Options"_qs, m_window);
    FileOptionsGroup->setObjectName(u"FileOptionsGroup"_qs);
    auto *outer = new QVBoxLayout(FileOptionsGroup);
    auto *across = new QWidget(FileOptionsGroup);
    auto *grid = new QGridLayout(across);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 1);
    HTMLReportFilenameEdit = addField(grid, 0,
        {"HTMLReportFilenameEdit",
         u"HTML report filename (root page) (overrides the report filename in the Batch Wizard Options):",
         kHintF1, &BrowseHTMLReportFilenameSpeedBtn, "BrowseHTMLReportFilenameSpeedBtn", u"Select file"});
    HTMLReportScriptsEdit = addField(
        grid, 2,
        {"HTMLReportScriptsEdit", u"Scripts to add to the end of HTML report pages (separate scripts with semicolons):",
         kHintStrings, &HTMLReportScriptsEditButton, "HTMLReportScriptsEditButton", u"Edit"});
    outer->addWidget(across);

    // Two half-width panels: style sheet and functions; footer and VEO.
    auto *halves = new QGridLayout;
    // Equal stretch factors share the spare width evenly between the two panels, whatever the
    // lengths of their labels.
    halves->setColumnStretch(0, 1);
    halves->setColumnStretch(1, 1);
    auto *left = new QWidget(FileOptionsGroup);
    auto *right = new QWidget(FileOptionsGroup);
    auto *leftGrid = new QGridLayout(left);
    auto *rightGrid = new QGridLayout(right);
    for (QGridLayout *g : {leftGrid, rightGrid}) {
        g->setContentsMargins(0, 0, 0, 0);
        g->setColumnStretch(0, 1);
    }
    HTMLReportCSSFilenameEdit = addField(leftGrid, 0,
        {"HTMLReportCSSFilenameEdit", u"External CSS file (overrides default):",
         kHintF1, &BrowseHTMLReportCSSFilenameSpeedBtn, "BrowseHTMLReportCSSFilenameSpeedBtn", u"Select file"});
    FunctionsFilenameEdit = addField(leftGrid, 2,
        {"FunctionsFilenameEdit", u"User functions files:",
         kHintFiles, &BrowseFunctionsFilenameSpeedBtn, "BrowseFunctionsFilenameSpeedBtn", u"Select file"});
    HTMLReportFooterFilenameEdit = addField(rightGrid, 0,
        {"HTMLReportFooterFilenameEdit", u"Report footer (overrides default):",
         kHintF1, &BrowseHTMLFooterFilenameSpeedBtn, "BrowseHTMLFooterFilenameSpeedBtn", u"Select file"});
    VEOFilenameEdit = addField(rightGrid, 2,
        {"VEOFilenameEdit", u"VEO file:",
         kHintFiles, &BrowseVEOFilenameSpeedBtn, "BrowseVEOFilenameSpeedBtn", u"Select file"});
    halves->addWidget(left, 0, 0);
    halves->addWidget(right, 0, 1);
    outer->addLayout(halves);

    // These connections stand after the addField calls because those calls fill the button
    // members; connecting earlier would use pointers not yet set.
    connect(BrowseHTMLReportFilenameSpeedBtn, &QToolButton::clicked, this,
            [this] { BrowseHTMLReportFilenameSpeedBtnClick(); });
    connect(BrowseHTMLReportCSSFilenameSpeedBtn, &QToolButton::clicked, this,
            [this] { BrowseHTMLReportCSSFilenameSpeedBtnClick(); });
    connect(BrowseHTMLFooterFilenameSpeedBtn, &QToolButton::clicked, this,
            [this] { BrowseHTMLFooterFilenameSpeedBtnClick(); });
    // Both buttons share one handler, which tells them apart by the pointer passed on. The lambda
    // captures button by value, because the loop variable is gone when a click arrives.
    for (QToolButton *button : {BrowseFunctionsFilenameSpeedBtn, BrowseVEOFilenameSpeedBtn})
        connect(button, &QToolButton::clicked, this, [this, button] { BrowseFilenameSpeedBtnClick(button); });
    // Mode 0 is used for all the list edits here; this one also passes a caption, while the others
    // pass an empty one and keep the editor's own.
    connect(HTMLReportScriptsEditButton, &QToolButton::clicked, this, [this] {
        editFieldAsList(HTMLReportScriptsEdit, 0, u"Enter full path of scripts, one per line"_qs);
    });
}

void ListOptionFields::buildOtherOptions()
{
    OtherOptionsGroup = new QGroupBox(u"Other Options"_qs, m_window);
    OtherOptionsGroup->setObjectName(u"OtherOptionsGroup"_qs);
    auto *grid = new QGridLayout(OtherOptionsGroup);
    grid->setColumnStretch(0, 1);
    ProcessOnlyTargetsEdit = addField(grid, 0,
        {"ProcessOnlyTargetsEdit", u"Process ONLY these targets (separate strings with semicolons):",
         kHintStrings, &ProcessOnlyTargetsEditButton, "ProcessOnlyTargetsEditButton", u"Edit"});
    CheckOnlyLinkStringsEdit = addField(grid, 2,
        {"CheckOnlyLinkStringsEdit", u"Check ONLY these links (separate strings with semicolons):",
         kHintStrings, &CheckOnlyLinksEditButton, "CheckOnlyLinksEditButton", u"Edit"});
    // This field names no button, which leaves column 1 beside its edit empty. The edit sits in
    // row 4 + 1 = 5, and that is where the All button goes; moving the field means moving the
    // button too.
    CITargetStringsEdit = addField(grid, 4,
                                   {"CITargetStringsEdit",
                                    u"Targets matching these strings are case-insensitive (sep. strings with "
                                    u"semicolons) (case-insensitive):",
                                    kHintStrings});
    CIAllButton = new QPushButton(u"All"_qs, OtherOptionsGroup);
    CIAllButton->setObjectName(u"CIAllButton"_qs);
    grid->addWidget(CIAllButton, 5, 1);
    connect(ProcessOnlyTargetsEditButton, &QToolButton::clicked, this,
            [this] { editFieldAsList(ProcessOnlyTargetsEdit, 0, {}); });
    connect(CheckOnlyLinksEditButton, &QToolButton::clicked, this,
            [this] { editFieldAsList(CheckOnlyLinkStringsEdit, 0, {}); });
    connect(CIAllButton, &QPushButton::clicked, this, [this] { CIAllButtonClick(); });
}

void ListOptionFields::buildExclusions()
{
    ExclusionsGroup = new QGroupBox(u"Exclusions"_qs, m_window);
    ExclusionsGroup->setObjectName(u"ExclusionsGroup"_qs);
    auto *grid = new QGridLayout(ExclusionsGroup);
    grid->setColumnStretch(0, 1);
    ExcludeStringsEdit = addField(grid, 0,
        {"ExcludeStringsEdit", u"Don't process these targets (separate strings with semicolons):",
         kHintStrings, &ExcludeTargetsEditButton, "ExcludeTargetsEditButton", u"Edit"});
    ExcludeLinkStringsEdit = addField(grid, 2,
        {"ExcludeLinkStringsEdit", u"Don't check these links (separate strings with semicolons):",
         kHintStrings, &ExcludeLinksEditButton, "ExcludeLinksEditButton", u"Edit"});
    connect(ExcludeTargetsEditButton, &QToolButton::clicked, this,
            [this] { editFieldAsList(ExcludeStringsEdit, 0, {}); });
    connect(ExcludeLinksEditButton, &QToolButton::clicked, this,
            [this] { editFieldAsList(ExcludeLinkStringsEdit, 0, {}); });
}

void ListOptionFields::buildAdvanced()
{
    AdvancedOptionsGroup = new QGroupBox(u"Advanced Options"_qs, m_window);
    AdvancedOptionsGroup->setObjectName(u"AdvancedOptionsGroup"_qs);
    auto *layout = new QVBoxLayout(AdvancedOptionsGroup);
    DisableLinkMediaTypeChecking = checkBox(AdvancedOptionsGroup, "DisableLinkMediaTypeChecking",
                                            u"Disable link media type checking (default: unchecked)");
    IgnoreQueryStringsWhenFollowingLinks =
        checkBox(AdvancedOptionsGroup, "IgnoreQueryStringsWhenFollowingLinks",
                 u"Ignore query strings when following links (default: checked)");
    layout->addWidget(DisableLinkMediaTypeChecking);
    layout->addWidget(IgnoreQueryStringsWhenFollowingLinks);
    // clicked comes from the user only: loading the boxes marks nothing.
    connect(DisableLinkMediaTypeChecking, &QCheckBox::clicked, this, [this] { DisableLinkMediaTypeCheckingClick(); });
    connect(IgnoreQueryStringsWhenFollowingLinks, &QCheckBox::clicked, this,
            [this] { IgnoreQueryStringsWhenFollowingLinksClick(); });
}

// Adding a group to a page's layout also makes the page its parent, so the group is then shown and
// deleted with the page. A null page is skipped, and its groups stay children of the window.
void ListOptionFields::placeOn(QWidget *optionsPage, QWidget *exclusionsPage, QWidget *advancedPage)
{
    const auto place = [](QWidget *page, std::initializer_list<QWidget *> groups) {
        if (!page)
            return;
        // An existing box layout is reused, so the groups follow whatever the page already holds.
        auto *layout = qobject_cast<QBoxLayout *>(page->layout());
        if (!layout)
            layout = new QVBoxLayout(page);
        for (QWidget *group : groups)
            layout->addWidget(group);
        // The stretch takes the spare height, keeping the groups at the top instead of spreading
        // them over the page.
        layout->addStretch(1);
    };
    place(optionsPage, {FileOptionsGroup, OtherOptionsGroup});
    place(exclusionsPage, {ExclusionsGroup});
    place(advancedPage, {AdvancedOptionsGroup});
}

// Works in one of three ways. kNewOptions installs fresh options and then shows them, overwriting
// whatever the edits held; it wins when kStoreFields is set as well. kStoreFields alone copies the
// edits into the options and returns without reloading. With neither flag the fields are loaded
// from the current options.
void ListOptionFields::transferListOptions(uint32_t flags)
{
    if (flags & kNewOptions) {
        setCurrentListOptions(std::make_unique<batchwizclass2>());
    } else if (flags & kStoreFields) {
        storeFields();
        return;
    }
    loadFields();
}

void ListOptionFields::loadFields()
{
    const batchwizclass2 *options = currentListOptions();
    // Without options every edit is cleared, so no text of an earlier list stays visible.
    for (const ShownField &row : kShownFields)
        (this->*row.edit)->setText(options ? (options->*row.field).toQString() : QString());
    const uint32_t word = options ? options->optionFlags : batchwizclass2::kDefaultOptionFlags;
    // Without options the tests on the pointer decide, not the word: the first box is cleared and
    // the second checked, the defaults their labels name.
    DisableLinkMediaTypeChecking->setChecked(options && (word & L::kNoLinkMediaTypeCheck));
    IgnoreQueryStringsWhenFollowingLinks->setChecked(!options || (word & L::kIgnoreQueryStrings));
}

// Stores the eleven texts and leaves the two check boxes out, since setOptionBit has already
// written those on each click.
void ListOptionFields::storeFields()
{
    // Texts typed while no options exist must have somewhere to go, so default ones are made
    // first. The reference below is taken after this, as installing new options replaces the old
    // object.
    if (!currentListOptions())
        setCurrentListOptions(std::make_unique<batchwizclass2>());
    batchwizclass2 &options = *currentListOptions();
    // setString marks the list changed for each value that differs.
    for (const SelectorField &row : kSelectorFields) {
        const StrStoreW text((this->*row.edit)->text());
        options.setString(row.selector, &text);
    }
    // These two fields have no selector and are assigned directly, which marks nothing by itself;
    // typing in their edits has already marked the list through textEdited.
    const StrStoreW functions(FunctionsFilenameEdit->text());
    if (functions.view() != options.functionsFile.view())
        options.functionsFile = functions;
    const StrStoreW veo(VEOFilenameEdit->text());
    if (veo.view() != options.veoFile.view())
        options.veoFile = veo;
}

// Runs the list editor on the field's text and writes the joined lines back to the edit. The
// options are not touched: they get the new text at the next storeFields.
void ListOptionFields::editFieldAsList(QLineEdit *field, int mode, const QString &caption)
{
    TJyxListEditorForm *editor = listEditorInSlot(m_window, listEditor);
    if (!editor || !field)
        return;
    // The caption is set after both mode calls, so neither of them can replace it.
    editor->resetMode();
    editor->setMode(mode);
    if (!caption.isEmpty())
        editor->captionText = caption;
    editor->value.setQString(field->text());
    if (editor->exec() != QDialog::Accepted)
        return;
    StrStoreW joined;
    editor->readLines(joined);
    // Accepting without a change leaves the list unmarked. After a real change the mark is made by
    // hand, because setText does not emit textEdited.
    if (joined.toQString() == field->text())
        return;
    field->setText(joined.toQString());
    markTargetListChanged();
}

// Lets the user pick one file for an option that has a selector, then updates the option and its
// edit together. The dialog starts from the stored value, not from text typed since the last
// store. Cancelling gives an empty list and changes nothing.
void ListOptionFields::browseListFile(int selector, QLineEdit *field, const char16_t *filter, const char16_t *title,
                                      const char16_t *extension)
{
    batchwizclass2 *options = currentListOptions();
    WizardFileRequest request;
    request.filter = filter;
    request.title = title;
    request.defaultExtension = extension;
    request.start = options ? options->getString(selector) : StrStoreW();
    const QStringList chosen = chooseWizardFiles(m_window, request);
    if (chosen.isEmpty())
        return;
    const StrStoreW file(chosen.constFirst());
    // Without options the choice goes to the edit alone; the next storeFields creates the options
    // and carries it over.
    if (options)
        options->setString(selector, &file);
    field->setText(chosen.constFirst());
}

void ListOptionFields::BrowseHTMLReportFilenameSpeedBtnClick()
{
    // Selector and edit must be a pair from kSelectorFields. With a mismatch the file would be
    // stored under one option and shown in another's edit, and the next storeFields would write it
    // to that second option as well.
    browseListFile(L::kReportFile, HTMLReportFilenameEdit, kHtmlFilter, u"Specify HTML Validation Report File",
                   u"html");
}

void ListOptionFields::BrowseHTMLReportCSSFilenameSpeedBtnClick()
{
    browseListFile(L::kCssFile, HTMLReportCSSFilenameEdit, u"CSS Files (*.css)|*.css|All Files (*.*)|*.*",
                   u"Specify External CSS File", u"css");
}

void ListOptionFields::BrowseHTMLFooterFilenameSpeedBtnClick()
{
    browseListFile(L::kFooterFile, HTMLReportFooterFilenameEdit, kHtmlFilter,
                   u"Specify HTML Validation Report Footer File", u"html");
}

// Handles the two fields without a selector. They differ in the option, the edit, the dialog texts
// and whether several files may be chosen, so one flag picks each of these; a sender that is
// neither button is ignored.
void ListOptionFields::BrowseFilenameSpeedBtnClick(QObject *sender)
{
    const bool functions = sender == BrowseFunctionsFilenameSpeedBtn;
    if (!functions && sender != BrowseVEOFilenameSpeedBtn)
        return;
    batchwizclass2 *options = currentListOptions();
    // Holds which member is meant, not its address in an object, so it can be formed even when
    // options is null; each use below tests options first.
    StrStoreW L::*field = functions ? &L::functionsFile : &L::veoFile;
    WizardFileRequest request;
    request.several = functions;
    request.filter = functions ? u"User Function Files (*.cfg,*.txt)|*.cfg;*.txt|All Files (*.*)|*.*"
                               : u"Validator Engine Options (*.veo)|*.veo|All Files (*.*)|*.*";
    request.title = functions ? u"Specify Batch Wizard Functions Files"
                              : u"Specify Validator Engine Options (VEO) File";
    request.defaultExtension = functions ? u"cfg" : u"veo";
    request.start = options ? options->*field : StrStoreW();
    request.firstOfList = true;
    // With no stored file to start from, the dialog opens beside the current list file: for
    // "/srv/lists/site.txt" the folder is "/srv/lists". The tests before it guard against a
    // missing program object or batch part and against a list without a file name.
    if (request.start.isEmpty() && prg && prg->batch && !prg->batch->currentListFile.isEmpty())
        request.folder = QFileInfo(prg->batch->currentListFile.toQString()).path();
    const QStringList chosen = chooseWizardFiles(m_window, request);
    if (chosen.isEmpty())
        return;
    // Several files become one text in the form the field expects: "/a/x.cfg" and "/a/y.cfg" give
    // "/a/x.cfg;/a/y.cfg". A single file stays as it is.
    const StrStoreW text(chosen.join(u';'));
    // The direct assignment does not go through setString, so the mark is made here, and choosing
    // the same files again marks nothing.
    if (options && text.view() != (options->*field).view()) {
        options->*field = text;
        markTargetListChanged();
    }
    (functions ? FunctionsFilenameEdit : VEOFilenameEdit)->setText(text.toQString());
}

void ListOptionFields::CIAllButtonClick()
{
    const int answer = JyxTaskDialogMBW(m_window,
                                        u"All targets can be compared case insensitively by simply setting this "
                                        u"field to \"*\".\n\nWould you like to do this?",
                                        u"PYX Quillox: Set Field to \"*\"?", JyxMB::kYesNo | JyxMB::kIconQuestion,
                                        u"Compare all targets case insensitively?", nullptr);
    // Any answer other than Yes, including closing the dialog, leaves the field as it was.
    if (answer != JyxID::kYes)
        return;
    // The comparison must come before setText, which would make the texts equal and hide the
    // change. The option itself gets the "*" when the fields are next stored.
    if (CITargetStringsEdit->text() != u"*"_qs)
        markTargetListChanged();
    CITargetStringsEdit->setText(u"*"_qs);
}

// Writes one box's state into the option word at once, leaving the other bits alone: with a word
// of 0x5 and a bit of 0x4, clearing the box gives 0x1, and checking it again gives 0x5. Without
// options nothing is stored or marked.
void ListOptionFields::setOptionBit(QCheckBox *box, uint32_t bit)
{
    batchwizclass2 *options = currentListOptions();
    if (!options)
        return;
    // clicked is emitted after the box has toggled, so isChecked is already the new state.
    options->optionFlags = box->isChecked() ? options->optionFlags | bit : options->optionFlags & ~bit;
    markTargetListChanged();
}

void ListOptionFields::DisableLinkMediaTypeCheckingClick()
{
    // The bit has the same sense as the box: checked sets it and so turns the media type check
    // off. loadFields reads it the same way, and the two must stay in step.
    setOptionBit(DisableLinkMediaTypeChecking, L::kNoLinkMediaTypeCheck);
}

void ListOptionFields::IgnoreQueryStringsWhenFollowingLinksClick()
{
    setOptionBit(IgnoreQueryStringsWhenFollowingLinks, L::kIgnoreQueryStrings);
}
