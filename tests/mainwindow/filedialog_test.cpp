// The open dialog the program shows (Qt's own file dialog): in its detail
// view every file's date fits its column. And the tests' answer to it takes
// whatever the moment it runs at, and fails on a complaint without waiting.
#include "core/windows/filedialogs.h"
#include "event_wait.h"
#include "file_dialog_answer.h"
#include "mainwindow/documents/filechoosers.h"
#include "modal_answer.h"
#include "qx_test.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <gtest/gtest-spi.h>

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

// Sizes, types and dates are shown whole beside the names: each column is
// as wide as its texts, and the dialog is wide enough for them all.
TEST_F(FileDialogTest, TheDetailViewShowsEveryColumnWhole)
{
    const QString file = writeFile(u"classes.html"_qs, QByteArray(100000, 'x'));
    writeFile(u"script.js"_qs, "var x;\n");
    FileChooserRequest request;
    request.title = u"Open"_qs;
    request.folder = QFileInfo(file).absolutePath();
    request.filterText = u"All Files|*.*"_qs;
    qxtest::ModalAnswer<QFileDialog> answer([&](QFileDialog *dialog) {
        dialog->setViewMode(QFileDialog::Detail);
        auto *list = dialog->findChild<QTreeView *>(u"treeView"_qs);
        if (!list) {
            ADD_FAILURE() << "no detail view";
            dialog->reject();
            return;
        }
        QAbstractItemModel *model = list->model();
        const auto whole = [&] {
            if (model->rowCount(list->rootIndex()) < 2 || list->header()->length() > list->viewport()->width())
                return false;
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
                for (int column = 1; column <= 3; ++column)
                    if (list->header()->sectionSize(column) <
                        list->sizeHintForIndex(model->index(row, column, list->rootIndex())).width())
                        return false;
            return true;
        };
        EXPECT_TRUE(qxtest::waitUntil(whole, 10000))
            << "columns " << list->header()->length() << " in a view of " << list->viewport()->width();
        dialog->reject();
    });
    chooseFilesToOpen(nullptr, request);
    EXPECT_TRUE(answer.answered());
}

// "All Files" lists every file, those without a dot in their name too.
TEST_F(FileDialogTest, AllFilesListsNamesWithoutADot)
{
    EXPECT_EQ(fileDialogNameFilters(u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*"),
              (QStringList{u"Text Files (*.txt)"_qs, u"All Files (*)"_qs}));
    const QString file = writeFile(u"files/README"_qs, "x\n");
    FileChooserRequest request;
    request.title = u"Open"_qs;
    request.folder = QFileInfo(file).absolutePath();
    request.filterText = u"All Files (*.*)|*.*"_qs;
    bool seen = false;
    qxtest::ModalAnswer<QFileDialog> answer([&](QFileDialog *dialog) {
        auto *list = dialog->findChild<QAbstractItemView *>(u"listView"_qs);
        if (!list) {
            ADD_FAILURE() << "no list view";
            dialog->reject();
            return;
        }
        const auto listsReadme = [list] {
            const QAbstractItemModel *model = list->model();
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                if (model->index(row, 0, list->rootIndex()).data().toString() == u"README"_qs)
                    return true;
            }
            return false;
        };
        seen = qxtest::waitUntil(listsReadme, 10000);
        dialog->reject();
    });
    chooseFilesToOpen(nullptr, request);
    EXPECT_TRUE(answer.answered());
    EXPECT_TRUE(seen) << "README is listed";
}

// When the answer runs: at once, once the window has the focus (selectFile()
// then leaves the name as it was), once the first folder's listing came, or
// once the dialog went to the chosen folder and listed it.
enum class Moment { AtOnce, Focused, FirstListed, ChosenListed };

// Files shown in the dialog's current folder.
int listed(QFileDialog *dialog)
{
    auto *list = dialog->findChild<QAbstractItemView *>(u"listView"_qs);
    return list ? list->model()->rowCount(list->rootIndex()) : 0;
}

TEST_F(FileDialogTest, TheAnswerTakesAtAnyMoment)
{
    const QString kept = writeFile(u"first/kept.html"_qs, "<p>k</p>\n");
    writeFile(u"first/more.html"_qs, "<p>m</p>\n");
    const QString chosen = writeFile(u"chosen/page.html"_qs, "<p>x</p>\n");
    writeFile(u"chosen/other.html"_qs, "<p>o</p>\n");
    const struct {
        const char *name;
        Moment moment;
    } rows[] = {{"at once", Moment::AtOnce},
                {"focused", Moment::Focused},
                {"first folder listed", Moment::FirstListed},
                {"chosen folder listed", Moment::ChosenListed}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FileChooserRequest request;
        request.title = u"Open"_qs;
        request.folder = QFileInfo(kept).absolutePath();
        request.fileName = u"kept.html"_qs;
        request.filterText = u"All Files|*.*"_qs;
        request.single = true;
        qxtest::ModalAnswer<QFileDialog> answer([&](QFileDialog *dialog) {
            if (row.moment == Moment::Focused) {
                auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_qs);
                EXPECT_TRUE(qxtest::waitUntil([&] { return name && name->hasFocus(); }));
            } else if (row.moment == Moment::FirstListed) {
                EXPECT_TRUE(qxtest::waitUntil([&] { return listed(dialog) == 2; }));
            } else if (row.moment == Moment::ChosenListed) {
                dialog->setDirectory(QFileInfo(chosen).absolutePath());
                EXPECT_TRUE(qxtest::waitUntil([&] { return listed(dialog) == 2; }));
            }
            EXPECT_TRUE(qxtest::answerFileDialog(*dialog, chosen));
        });
        const FileChoice choice = chooseFilesToOpen(nullptr, request);
        EXPECT_TRUE(answer.answered());
        EXPECT_EQ(choice.files.join(u'|').toStdString(), chosen.toStdString());
    }
}

TEST_F(FileDialogTest, AComplaintOfTheDialogFailsTheAnswerAtOnce)
{
    const QString existing = writeFile(u"page.html"_qs, "<p>x</p>\n");
    const struct {
        const char *name;
        bool save;
        QString path;
        const char *complaint;
    } rows[] = {{"missing file to open", false, tempPath(u"missing.html"_qs), "File not found"},
                {"existing file to save over", true, existing, "already exists"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FileChooserRequest request;
        request.title = u"Choose"_qs;
        request.folder = tempDir();
        request.filterText = u"All Files|*.*"_qs;
        request.single = true;
        FileChoice choice;
        bool took = true;
        qxtest::ModalAnswer<QFileDialog> answer([&](QFileDialog *dialog) {
            EXPECT_NONFATAL_FAILURE(took = qxtest::answerFileDialog(*dialog, row.path), row.complaint);
        });
        choice = row.save ? chooseFileToSave(nullptr, request) : chooseFilesToOpen(nullptr, request);
        EXPECT_TRUE(answer.answered());
        EXPECT_FALSE(took);
        EXPECT_FALSE(choice.accepted) << "cancelled";
    }
}

} // namespace
