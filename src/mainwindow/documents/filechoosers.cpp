/*
 * Turns a FileChooserRequest into a FileChoice. Both public functions try a replaceable chooser
 * first and otherwise call runDialog, which prepares one QFileDialog and either runs it or lends
 * it to chooseWithEncoding. There the encoding dialog leads and reaches the file dialog through
 * BrowsedFileDialog. Filter indexes count from 1 in requests and results, and cancelling returns a
 * default FileChoice, whose accepted is false.
 */
#include "mainwindow/documents/filechoosers.h"

#include "core/windows/filedialogs.h"

#include "tools/tfileencodingdlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

namespace {

FileChooser &openChooser()
{
    static FileChooser chooser;
    return chooser;
}

FileChooser &saveChooser()
{
    static FileChooser chooser;
    return chooser;
}

// The file dialog as the encoding dialog browses with it; before the first
// browse its selection is the name the caller proposed.
class BrowsedFileDialog : public CallerFileDialog {
public:
    BrowsedFileDialog(QFileDialog &dialog, QStringList initial) : m_dialog(dialog), m_initial(std::move(initial)) {}
    bool browse() override
    {
        if (m_dialog.exec() != QDialog::Accepted)
            return false;
        // Set on acceptance and not cleared later, so cancelling the first browse leaves the
        // proposed name and the request's filter index in force.
        m_browsed = true;
        return true;
    }
    QStringList selectedFiles() const override { return m_browsed ? m_dialog.selectedFiles() : m_initial; }
    bool browsed() const { return m_browsed; }

private:
    // Borrowed: runDialog keeps the dialog on its stack for as long as this wrapper lives.
    QFileDialog &m_dialog;
    QStringList m_initial;
    bool m_browsed = false;
};

TFileEncodingDlg *encodingDialog(QWidget *owner)
{
    static QPointer<TFileEncodingDlg> dialog;
    // The QPointer turns null when the owner deletes the dialog, so a dangling pointer is not
    // reused; another owner gets a dialog of its own.
    if (!dialog || dialog->parentWidget() != owner)
        dialog = new TFileEncodingDlg(owner); // the owner frees it
    return dialog;
}

QString proposedPath(const FileChooserRequest &request)
{
    if (request.fileName.isEmpty())
        return request.folder;
    // An absolute name wins over the folder; folder "/docs" with name "a.html" gives
    // "/docs/a.html".
    if (QFileInfo(request.fileName).isAbsolute() || request.folder.isEmpty())
        return request.fileName;
    return QDir(request.folder).filePath(request.fileName);
}

FileChoice chooseWithEncoding(QWidget *owner, QFileDialog &files, const QStringList &filters,
                              const FileChooserRequest &request, bool save)
{
    TFileEncodingDlg *dialog = encodingDialog(owner);
    dialog->setWindowTitle(request.encodingTitle);
    const QString proposed = proposedPath(request);
    // Without a file name, proposed is only the folder, which must not pass for a selected file.
    BrowsedFileDialog browser(files, save || request.fileName.isEmpty() ? QStringList() : QStringList{proposed});
    FileChoice choice;
    if (save) {
        dialog->edPath->setReadOnly(false);
        dialog->edPath->setText(proposed);
        int32_t codePage = request.codePage;
        bool signature = request.signature;
        if (!dialog->executeForSave(&browser, codePage, signature))
            return choice;
        choice.codePage = codePage;
        choice.signature = signature;
        choice.files = QStringList{dialog->edPath->text()};
    } else {
        QString path;
        std::optional<int32_t> encoding;
        // A negative code page travels as an empty optional and comes back as -1 below.
        if (request.codePage >= 0)
            encoding = request.codePage;
        bool autodetect = false;
        if (!dialog->executeForOpen(&browser, &path, encoding, &autodetect))
            return choice;
        choice.codePage = encoding.value_or(-1);
        const QStringList chosen = browser.selectedFiles();
        // Two or more names can only come from the file dialog's selection; otherwise the path
        // filled in by the encoding dialog counts.
        choice.files = chosen.size() >= 2 ? chosen : QStringList{path};
        // An empty path is dropped here, which leaves the list empty and so the choice not
        // accepted.
        choice.files.removeAll(QString());
    }
    // Without an accepted browse the file dialog's filter says nothing about the user's wish, so
    // the requested index is returned.
    choice.filterIndex = browser.browsed() ? int(filters.indexOf(files.selectedNameFilter())) + 1 : request.filterIndex;
    choice.accepted = !choice.files.isEmpty();
    return choice;
}

FileChoice runDialog(QWidget *owner, const FileChooserRequest &request, bool save)
{
    QFileDialog dialog(owner, request.title, request.folder);
    fitFileDialogColumns(&dialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // One name may be new (the opening offers to create it); several must exist.
    dialog.setFileMode(save ? QFileDialog::AnyFile : request.single ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    const QStringList filters = fileDialogNameFilters(request.filterText);
    dialog.setNameFilters(filters);
    // With three filters, 1 to 3 are valid and 3 selects filters[2]; 0 or 4 leaves the dialog's
    // own default.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (request.withEncoding)
        return chooseWithEncoding(owner, dialog, filters, request, save);
    FileChoice choice;
    if (dialog.exec() != QDialog::Accepted)
        return choice;
    choice.files = dialog.selectedFiles();
    // indexOf gives -1 for a filter not in the list, which becomes 0.
    choice.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    choice.accepted = !choice.files.isEmpty();
    return choice;
}

} // namespace

FileChoice chooseFilesToOpen(QWidget *owner, const FileChooserRequest &request)
{
    // An empty std::function tests false, which leads to the real dialog.
    if (openChooser())
        return openChooser()(owner, request);
    return runDialog(owner, request, false);
}

FileChoice chooseFileToSave(QWidget *owner, const FileChooserRequest &request)
{
    if (saveChooser())
        return saveChooser()(owner, request);
    return runDialog(owner, request, true);
}

void setOpenChooserForTests(FileChooser chooser) { openChooser() = std::move(chooser); }
void setSaveChooserForTests(FileChooser chooser) { saveChooser() = std::move(chooser); }
