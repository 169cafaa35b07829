/*
 * Builds the program's main window inside a test process and checks it from construction to quit:
 * its named parts, icons, caption, status bar, clipboard watch and exit. A typical test calls
 * buildForm(), then looks at `form`; work left over from construction, such as the blank
 * documents, the full caption or a queued quit, happens only when the test calls idlePass()
 * itself. Options and run flags live in the global `prg`, so a setting that construction reads
 * must be changed before buildForm(). Message boxes go to `boxes`, which answers and records them.
 * Two scenarios that concern the end of a process run in a child process.
 */
#include "core/updatecheck.h"
#include "core/globalconfigclass.h"
#include "core/engine/enginehost.h"
#include "core/prgclass.h"
#include "core/windows/elidedlabel.h"
#include "core/windows/splashwindow.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "mainwindow/caption.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/programentry.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "childtest.h"
#include "formfixture.h"
#include "recording_responder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

namespace {

// Adds nothing to the fixture but the suite's name. That name is also written out in the string
// passed to runTestInChild() below, so the two must change together.
class MainFormTest : public qxtest::FormTest {};

TEST_F(MainFormTest, BuildsTheFrameWithItsNamedParts)
{
    ASSERT_TRUE(buildForm());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(engineHost(), form.get());
    EXPECT_EQ(prg->vol->mainWindowPort(), form.get());
    // Looked up as plain QObject so that one list can hold parts of different types. EXPECT rather
    // than ASSERT lets a single run report every missing name.
    for (const char *name : {"EditorMainMenuSPX", "MainToolbarSPX", "FileToolbarSPX", "EditorToolbarSPX",
                             "TBXStatusBar", "LMDTabControl1", "LMDTabControl2", "TabControl1Panel",
                             "TabControl2Panel", "LMDEdit1", "LMDEdit2", "MainPageControl", "ResultsPageControl",
                             "ResultsPanel", "MessagesPanel", "MessagePanelSPX", "ResultsMessageEdit",
                             "OpenDockablePanelSPX", "StructureDockablePanelSPX", "WebBrowserPanelSPX",
                             "Shell1DockablePanelSPX", "Shell2DockablePanelSPX", "SearchPanelMain", "Timer1"})
        EXPECT_TRUE(form->findChild<QObject *>(QString::fromUtf8(name))) << name;
    QStringList menus;
    for (QAction *a : form->menuBar()->actions())
        menus.append(a->text());
    EXPECT_EQ(menus, (QStringList{u"&File"_qs, u"&Edit"_qs, u"&Search"_qs, u"Vie&w"_qs, u"T&ags"_qs,
                                  u"&Drag and Drop"_qs, u"&Tools"_qs, u"&Validate"_qs, u"&Options"_qs, u"&Help"_qs}));
    EXPECT_TRUE(form->commands().action(cmd::FileExit)->isEnabled());
    // The rule for the whole command table: a row without a handler must have a disabled action,
    // so the user cannot choose a command that does nothing.
    for (const CommandRow &row : commandRows()) {
        if (!form->commands().isBound(row.name)) {
            EXPECT_FALSE(form->commands().action(row.name)->isEnabled()) << row.name << " has no handler";
        }
    }
    EXPECT_EQ(form->currentEditView(), form->LMDEdit1);
    EXPECT_EQ(&documentsPort(), form.get());
    EXPECT_EQ(tabInfoList().inarray, 2u);

    // The constructing flag has to be cleared by the time buildForm() returns.
    EXPECT_FALSE(prg->vol->runFlags & volatileclass::kConstructingMainWindow);
}

// The toolbars' buttons and their menu items show the icons of the
// desktop's theme (the Breeze fallback here), not their texts alone.
TEST_F(MainFormTest, ToolbarsAndMenusShowThemeIcons)
{
    ASSERT_TRUE(buildForm());
    int buttons = 0;
    for (const char16_t *name : {u"FileToolbarSPX", u"MainToolbarSPX", u"EditorToolbarSPX"}) {
        auto *bar = form->findChild<QToolBar *>(QString::fromUtf16(name));
        ASSERT_TRUE(bar) << qxtest::u8(name);
        for (QAction *a : bar->actions()) {
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
            // Separators, embedded widgets that are no tool buttons, and unnamed actions are left
            // out of the count and the checks.
            if (a->isSeparator() || !button || a->objectName().isEmpty())
                continue;
            ++buttons;
            // Asks for a rendered pixmap, because a QIcon can be non-null and still have nothing
            // to draw at this size.
            EXPECT_FALSE(a->icon().pixmap(16, 16).isNull()) << a->objectName().toStdString();
            EXPECT_NE(button->toolButtonStyle(), Qt::ToolButtonTextOnly) << a->objectName().toStdString();
        }
    }
    // A floor for the loop above: without it the test would pass if every action were skipped.
    EXPECT_GE(buttons, 20);
    for (const char *command : {cmd::FileOpen, cmd::EditCut, cmd::SearchFind})
        EXPECT_FALSE(form->commands().action(command)->icon().pixmap(16, 16).isNull()) << command;
    // A command that only a menu shows gets its icon as the menu opens.
    QAction *exit = form->commands().action(cmd::FileExit);
    // Must come before the popup below; it proves that the icon seen afterwards was set by opening
    // the menu and not at construction.
    EXPECT_TRUE(exit->icon().isNull());
    QMenu *file = form->commands().menu(cmd::MainFileSubmenu);
    // popup() returns at once, unlike exec(), so the icon can be checked while the menu is open.
    file->popup(form->mapToGlobal(QPoint()));
    EXPECT_TRUE(file->isVisible());
    EXPECT_FALSE(exit->icon().pixmap(16, 16).isNull());
    file->hide();
    // A menu bar shows an item's icon instead of its text: its items keep texts.
    form->idlePass();
    for (QAction *item : form->menuBar()->actions())
        EXPECT_TRUE(item->isSeparator() || item->icon().isNull()) << item->text().toStdString();
}

// The window's parts are looked up by name through an index; it must find
// what a walk of the window finds, also after parts come, go or change names.
TEST_F(MainFormTest, PartsByNameAreWhatAWalkFinds)
{
    ASSERT_TRUE(buildForm());
    QStringList names;
    for (const QObject *part : form->findChildren<QObject *>()) {
        if (!part->objectName().isEmpty())
            names.append(part->objectName());
    }
    ASSERT_GT(names.size(), 100);
    for (const QString &name : names) {
        // Compared with findChild() and not with the part the name came from: when several parts
        // share a name, both lookups must settle on the same one.
        ASSERT_EQ(form->namedChild<QObject *>(name), form->findChild<QObject *>(name)) << name.toStdString();
        ASSERT_EQ(form->namedChild<QWidget *>(name), form->findChild<QWidget *>(name)) << name.toStdString();
    }
    EXPECT_EQ(form->namedChild<QWidget *>(u"NoSuchPart"_qs), nullptr);

    // A part of another type first: the typed lookup still finds the widget.
    auto *panel = form->namedChild<QWidget *>(u"SearchPanelMain"_qs);
    ASSERT_TRUE(panel);
    // A plain QObject directly under the form, ahead of the widget of the same name deeper in the
    // panel. An index holding one object per name would return this one and miss the widget.
    auto *timer = new QObject(form.get());
    timer->setObjectName(u"Shared"_qs);
    auto *shared = new QWidget(panel);
    shared->setObjectName(u"Shared"_qs);
    EXPECT_EQ(form->namedChild<QObject *>(u"Shared"_qs), timer);
    EXPECT_EQ(form->namedChild<QWidget *>(u"Shared"_qs), shared);

    // Renamed, gone, and new after the index was made.
    shared->setObjectName(u"Renamed"_qs);
    // Null although the QObject still bears the name "Shared": it is no widget, and the widget
    // that had the name has moved on.
    EXPECT_EQ(form->namedChild<QWidget *>(u"Shared"_qs), nullptr);
    EXPECT_EQ(form->namedChild<QWidget *>(u"Renamed"_qs), shared);
    // A stale index entry would now be a dangling pointer, so the lookup must notice the deletion.
    delete timer;
    EXPECT_EQ(form->namedChild<QObject *>(u"Shared"_qs), nullptr);
    delete shared;
    EXPECT_EQ(form->namedChild<QWidget *>(u"Renamed"_qs), nullptr);
    auto *late = new QWidget(panel);
    // The widget joins the panel nameless and is named only here, so noticing new children is not
    // enough for the index; it must follow name changes too.
    late->setObjectName(u"Late"_qs);
    EXPECT_EQ(form->namedChild<QWidget *>(u"Late"_qs), late);
}

TEST_F(MainFormTest, TheSplashNamesEachStepOfTheConstruction)
{
    // Set before buildForm(), since the statuses are logged while the window is being constructed.
    prg->global.debugFlags |= GlobalConfigClass::kDebugLogOn;
    ASSERT_TRUE(buildForm());
    QStringList statuses;
    const QString log = QString::fromUtf8(readFile(prg->global.getTempDebugLogPath().toQString()));
    for (const QString &line : log.split(u'\n')) {
        // The prefix is 19 characters long, space included, so mid(19) leaves just the status,
        // such as "Updating menus...".
        if (line.startsWith(u"setSplashStatus(): "_qs))
            statuses.append(line.mid(19));
    }
    const QStringList steps{u"Entering main form constructor..."_qs, u"Initializing editors and other controls..."_qs,
                            u"Initializing syntax parsers..."_qs, u"Initializing other properties..."_qs,
                            u"Updating menus..."_qs};
    qsizetype at = 0;
    for (const QString &step : steps) {
        // Each search starts where the last step was found, so other statuses may lie between the
        // steps but the steps may not swap places.
        at = statuses.indexOf(step, at);
        EXPECT_GE(at, 0) << step.toStdString() << " in order, in: " << statuses.join(u" | ").toStdString();
        // A missing step gives -1, which indexOf() would take as "start at the last entry". Going
        // back to 0 lets the remaining steps still be searched for.
        at = std::max<qsizetype>(at, 0);
    }
}

TEST_F(MainFormTest, AWindowGoneBeforeItsFirstIdlePassTakesTheSplashAlong)
{
    // At the end of a process the splash window would otherwise be
    // destroyed after the application object, and crash.
    QString output;
    // The child's output is shown only on failure; exit code 0 means that the test named here
    // passed there.
    EXPECT_EQ(qxtest::runTestInChild(u"MainFormTest.DISABLED_GoneBeforeTheFirstIdlePass"_qs, {}, &output), 0)
        << output.toStdString();
}

// Run by the test above in a process of its own.
TEST_F(MainFormTest, DISABLED_GoneBeforeTheFirstIdlePass)
{
    ASSERT_TRUE(buildForm());
    // No idlePass() may be called before this point: the splash has to be still up when the form
    // is destroyed.
    EXPECT_NE(SplashForm, nullptr);
    form.reset();
    EXPECT_EQ(SplashForm, nullptr);
}

TEST_F(MainFormTest, FirstIdlePassMakesTheWindowReadyAndNamesTheProduct)
{
    ASSERT_TRUE(buildForm());
    // Before the first idle pass there is no document to name, so the caption is the product name
    // alone.
    form->refreshCaption(0);
    EXPECT_EQ(form->windowTitle(), u"PYX Quillox Pro v17.04"_qs);
    form->idlePass();
    EXPECT_TRUE(prg->vol->mainWindowReady);
    // Each tab control got its blank document, which the caption names.
    EXPECT_EQ(form->LMDTabControl1->count(), 1);
    EXPECT_EQ(form->LMDTabControl2->count(), 1);
    ASSERT_TRUE(form->getCurrentFileInfo());
    EXPECT_EQ(form->windowTitle(), u"[Untitled] - PYX Quillox Pro v17.04"_qs);
}

TEST_F(MainFormTest, TheExitingStateDisablesTheWindowAndItsMenus)
{
    ASSERT_TRUE(buildForm());
    form->show();
    form->idlePass();
    QMenu *file = form->commands().menu(cmd::MainFileSubmenu);
    ASSERT_TRUE(file);
    // Taken while the menu is still enabled, to show later that the exiting state greys the items
    // without removing them or shifting the bar.
    const QRect fileItem = form->menuBar()->actionGeometry(file->menuAction());
    form->enterExitingState();
    EXPECT_EQ(form->windowTitle(), QString::fromUtf16(qx::mainwindow::caption::kExitingCaption));
    EXPECT_FALSE(form->isEnabled());
    EXPECT_FALSE(form->menuBar()->isEnabled());
    EXPECT_FALSE(file->isEnabled());
    EXPECT_FALSE(file->menuAction()->isEnabled());
    EXPECT_EQ(form->menuBar()->actionGeometry(file->menuAction()), fileItem) << "the bar keeps its items";
}

TEST_F(MainFormTest, PortTextsReachTheStatusBarInTheirColours)
{
    ASSERT_TRUE(buildForm());
    form->setStatusText(u"Quit signal received."_qs, QColor(Qt::darkBlue));
    EXPECT_EQ(form->StatusTextStatusBarLabel->text(), u"Quit signal received."_qs);
    // Qt::darkBlue is rgb(0, 0, 128), hence #000080 in the style sheet.
    EXPECT_TRUE(form->StatusTextStatusBarLabel->styleSheet().contains(u"#000080"_qs));
}

TEST_F(MainFormTest, MessageBoxIsMirroredInTheStatusBar)
{
    ASSERT_TRUE(buildForm());
    // The answer has to be scripted before the box is asked for; showMessageBox() then returns it
    // as if the user had pressed No.
    boxes.script(JyxID::kNo);
    EXPECT_EQ(form->showMessageBox(QString(), u"PYX Quillox: Test"_qs, 1 | 4, u"Really?"_qs), JyxID::kNo);
    EXPECT_EQ(form->StatusTextStatusBarLabel->text(), u"Really?"_qs);
    EXPECT_TRUE(form->StatusTextStatusBarLabel->styleSheet().contains(u"#ff0000"_qs));
    EXPECT_EQ(boxes.last().icon, BoxIcon::Question);
    // An empty title falls back to the product's name, as the next check shows.
    EXPECT_EQ(form->showMessageBox(u"x"_qs, QString(), 2, QString()), 0);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox Pro"_qs);
    const qsizetype shown = boxes.count();
    form->showMessageBox(u"y"_qs, QString(), 0x200, QString());
    // With 0x200 as the flags no box appears, so the count stays where it was.
    EXPECT_EQ(boxes.count(), shown);
}

TEST_F(MainFormTest, ProgramInfoGoesToTheClipboard)
{
    ASSERT_TRUE(buildForm());
    form->commands().action(cmd::CopyProgramInfoToClipboard)->trigger();
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith(u"PROGRAM NAME: PYX Quillox Professional\n"_qs));
    EXPECT_TRUE(text.contains(u"DLLVERSIONSTRING: 17"_qs)) << text.toStdString();
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Information Copied"_qs);
}

TEST_F(MainFormTest, StatusBarLabelsAndHints)
{
    ASSERT_TRUE(buildForm());
    // One click switches the editor to overwrite and the label to OVR; the second click switches
    // back, so the label works as a toggle.
    QTest::mouseClick(form->EditorStatusBarInsOvrLabel, Qt::LeftButton);
    EXPECT_TRUE(form->LMDEdit1->overwriteMode());
    EXPECT_EQ(form->EditorStatusBarInsOvrLabel->text(), u"OVR"_qs);
    QTest::mouseClick(form->EditorStatusBarInsOvrLabel, Qt::LeftButton);
    EXPECT_EQ(form->EditorStatusBarInsOvrLabel->text(), u"INS"_qs);
    QStatusTipEvent tip(u"Opens a document."_qs);
    // Qt sends this event when the mouse rests on an item with a status tip; sending it directly
    // spares the test any mouse movement.
    QApplication::sendEvent(form.get(), &tip);
    EXPECT_EQ(form->hintText.toQString(), u"Opens a document."_qs);
    EXPECT_EQ(form->StatusTextStatusBarLabel->text(), u"Opens a document."_qs);
}

// A message far wider than the screen (an engine error with a long path)
// must not widen the window: the item shows its start, cut with "...", and
// keeps the whole text.
TEST_F(MainFormTest, ALongStatusTextDoesNotWidenTheWindow)
{
    ASSERT_TRUE(buildForm());
    form->resize(800, 600);
    form->show();
    QApplication::processEvents();
    const QString text = u"There was an error opening the configuration file "_qs + QString(400, u'x');
    form->setStatusBarText(text, StatusBarMessages::kRed);
    QApplication::processEvents();
    // A top-level window cannot be narrower than its layout's minimum, so a label asking for room
    // for its whole text would push the window past 800.
    EXPECT_LE(form->minimumSizeHint().width(), 800);
    EXPECT_EQ(form->width(), 800);
    // The cast checks nothing at run time: it relies on the label having been created as an
    // ElidedLabel.
    auto *item = static_cast<ElidedLabel *>(form->StatusTextStatusBarLabel);
    EXPECT_EQ(item->text(), text);
    const QString shown = item->shownText();
    // The cut is marked by the single ellipsis character U+2026, not by three full stops.
    EXPECT_TRUE(shown.startsWith(u"There was an error"_qs) && shown.endsWith(QChar(0x2026))) << shown.toStdString();
}

TEST_F(MainFormTest, ActivationQueuesTheFileTimeCheckOnce)
{
    ASSERT_TRUE(buildForm());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.get(), &activate);
    QApplication::sendEvent(form.get(), &activate);
    QStringList queued;
    prg->vol->commandQueue.copyToStringArray(queued);
    // Two activations leave one entry. The queue is read before any idlePass() gets a chance to
    // work on it.
    EXPECT_EQ(queued, QStringList{u"-CheckForFileTimeChange"_qs});
}

TEST_F(MainFormTest, ClipboardWatchFollowsTheEditorOption)
{
    prg->cfg->editorFlags |= TPYXQEForm::ClipboardClass::kWatchOption;
    ASSERT_TRUE(buildForm());
    int changes = 0;
    // Replaces the window's own reaction with a counter. The check below is "at least 1", since
    // one setText() may be signalled more than once.
    form->onClipboardChanged = [&changes] { ++changes; };
    EXPECT_TRUE(form->clipboard.flags & TPYXQEForm::ClipboardClass::kJoined);
    QApplication::clipboard()->setText(u"one"_qs);
    EXPECT_GE(changes, 1);
    prg->cfg->editorFlags &= ~TPYXQEForm::ClipboardClass::kWatchOption;
    // Clearing the option bit alone changes nothing; update() makes the watch follow it.
    form->clipboard.update();
    const int seen = changes;
    QApplication::clipboard()->setText(u"two"_qs);
    EXPECT_EQ(changes, seen);
}

TEST_F(MainFormTest, MissingEngineLeavesTheWindowHiddenAndQuits)
{
    // Has to precede buildForm(), which loads the engine. It then returns false, yet `form` exists
    // and can still be inspected.
    useEngine(tempPath(u"nowhere/pyxvalidatorV170.dll"_qs));
    EXPECT_FALSE(buildForm());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(prg->vol->runFlags & volatileclass::kEngineLoadFailed);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Can't Load Required DLL"_qs);
    form->idlePass();
    // The queued quit was carried out; closing without an engine saves nothing.
    EXPECT_TRUE(prg->vol->runFlags & volatileclass::kQuitRequested);
    EXPECT_FALSE(prg->vol->shuttingDown);
}

TEST_F(MainFormTest, QuitClosesThroughTheExitSequence)
{
    ASSERT_TRUE(buildForm());
    form->idlePass();
    prg->vol->runFlags |= volatileclass::kQuitRequested;
    // The first pass made the window ready; this second one finds the quit request and runs the
    // exit sequence.
    form->idlePass();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(prg->vol->shuttingDown);
    EXPECT_EQ(form->windowTitle(), u"PYX Quillox - Exiting..."_qs);
}

// A quit that finds a box waiting cancels it and closes only once the box's
// loop has returned, even when its timer ticks again before that (a loaded
// machine): the box's caller still uses the windows.
TEST_F(MainFormTest, AQuitClosesOnlyOnceTheCancelledBoxHasReturned)
{
    ASSERT_TRUE(buildForm());
    form->idlePass();
    setBoxResponderForTests({}); // a real box with its own loop
    // Starts as true so that the test fails if the timer's function never runs.
    bool closedUnderTheBox = true;
    // JyxTaskDialogMBW() below blocks, so this zero timer fires inside the box's own event loop,
    // the very situation to be tested.
    QTimer::singleShot(0, form.get(), [&] {
        prg->vol->runFlags |= volatileclass::kQuitRequested;
        form->closeForQuit(); // cancels the box
        form->closeForQuit(); // the timer again, before the box's loop returned
        closedUnderTheBox = prg->vol->shuttingDown;
    });
    EXPECT_EQ(JyxTaskDialogMBW(form.get(), u"c", u"T", 0x10024, u"Really?", nullptr), JyxID::kCancel);
    EXPECT_FALSE(closedUnderTheBox);
    EXPECT_FALSE(prg->vol->shuttingDown);
    // The box has returned by now, so the same call that twice left shuttingDown false closes the
    // window this time.
    form->closeForQuit();
    EXPECT_TRUE(prg->vol->shuttingDown);
}

} // namespace

namespace {

using ProgramRunInProcessTest = qxtest::QxTest;

TEST_F(ProgramRunInProcessTest, EngineMissingEndsWithTheEngineExitCode)
{
    // A fresh process of this test program (no engine loaded, none beside
    // it): the load fails, its box is answered, the queued quit ends the loop.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, and only its exit code gets back here. It passes on
    // runQuillox()'s result if the box was shown and `prg` is null again; otherwise it exits with
    // 99, which fails the comparison.
    EXPECT_EXIT(
        {
            qxtest::RecordingResponder boxes;
            const int result = runQuillox(*qApp, {});
            const bool boxShown =
                boxes.count() >= 1 && boxes.last().title == u"PYX Quillox: Can't Load Required DLL"_qs;
            std::_Exit(boxShown && prg == nullptr ? result : 99);
        },
        ::testing::ExitedWithCode(kExitEngineLoadFailed), "");
}

} // namespace
