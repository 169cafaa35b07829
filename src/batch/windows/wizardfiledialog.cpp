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

QStringList wizardNameFilters(const char16_t *filter)
{
    const QStringList parts = QString::fromUtf16(filter).split(u'|');
    QStringList list;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // A description that shows its patterns already, "CSS Files (*.css)",
        // gets them once: the dialog reads them from the last parentheses.
        QString description = parts[i];
        const qsizetype open = description.lastIndexOf(u" ("_qs);
        if (open > 0 && description.endsWith(u')'))
            description.truncate(open);
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        list.append(description + u" ("_qs + patterns + u')');
    }
    return list;
}

QStringList chooseWizardFiles(QWidget *owner, const WizardFileRequest &request)
{
    if (chooserForTests())
        return chooserForTests()(owner, request);
    QFileDialog dialog(owner, QString::fromUtf16(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.several ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    const QStringList filters = wizardNameFilters(request.filter);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    dialog.setDefaultSuffix(QString::fromUtf16(request.defaultExtension));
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
