// What a user meets in the editor, on a private X display with a window
// manager (openbox), driven by keys: the editor font a fresh profile gets
// and keeps, an end tag typed in full over its completion, the question of
// a second start coming to the front with the focus, and a start-up tips
// switch saved by the options dialog's OK that stays after the tips window
// closes; Escape or the close button on the second start's question means
// No, a tool undone after a save stays a change to save, Ctrl+Shift+S
// opens Save As, Ctrl+B and Ctrl+I insert what the Tags items that show them
// insert, Go to Line reaches every line the view numbers and gives the
// keys back to the text, and the Batch Wizard's Save As for its list opens
// over the wizard.
#include "apptest.h"
#include "buildpaths.h"
#include "qx_test.h"
#include "xsession.h"

#include "platform/registry.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <cstdlib>
#include <optional>

namespace {

constexpr int kWindowMs = 60000;
// How long a window that took its closing key may take to go.
constexpr int kCloseMs = 15000;
constexpr const char16_t *kTopKey = u"\\Software\\Brembly\\PYX Quillox v4";
constexpr const char16_t *kInterfaceKey = u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\Interface";
constexpr uint32_t kFlags5NoWelcome = 0x7FFFFF00u & ~0x40000u;
constexpr uint32_t kTipFlags = 0x3FFFFFFF;
constexpr uint32_t kStartupTipsBit = 0x2;
constexpr const char *kTipWindow = "^Tip #";
constexpr const char *kAnotherInstance = "^Quillox: Run Another Instance\\?$";

class EditorDesktopTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        if (!qxtest::XSession::toolsAvailable() || !qxtest::XSession::windowManagerAvailable())
            GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed (scripts/setup installs them)";
        ASSERT_TRUE(x.start());
        ASSERT_TRUE(x.startWindowManager());
        qxtest::keepUpdateChecksLocal();
        laterStart(false);
    }
    void TearDown() override
    {
        for (QProcess *p : {&editor, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
        QxTest::TearDown();
    }

    // A profile that has run before: no welcome box, the start-up tips as
    // asked.
    static void laterStart(bool tips)
    {
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kTopKey), true));
        ASSERT_TRUE(reg.writeDword(u"FirstTimeAfterInstallEditorV170"_qs, 0));
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kInterfaceKey), true));
        ASSERT_TRUE(reg.writeDword(u"Flags5"_qs, kFlags5NoWelcome));
        ASSERT_TRUE(reg.writeDword(u"TipFlags"_qs, tips ? kTipFlags : kTipFlags & ~kStartupTipsBit));
        ASSERT_TRUE(reg.closeKey());
    }
    static std::optional<uint32_t> interfaceDword(const QString &name)
    {
        qx::platform::Registry reg;
        return reg.openKeyReadOnly(QString::fromUtf16(kInterfaceKey)) ? reg.readDword(name) : std::nullopt;
    }
    static std::optional<QString> interfaceString(const QString &name)
    {
        qx::platform::Registry reg;
        return reg.openKeyReadOnly(QString::fromUtf16(kInterfaceKey)) ? reg.readString(name) : std::nullopt;
    }

    void start(QProcess &p, const QStringList &arguments)
    {
        p.setProcessEnvironment(x.environment(QProcessEnvironment::systemEnvironment()));
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QString::fromUtf8(QX_QUILLOX), arguments);
        ASSERT_TRUE(p.waitForStarted(kWindowMs));
    }
    // The editor's window once shown, given the focus.
    QString startEditor(const QStringList &arguments, const QString &caption)
    {
        start(editor, arguments);
        const QString window = x.waitForWindow(caption, kWindowMs);
        if (!window.isEmpty()) {
            focus(window);
            return window;
        }
        ADD_FAILURE() << "no window " << caption.toStdString() << "; windows: " << shownWindows().toStdString();
        return window;
    }
    // Gives the window the focus, as a click on it would, and waits until it
    // keeps it: a window that closed a moment ago can still hand the focus
    // back to its parent after another window took it. Whether it kept it.
    bool focus(const QString &window)
    {
        for (QDeadlineTimer deadline(kWindowMs); !deadline.hasExpired();) {
            x.xdotool({u"windowactivate"_qs, window});
            QThread::msleep(50);
            if (x.xdotool({u"getwindowfocus"_qs}) != window)
                continue;
            QThread::msleep(200);
            if (x.xdotool({u"getwindowfocus"_qs}) == window)
                return true;
        }
        return false;
    }
    // Whether the window gets and keeps the focus within the time.
    bool hasFocusSoon(const QString &window)
    {
        QDeadlineTimer deadline(kWindowMs);
        while (x.xdotool({u"getwindowfocus"_qs}) != window) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
        return x.xdotool({u"getactivewindow"_qs}) == window;
    }
    // Presses the key on the window until it closes (on a loaded machine a
    // key can come before the window has the keys); whether it closed. A
    // close can take seconds there: a key pressed again before the window
    // went would reach the window below it, such as the editor's text.
    bool closeWithKey(const QString &window, const QString &key = u"Return"_qs)
    {
        for (QDeadlineTimer deadline(kWindowMs); !deadline.hasExpired();) {
            if (x.waitForWindowGone(window, 0))
                return true;
            // A key pressed without the focus would reach the window below,
            // such as the editor's text.
            if (!focus(window))
                continue;
            x.keys({key});
            if (x.waitForWindowGone(window, kCloseMs))
                return true;
        }
        return false;
    }
    // Presses the keys in the window until its caption shows a change (keys
    // pressed before the text has them change nothing); whether it did.
    bool changeWithKeys(const QString &window, const QStringList &keys)
    {
        const auto changed = [&] { return x.xdotool({u"getwindowname"_qs, window}).contains(u"** - "_qs); };
        for (QDeadlineTimer deadline(kWindowMs); !deadline.hasExpired();) {
            focus(window);
            x.keys(keys);
            for (QDeadlineTimer shown(2000); !shown.hasExpired(); QThread::msleep(100))
                if (changed())
                    return true;
        }
        return false;
    }
    // Opens the menu on its access key and chooses an item on its own;
    // whether the menu came and went.
    bool chooseFromMenu(const QString &window, const QString &menuKey, const QString &itemKey)
    {
        focus(window);
        const QStringList before = x.visibleWindows();
        x.keys({menuKey});
        const QString menu = x.waitForNewWindow(before, kWindowMs);
        if (menu.isEmpty())
            return false;
        x.keys({itemKey});
        return x.waitForWindowGone(menu, kWindowMs);
    }
    // Saves with Ctrl+S and waits until the caption shows no change.
    void save(const QString &window)
    {
        focus(window);
        x.keys({u"ctrl+s"_qs});
        QDeadlineTimer saved(kWindowMs);
        while (x.xdotool({u"getwindowname"_qs, window}).contains(u"**"_qs) && !saved.hasExpired())
            QThread::msleep(100);
    }
    // Runs a further instance with the arguments to its end: its exit code.
    int runSecond(const QStringList &arguments)
    {
        QProcess p;
        start(p, arguments);
        return qxtest::finishProcess(p, kWindowMs);
    }
    // Hands "-Quit" over; the editor's exit code.
    int quitEditor()
    {
        if (runSecond({u"-Quit"_qs}) != 7)
            return -1;
        if (!editor.waitForFinished(kWindowMs))
            ADD_FAILURE() << "the editor did not end; windows: " << shownWindows().toStdString();
        return qxtest::finishProcess(editor, 1000);
    }
    // The names of the windows shown, for a failure's message.
    QString shownWindows() const
    {
        QStringList shown;
        for (const QString &id : x.visibleWindows()) {
            const QString name = x.xdotool({u"getwindowname"_qs, id});
            if (!name.isEmpty())
                shown << name;
        }
        return shown.join(u" | "_qs);
    }

    qxtest::XSession x;
    QProcess editor;
    QProcess second;
};

// Linux desktops seldom have the Windows fonts "Consolas" and "Courier New":
// a fresh profile gets the desktop's fixed-width font, and a chosen font that
// is missing is shown in that font without the choice being replaced.
TEST_F(EditorDesktopTest, AFreshProfileGetsTheDesktopsFixedWidthFontAndAChoiceIsKept)
{
    const QString page = writeFile(u"page.html"_qs, "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title>\n"
                                                    "<script>// a comment\nvar x = 1;</script></head>\n"
                                                    "<body><p>iiiiii</p><p>WWWWWW</p></body></html>\n");
    ASSERT_FALSE(startEditor({page}, u"page\\.html - "_qs).isEmpty());
    ASSERT_EQ(quitEditor(), 0);
    // Without a desktop of its own, Xvfb's fixed-width font is the generic
    // one, which fontconfig gives a fixed-width family.
    EXPECT_EQ(interfaceString(u"EditorFontName"_qs), std::optional<QString>(u"monospace"_qs));

    {
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kInterfaceKey), true));
        ASSERT_TRUE(reg.writeString(u"EditorFontName"_qs, u"No Such Font Qx"_qs));
        ASSERT_TRUE(reg.closeKey());
    }
    ASSERT_FALSE(startEditor({page}, u"page\\.html - "_qs).isEmpty());
    ASSERT_EQ(quitEditor(), 0);
    EXPECT_EQ(interfaceString(u"EditorFontName"_qs), std::optional<QString>(u"No Such Font Qx"_qs))
        << "the stand-in is not stored in place of the choice";
}

// "</" completes the open element's end tag: typing the end tag in full, as
// a user used to other editors does, types over the completed text.
TEST_F(EditorDesktopTest, AnEndTagTypedInFullOverItsCompletionIsWrittenOnce)
{
    const QByteArray start = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head>\n<body><div><p>text";
    const QString page = writeFile(u"page.html"_qs, start);
    const QString window = startEditor({page}, u"page\\.html - "_qs);
    ASSERT_FALSE(window.isEmpty());
    // Once a key shows in the caption, the editor has the keys.
    x.type(u"x"_qs);
    ASSERT_FALSE(x.waitForWindow(u"page\\.html\\*\\* - "_qs, kWindowMs).isEmpty());
    x.keys({u"ctrl+End"_qs});
    x.type(u"</p>"_qs);
    x.keys({u"ctrl+s"_qs});
    QDeadlineTimer saved(kWindowMs);
    while (x.xdotool({u"getwindowname"_qs, window}).contains(u"**"_qs) && !saved.hasExpired())
        QThread::msleep(100);
    ASSERT_EQ(quitEditor(), 0);
    EXPECT_EQ(readFile(page), "x" + start + "</p>");
}

// A second start asks whether to run another instance while the user works
// in the first one's window: the question comes to the front with the focus.
TEST_F(EditorDesktopTest, TheSecondStartsQuestionComesToTheFrontWithTheFocus)
{
    const QString window = startEditor({}, u"^\\[Untitled\\]"_qs);
    ASSERT_FALSE(window.isEmpty());
    start(second, {});
    QString box;
    for (QDeadlineTimer deadline(kWindowMs); box.isEmpty() && !deadline.hasExpired();) {
        x.type(u"k"_qs); // still working in the first window
        box = x.waitForWindow(QString::fromUtf8(kAnotherInstance), 100);
    }
    ASSERT_FALSE(box.isEmpty()) << "the question comes";
    EXPECT_TRUE(hasFocusSoon(box)) << "the question has the focus and is the active window";
    // No: the first instance is brought forward and the second one ends.
    ASSERT_TRUE(closeWithKey(box, u"alt+n"_qs));
    EXPECT_EQ(qxtest::finishProcess(second, kWindowMs), 7);
    EXPECT_TRUE(hasFocusSoon(window)) << "the running window comes forward";
    // The typed keys made the document a change: Don't Save.
    runSecond({u"-Quit"_qs});
    const QString question = x.waitForWindow(u"^PYX Quillox: Save Changes\\?$"_qs, kWindowMs);
    ASSERT_FALSE(question.isEmpty());
    ASSERT_TRUE(closeWithKey(question, u"alt+n"_qs));
    EXPECT_EQ(qxtest::finishProcess(editor, kWindowMs), 0);
}

// Escape on the second start's question, or the window's close button,
// means No: the first instance comes forward and no second one runs.
TEST_F(EditorDesktopTest, EscapeOrTheCloseButtonOnTheSecondStartsQuestionMeansNo)
{
    const QString window = startEditor({}, u"^\\[Untitled\\]"_qs);
    ASSERT_FALSE(window.isEmpty());
    for (const QString &key : {u"Escape"_qs, u"alt+F4"_qs}) {
        SCOPED_TRACE(key.toStdString());
        start(second, {});
        const QString box = x.waitForWindow(QString::fromUtf8(kAnotherInstance), kWindowMs);
        ASSERT_FALSE(box.isEmpty()) << "the question comes";
        ASSERT_TRUE(closeWithKey(box, key));
        EXPECT_EQ(qxtest::finishProcess(second, kWindowMs), 7) << "handed over to the first instance";
    }
    EXPECT_EQ(quitEditor(), 0);
}

// A tool's output saved, then the tool undone with Ctrl+Z: one question,
// and the text undone to, which the file no longer holds, stays a change
// (also when typing is undone back to it), so closing asks and Save keeps
// it.
TEST_F(EditorDesktopTest, AToolUndoneAfterASaveIsKeptByTheCloseQuestion)
{
    const QByteArray original = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head>\n"
                                "<body><p>x</p></body></html>\n";
    const QString page = writeFile(u"page.html"_qs, original);
    const QString window = startEditor({page}, u"page\\.html - "_qs);
    ASSERT_FALSE(window.isEmpty());
    const QString changed = u"page\\.html\\*\\* - "_qs;
    // Tools > Quick Uppercase Tags, then Ctrl+S.
    for (QDeadlineTimer deadline(kWindowMs); !x.windowShown(changed) && !deadline.hasExpired();) {
        focus(window);
        x.keys({u"alt+t"_qs, u"u"_qs});
        x.waitForWindow(changed, 5000);
    }
    ASSERT_TRUE(x.windowShown(changed));
    x.keys({u"ctrl+s"_qs});
    QDeadlineTimer saved(kWindowMs);
    while (readFile(page) == original && !saved.hasExpired())
        QThread::msleep(100);
    ASSERT_NE(readFile(page), original);
    const QByteArray toolOutput = readFile(page);

    focus(window);
    x.keys({u"ctrl+z"_qs});
    const QString question = x.waitForWindow(u"^PYX Quillox: Undo\\?$"_qs, kWindowMs);
    ASSERT_FALSE(question.isEmpty());
    ASSERT_TRUE(closeWithKey(question, u"alt+y"_qs));
    ASSERT_FALSE(x.waitForWindow(changed, kWindowMs).isEmpty()) << "the text undone to is a change";
    EXPECT_TRUE(x.waitForWindow(u"^PYX Quillox: Undo\\?$"_qs, 2000).isEmpty()) << "no second question";

    focus(window);
    x.type(u"k"_qs);
    x.keys({u"ctrl+z"_qs});
    focus(window);
    x.keys({u"ctrl+w"_qs});
    const QString save = x.waitForWindow(u"^PYX Quillox: Save Changes\\?$"_qs, kWindowMs);
    ASSERT_FALSE(save.isEmpty()) << "windows: " << shownWindows().toStdString();
    ASSERT_TRUE(closeWithKey(save, u"alt+s"_qs));
    QDeadlineTimer written(kWindowMs);
    while (readFile(page) == toolOutput && !written.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(readFile(page), original);
    EXPECT_EQ(quitEditor(), 0);
}

// Ctrl+Shift+S, the key File > Save As shows, opens Save As, not the form
// that saves with an encoding.
TEST_F(EditorDesktopTest, CtrlShiftSOpensSaveAs)
{
    const QString page = writeFile(u"page.html"_qs, "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head>\n"
                                                    "<body><p>x</p></body></html>\n");
    const QString window = startEditor({page}, u"page\\.html - "_qs);
    ASSERT_FALSE(window.isEmpty());
    QString dialog;
    for (QDeadlineTimer deadline(kWindowMs); dialog.isEmpty() && !deadline.hasExpired();) {
        focus(window);
        x.keys({u"ctrl+shift+s"_qs});
        dialog = x.waitForWindow(u"^(Save As|Save File with Encoding)$"_qs, 5000);
    }
    ASSERT_FALSE(dialog.isEmpty()) << "windows: " << shownWindows().toStdString();
    EXPECT_EQ(x.xdotool({u"getwindowname"_qs, dialog}), u"Save As"_qs);
    ASSERT_TRUE(closeWithKey(dialog, u"Escape"_qs));
    EXPECT_EQ(quitEditor(), 0);
}

// The start-up tips switch unticked in the options and saved by OK stays
// unticked when the tips window, shown ticked since the start, is closed
// afterwards, and through the exit.
TEST_F(EditorDesktopTest, AStartupTipsSwitchSavedByOkIsNotUndoneByTheTipsWindow)
{
    laterStart(true);
    ASSERT_FALSE(startEditor({}, u"^\\[Untitled\\]"_qs).isEmpty());
    const QString tips = x.waitForWindow(QString::fromUtf8(kTipWindow), kWindowMs);
    ASSERT_FALSE(tips.isEmpty()) << "the start-up tips show";

    // Options > Editor Options, the Startup page, "Show startup tips" off, OK.
    // Each opening starts from the settings, so a round whose keys came too
    // early to reach the box changes nothing and is done again.
    for (QDeadlineTimer deadline(kWindowMs); !deadline.hasExpired();) {
        EXPECT_EQ(runSecond({u"-4"_qs}), 7);
        const QString options = x.waitForWindow(u"^Editor Options$"_qs, kWindowMs);
        ASSERT_FALSE(options.isEmpty());
        ASSERT_TRUE(focus(options));
        // The page list has the keys: its last page but one is Startup.
        x.keys({u"End"_qs, u"Up"_qs, u"alt+t"_qs});
        ASSERT_TRUE(closeWithKey(options));
        if (interfaceDword(u"TipFlags"_qs) == std::optional<uint32_t>(kTipFlags & ~kStartupTipsBit))
            break;
    }
    ASSERT_EQ(interfaceDword(u"TipFlags"_qs), std::optional<uint32_t>(kTipFlags & ~kStartupTipsBit))
        << "saved by OK";

    // The tips window, its box still ticked as it was shown, is closed.
    ASSERT_TRUE(closeWithKey(tips));
    ASSERT_EQ(quitEditor(), 0);
    EXPECT_EQ(interfaceDword(u"TipFlags"_qs), std::optional<uint32_t>(kTipFlags & ~kStartupTipsBit))
        << "the start-up tips stay off";
}

// Ctrl+B and Ctrl+I insert STRONG and EM, on the items of Text Formatting
// that show them; Tags > Bold and Italic, chosen by their own letters
// (Tables has another one now), insert B and I.
TEST_F(EditorDesktopTest, CtrlBAndCtrlIInsertWhatTheItemsThatShowThemInsert)
{
    const QString page = writeFile(u"page.html"_qs, "\n");
    const QString window = startEditor({page}, u"page\\.html - "_qs);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(changeWithKeys(window, {u"ctrl+b"_qs})) << "windows: " << shownWindows().toStdString();
    ASSERT_TRUE(chooseFromMenu(window, u"alt+a"_qs, u"b"_qs)) << "Tags > Bold";
    focus(window);
    x.keys({u"ctrl+i"_qs});
    ASSERT_TRUE(chooseFromMenu(window, u"alt+a"_qs, u"i"_qs)) << "Tags > Italic";
    save(window);
    ASSERT_EQ(quitEditor(), 0);
    EXPECT_EQ(readFile(page), "<strong><b><em><i></i></em></b></strong>\n");
}

// A file of eleven lines and a final line break: the view numbers twelve,
// and Go to Line goes to each, the empty twelfth too; a line past them is
// refused with its box, after which the keys go to the text again, where
// the caret was.
TEST_F(EditorDesktopTest, GoToLineReachesEveryNumberedLineAndGivesTheKeysBack)
{
    QByteArray text;
    for (int n = 1; n <= 11; ++n)
        text += "line " + QByteArray::number(n) + '\n';
    const QString path = writeFile(u"lines.txt"_qs, text);
    const QString window = startEditor({path}, u"lines\\.txt - "_qs);
    ASSERT_FALSE(window.isEmpty());
    const auto goTo = [&](const QString &line) {
        focus(window);
        x.keys({u"ctrl+g"_qs});
        const QString box = x.waitForWindow(u"^Go To Line$"_qs, kWindowMs);
        if (box.isEmpty() || !focus(box))
            return false;
        x.type(line);
        return closeWithKey(box);
    };
    ASSERT_TRUE(goTo(u"12"_qs));
    const QString refused = u"^PYX Quillox: Invalid Line Number$"_qs;
    EXPECT_TRUE(x.waitForWindow(refused, 2000).isEmpty()) << "line 12 is taken";
    ASSERT_TRUE(hasFocusSoon(window)) << "windows: " << shownWindows().toStdString();
    x.type(u"Y"_qs);

    ASSERT_TRUE(goTo(u"13"_qs));
    const QString box = x.waitForWindow(refused, kWindowMs);
    ASSERT_FALSE(box.isEmpty()) << "line 13 is refused";
    ASSERT_TRUE(closeWithKey(box));
    // Typed without giving the window the focus: the window manager and the
    // editor give it back.
    ASSERT_TRUE(hasFocusSoon(window)) << "windows: " << shownWindows().toStdString();
    x.type(u"Z"_qs);
    save(window);
    ASSERT_EQ(quitEditor(), 0);
    EXPECT_EQ(readFile(path), text + "YZ");
}

// The Batch Wizard's Save As for its target list opens over the wizard's
// window, its title bar on the screen.
TEST_F(EditorDesktopTest, TheBatchWizardsSaveAsOpensOverTheWizard)
{
    const QString window = startEditor({}, u"^\\[Untitled\\]"_qs);
    ASSERT_FALSE(window.isEmpty());
    QString wizard;
    for (QDeadlineTimer deadline(kWindowMs); wizard.isEmpty() && !deadline.hasExpired();) {
        focus(window);
        x.keys({u"F2"_qs});
        wizard = x.waitForWindow(u"Batch Wizard - "_qs, 5000);
    }
    ASSERT_FALSE(wizard.isEmpty()) << "windows: " << shownWindows().toStdString();
    // Its first box asks what to do: Cancel.
    const QString ask = x.waitForWindow(u"^Quillox: Batch Wizard$"_qs, kWindowMs);
    ASSERT_FALSE(ask.isEmpty());
    ASSERT_TRUE(closeWithKey(ask, u"Escape"_qs));
    QString dialog;
    for (QDeadlineTimer deadline(kWindowMs); dialog.isEmpty() && !deadline.hasExpired();) {
        focus(wizard);
        x.keys({u"ctrl+shift+s"_qs});
        dialog = x.waitForWindow(u"^Save As$"_qs, 5000);
    }
    ASSERT_FALSE(dialog.isEmpty()) << "windows: " << shownWindows().toStdString();
    // The window manager places it in its own time: wait until it stands over
    // the wizard, or until the deadline, on a loaded machine.
    QRect place;
    QRect owner;
    const auto placedOver = [&] {
        place = x.windowGeometry(dialog);
        owner = x.windowGeometry(wizard);
        return place.top() > 0 && owner.contains(place.topLeft())
            && std::abs(place.center().y() - owner.center().y()) <= 40;
    };
    for (QDeadlineTimer deadline(15000); !placedOver() && !deadline.hasExpired();)
        QThread::msleep(100);
    EXPECT_GT(place.top(), 0) << "the title bar above the window is on the screen";
    EXPECT_TRUE(owner.contains(place.topLeft()))
        << "at " << place.x() << "," << place.y() << ", the wizard at " << owner.x() << "," << owner.y();
    EXPECT_LE(std::abs(place.center().y() - owner.center().y()), 40) << "centred over the wizard";
    ASSERT_TRUE(closeWithKey(dialog, u"Escape"_qs));
    EXPECT_EQ(quitEditor(), 0);
}

} // namespace
