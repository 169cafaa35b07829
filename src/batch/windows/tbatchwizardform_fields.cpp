// The list option fields of the Batch Wizard window (ListOptionFields).
#include "batch/windows/tbatchwizardform.h"

#include "batch/targets/batchwizclass2.h"
#include "batch/windows/listoptionfields.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// Creates the window's list option fields and moves their values through one ListOptionFields
// object. That object is a child of the window with a fixed object name, and later calls find it
// again by that name. Building the pages also copies the object's widget pointers into the
// window's own members, so clearing a member clears the same widget that a transfer works on.
constexpr const char *kFieldsName = "ListOptionFields";

// Looks among the window's direct children only, so an object of the same name deeper in the tree
// is not picked up. The answer is null before buildListOptionPages has run, because the cast of a
// null pointer is null too.
ListOptionFields *fieldsOf(const QObject *window)
{
    return dynamic_cast<ListOptionFields *>(window->findChild<QObject *>(QString::fromLatin1(kFieldsName),
                                                                          Qt::FindDirectChildrenOnly));
}

} // namespace

void TBatchWizardForm::buildListOptionPages()
{
    auto *fields = new ListOptionFields(this); // owned by the window
    // Without this name fieldsOf would find nothing, and transferListOptions would quietly do
    // nothing.
    fields->setObjectName(QString::fromLatin1(kFieldsName));
    fields->placeOn(TargetOptionsSheet, ExclusionsSheet, AdvancedSheet);
    // These are second pointers to the same widgets, not copies.
    HTMLReportFilenameEdit = fields->HTMLReportFilenameEdit;
    HTMLReportScriptsEdit = fields->HTMLReportScriptsEdit;
    HTMLReportCSSFilenameEdit = fields->HTMLReportCSSFilenameEdit;
    FunctionsFilenameEdit = fields->FunctionsFilenameEdit;
    HTMLReportFooterFilenameEdit = fields->HTMLReportFooterFilenameEdit;
    VEOFilenameEdit = fields->VEOFilenameEdit;
    ProcessOnlyTargetsEdit = fields->ProcessOnlyTargetsEdit;
    CheckOnlyLinkStringsEdit = fields->CheckOnlyLinkStringsEdit;
    CITargetStringsEdit = fields->CITargetStringsEdit;
    ExcludeStringsEdit = fields->ExcludeStringsEdit;
    ExcludeLinkStringsEdit = fields->ExcludeLinkStringsEdit;
    DisableLinkMediaTypeChecking = fields->DisableLinkMediaTypeChecking;
    IgnoreQueryStringsWhenFollowingLinks = fields->IgnoreQueryStringsWhenFollowingLinks;
}

void TBatchWizardForm::clearListOptionFields()
{
    // Skipping null pointers lets this run for a window whose pages are not built.
    for (QLineEdit *field : {HTMLReportFilenameEdit, HTMLReportScriptsEdit, HTMLReportCSSFilenameEdit,
                             FunctionsFilenameEdit, HTMLReportFooterFilenameEdit, VEOFilenameEdit,
                             ProcessOnlyTargetsEdit, CheckOnlyLinkStringsEdit, CITargetStringsEdit,
                             ExcludeStringsEdit, ExcludeLinkStringsEdit}) {
        if (field)
            field->clear();
    }
    // List options that exist already are shown at once: empty fields stored
    // back at the first run or save would turn "(default)" scripts into none.
    if (currentListOptions())
        transferListOptions(0);
}

void TBatchWizardForm::transferListOptions(uint32_t flags)
{
    if (ListOptionFields *fields = fieldsOf(this))
        fields->transferListOptions(flags);
}
