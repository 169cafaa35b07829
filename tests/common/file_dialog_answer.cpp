#include "file_dialog_answer.h"

#include "modal_answer.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace qxtest {
namespace {

bool giveUp(QFileDialog &dialog, const std::string &why)
{
    ADD_FAILURE() << "file dialog \"" << dialog.windowTitle().toStdString() << "\": " << why;
    dialog.reject();
    return false;
}

std::string joined(const QStringList &paths) { return paths.join(u", "_qs).toStdString(); }

// The line edit's form of several names: each in quotes.
QString typedNames(const QStringList &names)
{
    if (names.size() == 1)
        return names.first();
    return u'"' + names.join(u"\" \""_qs) + u'"';
}

} // namespace

bool answerFileDialog(QFileDialog &dialog, const QStringList &paths)
{
    auto *name = dialog.findChild<QLineEdit *>(u"fileNameEdit"_qs);
    auto *list = dialog.findChild<QAbstractItemView *>(u"listView"_qs);
    if (!name || !list || !list->selectionModel())
        return giveUp(dialog, "not Qt's own dialog");
    if (paths.isEmpty())
        return giveUp(dialog, "no file to choose");
    const QString folder = QFileInfo(paths.first()).absolutePath();
    QStringList names, wanted;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        if (file.absolutePath() != folder)
            return giveUp(dialog, "the files are not in one folder: " + joined(paths));
        names << file.fileName();
        wanted << QDir::cleanPath(file.absoluteFilePath());
    }

    dialog.setDirectory(folder);
    // Set the text itself: selectFile() leaves a line edit that has the focus
    // alone, and the window takes the focus whenever its activation comes. A
    // row the view selected earlier would win over the typed names.
    list->selectionModel()->clear();
    name->setText(typedNames(names));
    // Nothing runs between this check and the accept: a listing that comes
    // later cannot change the choice.
    if (dialog.selectedFiles() != wanted)
        return giveUp(dialog, "it holds " + joined(dialog.selectedFiles()) + " instead of " + joined(wanted));

    QString complaint;
    {
        ModalAnswer<QMessageBox> box([&](QMessageBox *message) {
            complaint = message->text();
            message->reject();
        });
        static_cast<QDialog &>(dialog).accept();
    }
    if (!complaint.isEmpty())
        return giveUp(dialog, "it said \"" + complaint.simplified().toStdString() + "\" to " + joined(wanted));
    if (dialog.isVisible())
        return giveUp(dialog, "it stayed open on " + joined(wanted));
    return true;
}

} // namespace qxtest
