// The open dialog the program shows (Qt's own file dialog): in its detail
// view every file's date fits its column.
#include "event_wait.h"
#include "mainwindow/documents/filechoosers.h"
#include "modal_answer.h"
#include "qx_test.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

namespace {

using FileDialogTest = qxtest::QxTest;

TEST_F(FileDialogTest, TheDatesOfTheDetailViewAreNotCut)
{
    const QString file = writeFile(u"page.html"_qs, "<p>x</p>\n");
    FileChooserRequest request;
    request.title = u"Open"_qs;
    request.folder = QFileInfo(file).absolutePath();
    request.filterText = u"All Files|*.*"_qs;
    int checked = 0;
    qxtest::ModalAnswer<QFileDialog> answer([&](QFileDialog *dialog) {
        dialog->setViewMode(QFileDialog::Detail);
        auto *list = dialog->findChild<QTreeView *>(u"treeView"_qs);
        if (!list) {
            ADD_FAILURE() << "no detail view";
            dialog->reject();
            return;
        }
        QAbstractItemModel *model = list->model();
        EXPECT_TRUE(qxtest::waitUntil([&] { return model->rowCount(list->rootIndex()) > 0; }, 10000));
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QModelIndex date = model->index(row, 3, list->rootIndex());
            EXPECT_GE(list->header()->sectionSize(3), list->sizeHintForIndex(date).width())
                << date.data().toString().toStdString();
            ++checked;
        }
        dialog->reject();
    });
    chooseFilesToOpen(nullptr, request);
    EXPECT_TRUE(answer.answered());
    EXPECT_GE(checked, 1);
}

} // namespace
