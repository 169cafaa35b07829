// The main form's commands that open the editor options, the parser options
// switch and the drop window: OK changes the open views and the saved
// settings, Cancel changes nothing, the queue's File Types request, and the
// drop window's visibility, place and drops.
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "core/toolsclass.h"
#include "core/volatileclass.h"
#include "formfixture.h"
#include "mainwindow/commands/commandids.h"
#include "modal_answer.h"
#include "platform/registry.h"
#include "tools/droppedfilesrun.h"
#include "tools/tdragdropform.h"
#include "tools/teditoroptionsform.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QMenuBar>
#include <QScreen>
#include <QUrl>

#include <Qsci/qsciscintilla.h>

namespace {

// Fixture for the option commands. Tests call ready() first and then trigger commands, either
// directly or through runOptions, which answers the modal options dialog from within.
class OptionsDialogsTest : public qxtest::FormTest {
protected:
    // The form alone is not enough: commands that open the options do nothing until the first idle
    // pass has set mainWindowReady, so the result reports that flag.
    bool ready()
    {
        if (!buildForm())
            return false;
        form->idlePass();
        return prg->vol->mainWindowReady;
    }
    // Opens the editor options through the command; answer acts inside.
    bool runOptions(const char *command, const std::function<void(TEditorOptionsForm *)> &answer, bool ok)
    {
        // Installed before the trigger because the dialog blocks inside it. The test's part runs
        // first, then OK or Cancel closes the dialog. The result is false if no dialog appeared.
        qxtest::ModalAnswer<TEditorOptionsForm> modal([&](TEditorOptionsForm *f) {
            answer(f);
            f->findChild<QDialogButtonBox *>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        trigger(command);
        return modal.answered();
    }
    // The name must be the object name of a line edit in the form, because the child found is used
    // without a check.
    static void setField(TEditorOptionsForm *f, const char *name, const QString &text)
    {
        f->findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
    }
};

// Enters the same value twice, first with Cancel and then with OK, so the first half also proves
// that the change in the second comes from OK.
TEST_F(OptionsDialogsTest, OkChangesTheOpenViewsAndTheSavedSettingsCancelNothing)
{
    ASSERT_TRUE(ready());
    ASSERT_TRUE(openText(u"a.html"_qs, "<p>x</p>\r\n"));
    QsciScintilla *view = form->editView(1);
    const int tabWidth = view->tabWidth();
    ASSERT_TRUE(runOptions(cmd::OptionsEditorOptions, [](TEditorOptionsForm *f) { setField(f, "TabWidthEdit", u"9"_qs); },
                           false));
    EXPECT_EQ(view->tabWidth(), tabWidth);
    EXPECT_NE(prg->cfg->tabWidth, 9);

    ASSERT_TRUE(runOptions(cmd::OptionsEditorOptions,
                           [](TEditorOptionsForm *f) {
                               // The reopened dialog has to show the setting in force and not the
                               // 9 that was cancelled.
                               EXPECT_EQ(f->findChild<QLineEdit *>(u"TabWidthEdit"_qs)->text(),
                                         QString::number(prg->cfg->tabWidth));
                               setField(f, "TabWidthEdit", u"9"_qs);
                               f->findChild<QCheckBox *>(u"UseTabCharCheckBox"_qs)->setChecked(false);
                           },
                           true));
    EXPECT_EQ(prg->cfg->tabWidth, 9);
    EXPECT_EQ(view->tabWidth(), 9);
    // The second view shows the same change, so OK reaches both and not just the active one.
    EXPECT_EQ(form->editView(2)->tabWidth(), 9);
    qx::platform::Registry registry;
    // Reads the stored value directly: OK writes it at once and does not leave it for the
    // program's exit. A missing value compares unequal to 9 and fails as well.
    ASSERT_TRUE(registry.openKeyReadOnly(u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\Interface"_qs));
    EXPECT_EQ(registry.readDword(u"TabWidth"_qs), std::optional<uint32_t>(9));
}

TEST_F(OptionsDialogsTest, TheQueueOpensTheFileTypesPageAndTheResultsItemItsPage)
{
    ASSERT_TRUE(ready());
    useDefaultSchemes();
    QString page;
    qxtest::ModalAnswer<TEditorOptionsForm> modal([&](TEditorOptionsForm *f) {
        // The page is noted while the dialog is open, since the form may be gone after it was
        // rejected.
        page = f->currentPageName();
        f->reject();
    });
    // Queueing only stores the request. The idle pass that follows works the queue off and opens
    // the dialog.
    prg->vol->queueCommand(u"-EditorOptionsOpenFileTypesPage"_qs);
    form->idlePass();
    ASSERT_TRUE(modal.answered());
    EXPECT_EQ(page, u"File Types"_qs);
    ASSERT_TRUE(runOptions(cmd::SpTBXItem9, [&](TEditorOptionsForm *f) { page = f->currentPageName(); }, false));
    EXPECT_EQ(page, u"Results Window"_qs);
}

// Both commands are triggered before and after the window is ready. Early on they must neither
// open a form nor change a flag.
TEST_F(OptionsDialogsTest, CommandsWaitForTheFirstIdleStage)
{
    ASSERT_TRUE(buildForm());
    prg->vol->mainWindowReady = false;
    const uint32_t flags = prg->cfg->editorFlags;
    trigger(cmd::OptionsEditorOptions);
    trigger(cmd::OptionsSyntaxHighlighting);
    EXPECT_EQ(form->editorOptionsForm(), nullptr);
    EXPECT_EQ(prg->cfg->editorFlags, flags);
    prg->vol->mainWindowReady = true;
    trigger(cmd::OptionsSyntaxHighlighting);
    // Exactly one bit has flipped. The comparison uses exclusive or, so it holds whether the
    // option was on or off before.
    EXPECT_EQ(prg->cfg->editorFlags, flags ^ 0x200000u);
}

TEST_F(OptionsDialogsTest, TheDropWindowShowsHidesAndKeepsItsPlace)
{
    ASSERT_TRUE(ready());
    // Clears the bit that says the window is shown, so the first trigger has to show it and the
    // second to hide it.
    prg->ifc->flags1 &= ~0x1000u;
    prg->ifc->dropWindowLeft = -40;
    prg->ifc->dropWindowTop = 30;
    EXPECT_EQ(form->dragDropForm(), nullptr);
    trigger(cmd::DragDropViewDragDropWindow);
    TDragDropForm *window = form->dragDropForm();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The stored left edge of -40 lay off the screen and was brought back to 0.
    EXPECT_EQ(prg->ifc->dropWindowLeft, 0);
    // Showing the window must not take the activation from the one the user works in.
    EXPECT_NE(QApplication::activeWindow(), window);
    window->move(120, 140);
    trigger(cmd::DragDropViewDragDropWindow);
    EXPECT_FALSE(window->isVisible());
    // Hiding writes the position the window was moved to, and the next trigger shows it there
    // again.
    EXPECT_EQ(prg->ifc->dropWindowLeft, 120);
    EXPECT_EQ(prg->ifc->dropWindowTop, 140);
    trigger(cmd::DragDropViewDragDropWindow);
    EXPECT_EQ(window->pos(), QPoint(120, 140));
    // Still shown at the exit, its place is kept for the next start too.
    window->move(260, 280);
    form->storeWindowPlaces();
    EXPECT_EQ(prg->ifc->dropWindowLeft, 260);
    EXPECT_EQ(prg->ifc->dropWindowTop, 280);

    // The menu's check marks follow the settings.
    prg->cfg->editorFlags = (prg->cfg->editorFlags & ~3u) | DroppedFilesRun::kTool;
    // The signal is sent by hand because the menu is not opened here; the check marks are brought
    // up to date when it arrives.
    emit form->commands().menu(cmd::DragAndDropMenu)->aboutToShow();
    EXPECT_TRUE(form->commands().action(cmd::DragDropUseTool)->isChecked());
    EXPECT_FALSE(form->commands().action(cmd::DragDropUseValidator)->isChecked());
    EXPECT_TRUE(form->commands().action(cmd::DragDropViewDragDropWindow)->isChecked());
    trigger(cmd::DragDropUseValidator);
    // The choice is held in the lowest two bits, and choosing the validator sets both.
    EXPECT_EQ(prg->cfg->editorFlags & 3u, 3u);
}

// A fresh profile puts the drop window where it covers none of the main
// window's menus and toolbars, in the screen's work area, at every start.
TEST_F(OptionsDialogsTest, TheDropWindowStartsClearOfTheMenusAndToolbars)
{
    // The second round comes after a round that stored the window's place, so both the first
    // placing and a later start are checked.
    for (int start = 0; start < 2; ++start) {
        // The old form goes before the program is replaced, since it works with that program's
        // data.
        form.reset();
        newProgram();
        ASSERT_TRUE(ready());
        trigger(cmd::DragDropViewDragDropWindow);
        TDragDropForm *window = form->dragDropForm();
        ASSERT_NE(window, nullptr);
        const QRect drop = window->frameGeometry();
        const QRect work = window->screen()->availableGeometry();
        EXPECT_TRUE(work.contains(drop)) << "start " << start;
        // The menu bar is checked in any case, the toolbars only if visible, because a hidden one
        // has no place that could be covered.
        QList<QWidget *> bars{form->menuBar()};
        for (QToolBar *bar : form->findChildren<QToolBar *>())
            if (bar->isVisible())
                bars.append(bar);
        for (QWidget *bar : bars) {
            // A bar's own position is relative to its parent, while the drop window's frame is in
            // screen coordinates, so the bar is converted before the two are compared.
            const QRect place(bar->mapToGlobal(QPoint(0, 0)), bar->size());
            EXPECT_FALSE(place.intersects(drop)) << bar->objectName().toStdString() << " start " << start;
        }
        form->storeWindowPlaces();
    }
}

// Drops two files and an address in one go, stops the run after the first file and checks that the
// rest was not carried on to the end.
TEST_F(OptionsDialogsTest, FilesAndAUrlDroppedOnTheWindowAreValidatedOneByOne)
{
    ASSERT_TRUE(ready());
    prg->ifc->flags1 |= 0x1000u;
    // Applies the flag set above, which shows the window without going through the menu command.
    form->applyDragDropWindow();
    TDragDropForm *window = form->dragDropForm();
    ASSERT_NE(window, nullptr);
    prg->cfg->editorFlags = (prg->cfg->editorFlags & ~3u) | DroppedFilesRun::kValidate;
    // The program's engine configuration, which a batch run may hold too.
    const int32_t configuration = currentEngineConfiguration();
    ASSERT_GE(configuration, 0);
    const QString first = writeFile(u"one.html"_qs, "<!DOCTYPE html><title>x</title><p>one");
    const QString second = writeFile(u"two.html"_qs, "<!DOCTYPE html><title>x</title><p>two");
    QMimeData data;
    // The address comes last and is not meant to be reached: the run is cancelled long before its
    // turn.
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl(u"http://127.0.0.1:9/x.html"_qs)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Without a drag in progress the application delivers no drop; the
    // window's own event handler takes it as a real drop would reach it.
    static_cast<QObject *>(window)->event(&drop);
    // The run may be deleted when it ends. The guarded pointer then becomes null, which the checks
    // below accept as stopped.
    QPointer<DroppedFilesRun> run = window->currentRun();
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(drop.isAccepted());
    // The first file was validated; the window pauses before the next one
    // without blocking, and the run can be stopped.
    EXPECT_EQ(prg->tools->lastValidateToolFile.toQString(), first);
    EXPECT_TRUE(run->isRunning());
    window->cancelDrop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run || !run->isRunning(); }, 10000));
    EXPECT_FALSE(run && run->isRunning());
    EXPECT_TRUE(prg->tools->lastValidateToolFile.toQString() != u"http://127.0.0.1:9/x.html"_qs);
    // An unchanged handle shows that the run shared the program's engine configuration, on which a
    // batch run may depend at the same time.
    EXPECT_EQ(prg->vol->engineConfigHandle, configuration) << "the run read the configuration, not built it anew";
}

} // namespace
