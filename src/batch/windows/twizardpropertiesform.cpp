// The target properties window and the editing of a target through it.
#include "batch/windows/twizardpropertiesform.h"

#include "batch/targets/batchwiztargetclass.h"
#include "batch/targets/targetlist.h"
#include "batch/targets/targetlistmodel.h"
#include "batch/targets/targetpools.h"
#include "batch/windows/wizardwidgets.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/windows/windowplacement.h"
#include "documents/web/fileinfoextraclass.h"
#include "support/textcompare.h"
#include "tools/tjyxlisteditorform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace wizardwidgets;

namespace {

using T = BatchWizTargetClass;

// Shown in a follow-link list field when the target's own pointer is null, and recognised again on
// OK, where typing it back resets the pointer to null.
constexpr const char16_t *kDefaultList = u"(default)";
// Stands in the POST field for a request that carries no POST data. On OK this exact text drops
// the stored data instead of being stored as data.
constexpr const char16_t *kNoPostData = u"(none)";
// A height before DPI scaling. The constructor takes it as a lower bound and uses the layout's
// size hint when that is larger.
constexpr int kWindowHeight = 341;
constexpr int kLeastWidth = 600;

// Pairs a page with its help topic through a member pointer, so the table can be constant and is
// resolved against the form instance at lookup time.
struct PageTopic {
    QWidget *TWizardPropertiesForm::*page;
    const char16_t *topic;
};
constexpr PageTopic kPageTopics[] = {
    {&TWizardPropertiesForm::GeneralSheet, u"wizard_target_properties_general.htm"},
    {&TWizardPropertiesForm::FileSheet, u"wizard_target_properties_file_specific.htm"},
    {&TWizardPropertiesForm::FolderSheet, u"wizard_target_properties_folder_specific.htm"},
    {&TWizardPropertiesForm::URLSheet, u"wizard_target_properties_url_specific.htm"},
    {&TWizardPropertiesForm::FollowLinksSheet, u"wizard_target_properties_follow_links.htm"},
    {&TWizardPropertiesForm::LimitAgeSheet, u"wizard_target_properties_limit_to_age.htm"},
};
// Fallback for a current page that has no row in kPageTopics.
constexpr const char16_t *kDialogTopic = u"wizard_target_properties_dialog.htm";

// The three follow-link lists: field, the target's pooled text, its pool,
// the wizard's default and the fixed start of the field's hint.
struct FollowList {
    QLineEdit *TWizardPropertiesForm::*edit;
    // Null means that the target has no list of its own and uses the wizard's default.
    const StrStoreW *T::*field;
    // A function rather than a pool object, so the pool is fetched at the moment a text is
    // interned and not when this table is initialised.
    TargetTextPool &(*pool)();
    StrStoreW BatchWizClass::*wizardDefault;
    // Two texts split by a bar: the status tip before it and the tool tip after it. It ends inside
    // an open quote, which showFollowLinksValues closes after adding the wizard's default list.
    const char16_t *hint;
};
const FollowList kFollowLists[] = {
    {&TWizardPropertiesForm::ExtensionsEdit, &T::followExtensions, followExtensionsPool,
     &BatchWizClass::followExtensions, u"Extensions to follow (comma separated list)|Use \"(default)\" for \""},
    {&TWizardPropertiesForm::Extensions_NoFollowEdit, &T::noFollowExtensions, noFollowExtensionsPool,
     &BatchWizClass::noFollowExtensions,
     u"Extensions NOT to follow (comma separated list)|Use \"(default)\" for \""},
    {&TWizardPropertiesForm::MIMETypesEdit, &T::mimeTypes, mimeTypesPool, &BatchWizClass::mimeTypes,
     u"MIME types to follow (comma separated list)|Use \"(default)\" for \""},
};

QString qs(const char16_t *text) { return QString::fromUtf16(text); }
QString qs(const StrStoreW &text) { return text.toQString(); }
QString qs(const StrStoreW *text) { return text ? text->toQString() : QString(); }

// Compares without a copy by viewing the string's own UTF-16 buffer, so the view is valid just for
// the duration of this call.
bool sameNoCase(const QString &a, const StrStoreW &b)
{
    return qx::support::equalsNoCase(std::u16string_view(reinterpret_cast<const char16_t *>(a.utf16()), a.size()),
                                     b.view());
}

// Holds the one shared form. The QPointer turns null by itself when the form is destroyed, for
// instance together with its parent window, and wizardPropertiesForm then builds a new one instead
// of using a dangling pointer.
QPointer<TWizardPropertiesForm> &formSlot()
{
    static QPointer<TWizardPropertiesForm> form;
    return form;
}

// The spider question of a new URL target: Yes, No, or Cancel (closed).
int askSpider(QWidget *owner)
{
    JyxTDInfo info;
    info.setFooterInformation(u"NOTE: This does not affect link checking which can be disabled or enabled "
                              u"separately (in the Batch Wizard Options, 'Tool to Use' page).",
                              0);
    return JyxTaskDialogMBW(owner,
                            u"If yes then we'll automatically enable the 'Follow links' option for you in the next "
                            u"dialog box.",
                            u"Quillox: Spider (Crawl) Target?", JyxMB::kYesNo | JyxMB::kIconQuestion,
                            u"Do you want to spider (crawl) this target?", &info);
}

// Takes a changed target out of the wizard's list and puts it back in its
// sorted place, so that a changed text moves it.
void resortChangedTarget(BatchWizTargetClass *target)
{
    // A new target not yet in the list gets its place and row when added.
    BatchTargetList *list = wizardTargetList();
    if (!list || list->indexOfPointer(target) < 0)
        return;
    // Detaching comes before the insertion, as otherwise the same pointer would stand in the list
    // twice. The target must outlive the detaching, since it is inserted again and its row
    // updated.
    list->detachPointer(target);
    addTargetToSortedArray(nullptr, *list, target);
    target->updateListItem(TargetListModel::kRowRewrite | TargetListModel::kRowSort);
    // Clears the list's unchanged mark, because the target's values, and perhaps its place, now
    // differ.
    list->isUnchanged = false;
}

} // namespace

// Builds the controls without reading a target. The form is reused, so the values are filled in by
// FormShow at each showing. The pages get their tabs in the order of the build calls, except for
// Limit to Age.
TWizardPropertiesForm::TWizardPropertiesForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(u"WizardPropertiesForm"_qs);
    setWindowTitle(u"Target Properties"_qs);
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(u"PageControl"_qs);
    layout->addWidget(PageControl, 1);
    buildGeneralPage();
    FileSheet = addPage(PageControl, u"FileSheet", u"File Specific");
    buildFolderPages();
    buildUrlPage();
    buildFollowLinksPage();
    // Must follow both buildFolderPages, which creates the sheet without a parent, and
    // buildFollowLinksPage, which supplies the tab position. Inserting the sheet also hands its
    // ownership to the tab widget.
    PageControl->insertTab(PageControl->indexOf(FollowLinksSheet) + 1, LimitAgeSheet, u"Limit to Age"_qs);

    auto buttons = addBottomButtons(this, layout);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    HelpBtn = buttons.help;
    // OK goes through OKBtnClick so that the check of the limit text can keep the dialog open.
    // Cancel rejects directly and leaves the target as it was, because the edits are written to it
    // in applyToTarget and not while typing.
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });

    setMinimumWidth(kLeastWidth);
    // The larger height wins, so that a tall layout is not cut off: with a scaled height of 341
    // and a size hint of 360 the window is fixed at 360. The width stays free above its minimum.
    setFixedHeight(std::max(scaleByScreenDPI(kWindowHeight), sizeHint().height()));
    if (prg && prg->ifc)
        restoreFormPlacement(prg->ifc->batchWizardPropertiesFormPosition, this);
}

TWizardPropertiesForm::~TWizardPropertiesForm()
{
    // The placement lives in the interface object, so it can be saved only while that object and
    // prg exist. This happens when the form is destroyed, not each time the dialog closes.
    if (prg && prg->ifc)
        saveFormPlacement(prg->ifc->batchWizardPropertiesFormPosition, this, 0);
}

void TWizardPropertiesForm::buildGeneralPage()
{
    GeneralSheet = addPage(PageControl, u"GeneralSheet", u"General");
    auto *page = new QVBoxLayout(GeneralSheet);
    TargetEdit = lineEdit(GeneralSheet, "TargetEdit");
    page->addWidget(buddyLabel(u"&Target:", TargetEdit, GeneralSheet));
    page->addWidget(TargetEdit);
    ProcessTargetCheckBox = checkBox(
        GeneralSheet, "ProcessTargetCheckBox",
        u"&Process this target when the target list is processed, otherwise the target is ignored.");
    NeverValidateCheckBox = checkBox(GeneralSheet, "NeverValidateCheckBox",
                                     u"&Never validate this target (N flag). Only tools other than the validation "
                                     u"tool will be used on this target.");
    page->addWidget(ProcessTargetCheckBox);
    page->addWidget(NeverValidateCheckBox);
    page->addStretch(1);
}

void TWizardPropertiesForm::buildFolderPages()
{
    FolderSheet = addPage(PageControl, u"FolderSheet", u"Folder Specific");
    auto *folder = new QVBoxLayout(FolderSheet);
    IncludeSubdirectoriesCheckBox =
        checkBox(FolderSheet, "IncludeSubdirectoriesCheckBox",
                 u"&Include subfolders (also includes all folders within the subfolders) (I flag)");
    ExcludeUnderscoreDirsCheckBox = checkBox(FolderSheet, "ExcludeUnderscoreDirsCheckBox",
                                             u"&When including subfolders, exclude folders that begin with an "
                                             u"underscore (_) or are named \"CVS\"");
    folder->addWidget(IncludeSubdirectoriesCheckBox);
    folder->addWidget(ExcludeUnderscoreDirsCheckBox);
    folder->addStretch(1);

    // Added to the tabs after Follow Links.
    LimitAgeSheet = new QWidget;
    LimitAgeSheet->setObjectName(u"LimitAgeSheet"_qs);
    auto *age = new QVBoxLayout(LimitAgeSheet);
    DaysLimitEdit = lineEdit(LimitAgeSheet, "DaysLimitEdit");
    age->addWidget(
        buddyLabel(u"Limit to documents modified within this number of days (0 for no limit)", DaysLimitEdit,
                   LimitAgeSheet));
    age->addWidget(DaysLimitEdit);
    // The limit is a fraction of a day, so the hint's figures are rounded: .01 times 1440 minutes
    // is 14.4 minutes, and .042 times 24 is about 1.008 hours.
    age->addWidget(noteLabel(u"NOTE: Use .01 for 15 mins, .021 for 30m, .042 for 1h, .083 for 2h, .167 for 4h, "
                             u".333 for 8h, .5 for 12h, etc.",
                             LimitAgeSheet));
    age->addStretch(1);
}

void TWizardPropertiesForm::buildUrlPage()
{
    URLSheet = addPage(PageControl, u"URLSheet", u"URL Specific");
    auto *grid = new QGridLayout(URLSheet);
    AgentEdit = lineEdit(URLSheet, "AgentEdit");
    PostDataEdit = lineEdit(URLSheet, "PostDataEdit");
    PostDataEditButton = toolButton(URLSheet, "PostDataEditButton", u"Edit");
    LangEdit = lineEdit(URLSheet, "LangEdit");
    UsernameEdit = lineEdit(URLSheet, "UsernameEdit");
    PasswordEdit = lineEdit(URLSheet, "PasswordEdit");
    // This masks just the display. text() still returns the real characters, which applyUrlValues
    // compares and stores.
    PasswordEdit->setEchoMode(QLineEdit::Password);
    UsernameLabel = buddyLabel(u"&Username:", UsernameEdit, URLSheet);
    PasswordLabel = buddyLabel(u"&Password:", PasswordEdit, URLSheet);
    UseUPCheckBox = checkBox(URLSheet, "UseUPCheckBox",
                             u"U&se username and password (required for some requests) (P flag)");
    // The counter advances with the last widget of a row. The six rows take 0 to 5, so it ends at
    // 6, and the stretch on that empty row keeps the controls at the top.
    int row = 0;
    grid->addWidget(buddyLabel(u"&Agent:", AgentEdit, URLSheet), row, 0);
    grid->addWidget(AgentEdit, row++, 1, 1, 2);
    grid->addWidget(buddyLabel(u"P&OST Data:", PostDataEdit, URLSheet), row, 0);
    grid->addWidget(PostDataEdit, row, 1);
    grid->addWidget(PostDataEditButton, row++, 2);
    grid->addWidget(buddyLabel(u"&Lang:", LangEdit, URLSheet), row, 0);
    grid->addWidget(LangEdit, row++, 1, 1, 2);
    grid->addWidget(UseUPCheckBox, row++, 0, 1, 3);
    grid->addWidget(UsernameLabel, row, 0);
    grid->addWidget(UsernameEdit, row++, 1, 1, 2);
    grid->addWidget(PasswordLabel, row, 0);
    grid->addWidget(PasswordEdit, row++, 1, 1, 2);
    grid->setRowStretch(row, 1);
    // clicked is emitted for the user's clicks but not for setChecked, so showUrlValues has to
    // call updateCredentialControls itself after setting the box.
    connect(UseUPCheckBox, &QCheckBox::clicked, this, [this] { updateCredentialControls(); });
    connect(PostDataEditButton, &QToolButton::clicked, this, [this] { PostDataEditButtonClick(); });
}

void TWizardPropertiesForm::buildFollowLinksPage()
{
    FollowLinksSheet = addPage(PageControl, u"FollowLinksSheet", u"Follow Links");
    auto *grid = new QGridLayout(FollowLinksSheet);
    FollowLinksCheckBox = checkBox(FollowLinksSheet, "FollowLinksCheckBox",
                                   u"&Follow links - follow and validate links contained in this target when "
                                   u"validating (L flag)");
    LimitToEdit = lineEdit(FollowLinksSheet, "LimitToEdit");
    ExtensionsEdit = lineEdit(FollowLinksSheet, "ExtensionsEdit");
    Extensions_NoFollowEdit = lineEdit(FollowLinksSheet, "Extensions_NoFollowEdit");
    MIMETypesEdit = lineEdit(FollowLinksSheet, "MIMETypesEdit");
    MIMETypesEditButton = toolButton(FollowLinksSheet, "MIMETypesEditButton", u"Edit list");
    DepthEdit = lineEdit(FollowLinksSheet, "DepthEdit");
    LimitToLabel = buddyLabel(u"&Limit to:", LimitToEdit, FollowLinksSheet);
    ExtensionsLabel = buddyLabel(u"Follow &ext:", ExtensionsEdit, FollowLinksSheet);
    Extensions_NoFollowLabel = buddyLabel(u"&No follow:", Extensions_NoFollowEdit, FollowLinksSheet);
    MIMETypesLabel = buddyLabel(u"&MIME:", MIMETypesEdit, FollowLinksSheet);
    DepthLabel = buddyLabel(u"&Depth limit:", DepthEdit, FollowLinksSheet);
    DepthNoteLabel = noteLabel(u"Use -1 for no limit; 0 is the same as not following any links", FollowLinksSheet);
    // Counted as on the URL page: the check box is row 0, the five fields are rows 1 to 5 and the
    // note is row 6, which leaves the empty row 7 to take the spare height.
    int row = 0;
    grid->addWidget(FollowLinksCheckBox, row++, 0, 1, 3);
    grid->addWidget(LimitToLabel, row, 0);
    grid->addWidget(LimitToEdit, row++, 1, 1, 2);
    grid->addWidget(ExtensionsLabel, row, 0);
    grid->addWidget(ExtensionsEdit, row++, 1, 1, 2);
    grid->addWidget(Extensions_NoFollowLabel, row, 0);
    grid->addWidget(Extensions_NoFollowEdit, row++, 1, 1, 2);
    grid->addWidget(MIMETypesLabel, row, 0);
    grid->addWidget(MIMETypesEdit, row, 1);
    grid->addWidget(MIMETypesEditButton, row++, 2);
    grid->addWidget(DepthLabel, row, 0);
    auto *depthRow = new QHBoxLayout;
    depthRow->addWidget(DepthEdit);
    depthRow->addWidget(DepthNoteLabel, 1);
    grid->addLayout(depthRow, row++, 1, 1, 2);
    grid->addWidget(noteLabel(u"NOTE: When validating, some links may not be followed in documents with too many "
                              u"errors or warnings.",
                              FollowLinksSheet),
                    row++, 0, 1, 3);
    grid->setRowStretch(row, 1);
    // As setChecked does not emit clicked, code that sets this box must call
    // updateFollowLinksControls afterwards, as FormShow and showFollowLinksValues do.
    connect(FollowLinksCheckBox, &QCheckBox::clicked, this, [this] { updateFollowLinksControls(); });
    connect(MIMETypesEditButton, &QToolButton::clicked, this, [this] { MIMETypesEditButtonClick(); });
}

void TWizardPropertiesForm::showEvent(QShowEvent *event)
{
    // Fills the controls before the base class handles the event, so that the window does not
    // appear with the values of the previous target.
    FormShow();
    QDialog::showEvent(event);
}

void TWizardPropertiesForm::setPageShown(QWidget *page, bool shown)
{
    // Hiding a tab keeps the page in the tab widget, so its index can still be found and the tab
    // order is unchanged when it is shown again.
    PageControl->setTabVisible(PageControl->indexOf(page), shown);
}

// Loads the current target into the controls. Because the form is shared between targets, it first
// undoes what the previous showing left: the change mark, the selected page and the visible tabs.
void TWizardPropertiesForm::FormShow()
{
    // From here on changed is set where a value is really written, so after an accepted dialog it
    // tells editTargetProperties whether the target differs.
    changed = false;
    // General is selected before tabs are hidden, so that the current page is not one of those
    // about to disappear.
    PageControl->setCurrentWidget(GeneralSheet);
    for (QWidget *page : {FileSheet, FolderSheet, URLSheet, LimitAgeSheet})
        setPageShown(page, false);
    setPageShown(FollowLinksSheet, true);
    if (!target)
        return;
    StrStoreW name;
    target->getDisplayName(name);
    setWindowTitle(u"Target Properties for "_qs + qs(name));
    TargetEdit->setText(qs(name));
    ProcessTargetCheckBox->setChecked(target->flags & T::kProcess);
    NeverValidateCheckBox->setChecked(target->flags & T::kNeverValidate);
    if (target->flags & T::kKindFolder) {
        setPageShown(FolderSheet, true);
        IncludeSubdirectoriesCheckBox->setChecked(target->flags & T::kIncludeSubfolders);
        ExcludeUnderscoreDirsCheckBox->setChecked(target->flags & T::kSkipSpecialFolders);
        setPageShown(LimitAgeSheet, true);
        // Written with a decimal point and the fewest digits that read back as the same double. An
        // untouched .042 therefore compares equal in applyToTarget and does not count as a change.
        DaysLimitEdit->setText(QString::number(target->daysLimit, 'g', QLocale::FloatingPointShortest));
    }
    if (target->flags & T::kKindUrl) {
        setPageShown(URLSheet, true);
        showUrlValues();
    }
    // Has to run before the open flags are looked at, since it sets the Follow Links box from the
    // target and would undo the check mark made below.
    showFollowLinksValues();
    if (openFlags & kOpenFollowLinksPage)
        PageControl->setCurrentWidget(FollowLinksSheet);
    if (openFlags & kOpenCheckFollowLinks) {
        // Checks the box on the form alone; the target's flag follows on OK. The explicit update
        // enables the fields and proposes a limit text.
        FollowLinksCheckBox->setChecked(true);
        updateFollowLinksControls();
    }
    // The requests hold for one showing. If they stayed set, the reused form would open the next
    // target on Follow Links as well, or with the box checked.
    openFlags &= ~(kOpenFollowLinksPage | kOpenCheckFollowLinks);
}

void TWizardPropertiesForm::showUrlValues()
{
    // The request can be null. The fields are then empty, the POST field shows its placeholder and
    // the credentials box is unchecked.
    const fileinfoextraclass *request = target->webRequest.get();
    AgentEdit->setText(request ? qs(request->agentText()) : QString());
    // postData is dereferenced only after isPost has confirmed the request as a POST.
    PostDataEdit->setText(request && request->isPost() ? qs(*request->postData) : qs(kNoPostData));
    LangEdit->setText(request ? qs(request->acceptLanguage) : QString());
    UsernameEdit->setText(request ? qs(request->userName()) : QString());
    PasswordEdit->setText(request ? qs(request->password()) : QString());
    UseUPCheckBox->setChecked(request && (request->flags & fileinfoextraclass::kSendCredentials));
    updateCredentialControls();
}

void TWizardPropertiesForm::showFollowLinksValues()
{
    FollowLinksCheckBox->setChecked(target->flags & T::kFollowLinks);
    LimitToEdit->setText(qs(target->limitTo));
    for (const FollowList &list : kFollowLists) {
        const StrStoreW *own = target->*list.field;
        QLineEdit *edit = this->*list.edit;
        edit->setText(own ? qs(*own) : qs(kDefaultList));
        // With a wizard default of a,b the tool tip ends in: for "a,b". Without a batch object the
        // quotes stay empty.
        QString hint = qs(list.hint);
        if (prg && prg->batch)
            hint += qs(prg->batch.get()->*list.wizardDefault);
        hint += u'"';
        // The first bar is the one in the fixed hint text, so a bar within the wizard's default
        // list would remain part of the tool tip.
        const qsizetype bar = hint.indexOf(u'|');
        edit->setToolTip(hint.mid(bar + 1));
        edit->setStatusTip(hint.left(bar));
    }
    DepthEdit->setText(QString::number(target->depthLimit));
    updateFollowLinksControls();
}

// Enables the fields that depend on the Follow Links box and, when following is on and no limit is
// given, proposes one.
void TWizardPropertiesForm::updateFollowLinksControls()
{
    const bool on = FollowLinksCheckBox->isChecked();
    for (QWidget *control :
         std::initializer_list<QWidget *>{LimitToLabel, LimitToEdit, ExtensionsLabel, ExtensionsEdit,
                                          Extensions_NoFollowLabel, Extensions_NoFollowEdit, MIMETypesLabel,
                                          MIMETypesEdit, MIMETypesEditButton, DepthLabel, DepthEdit, DepthNoteLabel})
        control->setEnabled(on);
    // An existing limit text is kept, whether it came from the target or from the user.
    if (!on || !LimitToEdit->text().isEmpty() || !target)
        return;
    StrStoreW base;
    // The base folder is derived from the text now in the target field, so a target edited but not
    // yet stored gets a matching proposal. The result stands in the edit until OK stores it.
    const StrStoreW text(TargetEdit->text());
    target->getBaseFolder(base, &text);
    LimitToEdit->setText(qs(base));
}

// Disabling leaves the typed name and password in place, so unchecking and checking the box again
// does not lose them.
void TWizardPropertiesForm::updateCredentialControls()
{
    const bool on = UseUPCheckBox->isChecked();
    // The casts give the braced list one element type; labels and line edits together would not
    // let the loop deduce it.
    for (QWidget *control : {static_cast<QWidget *>(UsernameLabel), static_cast<QWidget *>(UsernameEdit),
                             static_cast<QWidget *>(PasswordLabel), static_cast<QWidget *>(PasswordEdit)})
        control->setEnabled(on);
}

// Tells whether OK may go on. For a URL target with both texts filled in, the target should begin
// with the limit text, ignoring case; otherwise the user is asked.
bool TWizardPropertiesForm::limitToAccepted()
{
    if (!target || !target->isUrl())
        return true;
    const QString text = TargetEdit->text();
    QString limit = LimitToEdit->text();
    if (limit.isEmpty() || text.isEmpty())
        return true;
    if (text.startsWith(limit, Qt::CaseInsensitive))
        return true;
    // A target typed without its closing slash still matches its own folder: target host/docs and
    // limit host/docs/ fail the first test but match once one slash is chopped. The chop works on
    // a local copy, so the field keeps its text.
    if (limit.endsWith(u'/')) {
        limit.chop(1);
        if (text.startsWith(limit, Qt::CaseInsensitive))
            return true;
    }
    JyxTDInfo info;
    info.setFooterInformation(u"Any followed links from this target must begin with the 'limit to' text. If the "
                              u"'limit to' text is not set correctly, then links may not be followed. See the "
                              u"documentation for more information.",
                              0);
    const int answer = JyxTaskDialogMBW(
        this,
        u"The target does not begin with the 'limit to' text. This may cause links not to be followed.\n\nDo you "
        u"want to continue anyway? Select 'Yes' to ignore this issue. Select 'No' to go back and fix this.",
        u"PYX Quillox: Continue?", JyxMB::kYesNo | JyxMB::kIconQuestion,
        u"The 'limit to' text may be wrong. Continue anyway?", &info);
    // No is the one answer that stops OK; OKBtnClick then leads the user back to the limit field.
    return answer != JyxID::kNo;
}

void TWizardPropertiesForm::OKBtnClick()
{
    // The check comes before anything is written, so going back leaves the target untouched.
    if (!limitToAccepted()) {
        PageControl->setCurrentWidget(FollowLinksSheet);
        LimitToEdit->setFocus();
        // Neither accept nor reject is called on this path, so exec keeps running and the dialog
        // stays open with the typed values.
        setResult(0);
        return;
    }
    applyToTarget();
    accept();
}

// Sets or clears the given bits and leaves the others alone. With flags 5 and bits 2, on gives 7,
// and off gives 5 again and so records no change. Needs a non-null target.
void TWizardPropertiesForm::setFlagBit(uint32_t bits, bool on)
{
    const uint32_t wanted = on ? target->flags | bits : target->flags & ~bits;
    if (wanted == target->flags)
        return;
    target->flags = wanted;
    changed = true;
}

// Writes the controls back to the target and sets changed for values that differ from the stored
// ones. It mirrors FormShow: a value must be compared in the same form in which it was shown, or
// an untouched field would count as edited.
void TWizardPropertiesForm::applyToTarget()
{
    if (!target)
        return;
    StrStoreW name;
    target->getDisplayName(name);
    const StrStoreW text(TargetEdit->text());
    // An exact comparison with the display name that filled the field, so a change of case alone
    // is stored too.
    if (text.view() != name.view()) {
        target->setStringValue(&text, T::kSetTarget);
        changed = true;
    }
    setFlagBit(T::kProcess, ProcessTargetCheckBox->isChecked());
    setFlagBit(T::kNeverValidate, NeverValidateCheckBox->isChecked());
    // The kind is tested after the text has been set, on the flags the target has by then.
    if (target->flags & T::kKindFolder) {
        setFlagBit(T::kIncludeSubfolders, IncludeSubdirectoriesCheckBox->isChecked());
        setFlagBit(T::kSkipSpecialFolders, ExcludeUnderscoreDirsCheckBox->isChecked());
        bool ok = false;
        // The C locale reads the decimal point that FormShow wrote, whatever the user's regional
        // settings. Text that is no number counts as 0, which means no limit.
        double days = QLocale::c().toDouble(DaysLimitEdit->text().trimmed(), &ok);
        if (!ok)
            days = 0;
        if (days != target->daysLimit) {
            target->daysLimit = days;
            changed = true;
        }
    }
    if (target->flags & T::kKindUrl)
        applyUrlValues();
    applyFollowLinksValues();
}

void TWizardPropertiesForm::applyUrlValues()
{
    fileinfoextraclass *request = target->webRequest.get();
    if (!request)
        return;
    // Ignores a difference in case alone: such an edit is neither stored nor counted as a change.
    const auto storeNoCase = [this](const QString &field, const StrStoreW &stored, uint32_t selector) {
        if (sameNoCase(field, stored))
            return;
        const StrStoreW value(field);
        target->setStringValue(&value, selector);
        changed = true;
    };
    storeNoCase(AgentEdit->text(), request->agentText(), T::kSetAgent);

    const QString post = PostDataEdit->text();
    const QString storedPost = request->isPost() ? qs(*request->postData) : qs(kNoPostData);
    // POST data is compared with case, against the same text that showUrlValues put in the field,
    // placeholder included.
    if (post != storedPost) {
        if (post == qs(kNoPostData))
            request->dropPostData();
        else
            request->setPostData(StrStoreW(post).getString());
        changed = true;
    }
    storeNoCase(LangEdit->text(), request->acceptLanguage, T::kSetAcceptLanguage);

    // Name and password are taken over only while the box is checked, since their fields are
    // disabled otherwise.
    if (UseUPCheckBox->isChecked()) {
        // Credentials compare with case: a password differing only in case is
        // another password.
        const auto storeExact = [this](const QString &field, const StrStoreW &stored, uint32_t selector) {
            const StrStoreW value(field);
            if (value.view() == stored.view())
                return;
            target->setStringValue(&value, selector);
            changed = true;
        };
        storeExact(UsernameEdit->text(), request->userName(), T::kSetUserName);
        storeExact(PasswordEdit->text(), request->password(), T::kSetPassword);
    }
    // Read after the name and password have been stored, so that the comparison sees the flag as
    // those calls left it.
    const bool sendCredentials = request->flags & fileinfoextraclass::kSendCredentials;
    if (sendCredentials != UseUPCheckBox->isChecked()) {
        target->setIntValue(nullptr, UseUPCheckBox->isChecked() ? 1 : 0, T::kIntSendCredentials);
        changed = true;
    }
}

void TWizardPropertiesForm::applyFollowLinksValues()
{
    setFlagBit(T::kFollowLinks, FollowLinksCheckBox->isChecked());
    // With following off, the limit, lists and depth are not written, so the target keeps its
    // earlier settings for when following is turned on again.
    if (!FollowLinksCheckBox->isChecked())
        return;
    const QString limit = LimitToEdit->text();
    // A missing limit counts as an empty text, so an empty field on such a target is no change.
    if (!sameNoCase(limit, target->limitTo ? *target->limitTo : StrStoreW())) {
        const StrStoreW value(limit);
        target->setStringValue(&value, T::kSetLimitTo);
        changed = true;
    }
    for (const FollowList &list : kFollowLists) {
        const QString text = (this->*list.edit)->text();
        const StrStoreW *own = target->*list.field;
        // Compares with what the field showed at first: the target's own list, or the placeholder
        // if it had none. An untouched placeholder is skipped here and is not interned as a list.
        if (sameNoCase(text, own ? *own : StrStoreW(kDefaultList)))
            continue;
        if (text == qs(kDefaultList))
            target->*list.field = nullptr;
        else
            target->*list.field = list.pool().intern(StrStoreW(text).view());
        changed = true;
    }
    bool ok = false;
    const int depth = DepthEdit->text().trimmed().toInt(&ok);
    // Text that is not a whole number, or is too large for an int, leaves the depth as it was.
    // Below -1 the comparison uses -1, so entering -5 on a target that already has -1 changes
    // nothing.
    if (ok && std::max(depth, -1) != target->depthLimit) {
        target->setIntValue(nullptr, depth, T::kIntDepthLimit);
        changed = true;
    }
}

void TWizardPropertiesForm::MIMETypesEditButtonClick()
{
    // The list editor works on the field's comma-separated text. The target receives the result
    // when OK is clicked.
    editControlTextAsList(this, mimeListEditor, MIMETypesEdit, u',');
}

void TWizardPropertiesForm::PostDataEditButtonClick()
{
    // Edits a copy, which goes back into the field only if the editor reports success.
    StrStoreW value(PostDataEdit->text());
    if (editNameValueList(this, postDataEditor, value))
        PostDataEdit->setText(qs(value));
}

QString TWizardPropertiesForm::helpTopic() const
{
    QWidget *page = PageControl->currentWidget();
    for (const PageTopic &row : kPageTopics) {
        // Compares widgets rather than tab indexes, so hidden tabs and the tab order do not
        // matter.
        if (this->*row.page == page)
            return qs(row.topic);
    }
    return qs(kDialogTopic);
}

void TWizardPropertiesForm::HelpBtnClick()
{
    showHelpTopic(this, helpTopic());
}

TWizardPropertiesForm *wizardPropertiesForm(QWidget *owner)
{
    QPointer<TWizardPropertiesForm> &form = formSlot();
    // The owner counts only when the form is created; later calls get the existing form with its
    // first parent.
    if (!form)
        form = new TWizardPropertiesForm(owner); // owned by the wizard window
    return form;
}

// Runs the dialog for one target. Returns 0 when it was accepted, with or without changes, 1 when
// the user backed out of the question or the dialog, and -2 when there is no target or form.
int editTargetProperties(QWidget *owner, BatchWizTargetClass *target, uint32_t flags)
{
    if (!target)
        return -2;
    // Both flags must be set. The Follow Links flag alone merely selects that page and asks
    // nothing.
    const bool newUrl = (flags & (kPropertiesFollowLinksPage | kPropertiesNewUrlTarget)) ==
                        (kPropertiesFollowLinksPage | kPropertiesNewUrlTarget);
    bool spider = false;
    if (newUrl) {
        const int answer = askSpider(owner);
        // Closing the question is different from No: it ends the call before the properties window
        // opens, while No opens it without checking the box.
        if (answer != JyxID::kYes && answer != JyxID::kNo)
            return 1;
        spider = answer == JyxID::kYes;
    }
    TWizardPropertiesForm *form = wizardPropertiesForm(owner);
    if (!form)
        return -2;
    if (flags & kPropertiesFollowLinksPage)
        form->openFlags |= TWizardPropertiesForm::kOpenFollowLinksPage;
    if (spider)
        form->openFlags |= TWizardPropertiesForm::kOpenCheckFollowLinks;
    // Must be set before exec, as showing the form triggers FormShow, which reads the target and
    // the open flags.
    form->target = target;
    const int result = form->exec();
    // OK has already written to the target before exec returns. Clearing the pointer keeps the
    // long-lived form from holding on to a target that may be deleted later.
    form->target = nullptr;
    if (result != QDialog::Accepted)
        return 1;
    // Without a change the target keeps its place, and the list keeps its unchanged mark.
    if (!form->changed)
        return 0;
    resortChangedTarget(target);
    return 0;
}
