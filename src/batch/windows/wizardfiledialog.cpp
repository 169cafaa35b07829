/*
 * Answers a file request either through a stored chooser function, when one is set, or through a
 * modal Qt open dialog built from the request's fields. Both routes return a plain list of paths,
 * so callers need not know which one answered.
 */
#include "batch/windows/wizardfiledialog.h"

#include "core/windows/filedialogs.h"

#include <QFileDialog>

namespace {

WizardFileChooser &chooserForTests()
{
    static WizardFileChooser chooser;
    return chooser;
}

} // namespace

QStringList chooseWizardFiles(QWidget *owner, const WizardFileRequest &request)
{
    if (chooserForTests())
        return chooserForTests()(owner, request);
    QFileDialog dialog(owner, QString::fromUtf16(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    fitFileDialogColumns(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.several ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    const QStringList filters = fileDialogNameFilters(request.filter);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1: 3 selects filters[2]. An index outside the list selects nothing
    // here.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    dialog.setDefaultSuffix(QString::fromUtf16(request.defaultExtension));
    // A current value wins over folder, which is looked at only when start is empty.
    if (!request.start.isEmpty())
        setFileDialogFileAndFolder(&dialog, request.start, request.firstOfList ? kFileDialogFirstOfList : 0);
    else if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void setWizardFileChooserForTests(WizardFileChooser chooser)
{
    chooserForTests() = std::move(chooser);
}
