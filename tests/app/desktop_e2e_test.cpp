// The built editor on a private X display, driven by keys as a user drives
// it: the first start's boxes in turn, keys that reach the editor as soon
// as the window shows, Go to Line, every menu's access key (the Batch
// Wizard's too), the browser panel opening inside the window as it stands,
// and the browser's tip, which takes the keys and, once read, stays away.
#include "apptest.h"
#include "buildpaths.h"
#include "qx_test.h"
#include "xsession.h"

#include "mainwindow/commands/commandids.h"
#include "platform/registry.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <string_view>

namespace {

constexpr int kWindowMs = 60000;
constexpr const char16_t *kInterfaceKey = u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\Interface";
constexpr const char16_t *kTopKey = u"\\Software\\Brembly\\PYX Quillox v4";
// Interface words as a fresh profile starts them.
constexpr uint32_t kFlags4 = 0x3EFFFF00;
constexpr uint32_t kFlags5 = 0x7FFFFF00;
constexpr uint32_t kDragDropMenuBit = 0x1;
constexpr uint32_t kTipFlags = 0x3FFFFFFF;
constexpr uint32_t kWelcomeBit = 0x40000;
constexpr uint32_t kStartupTipsBit = 0x2;
constexpr uint32_t kBrowserShownBit = 0x100000;
constexpr const char *kTipWindow = "^Tip #";
constexpr const char *kWelcomeBox = "^Quillox: Welcome!$";
constexpr const char *kSingleTip = "^Tip$";
constexpr int kMenuMs = 30000;

struct MenuRow {
    const char *parent;
    const char *name;
    const char *title;
};

constexpr MenuRow kMenus[] = {
#define QX_MENU_ROW(parent, name, title) {#parent, #name, title},
    QX_MENUS(QX_MENU_ROW)
#undef QX_MENU_ROW
};

// The key xdotool presses for a title's access key ("Vie&w" -> "alt+w").
QString accessKey(const char *title)
{
    const QString text = QString::fromUtf8(title);
    const qsizetype amp = text.indexOf(u'&');
    return amp < 0 || amp + 1 >= text.size() ? QString() : u"alt+"_qs + text.at(amp + 1).toLower();
}

class DesktopTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        if (!qxtest::XSession::toolsAvailable())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup installs them)";
        ASSERT_TRUE(x.start());
        qxtest::keepUpdateChecksLocal();
    }
    void TearDown() override
    {
        if (editor.state() != QProcess::NotRunning) {
            editor.kill();
            editor.waitForFinished(10000);
        }
        QxTest::TearDown();
    }

    // A profile that has run before: no welcome dialog; the start-up tips
    // only when asked for; every menu of the bar shown when asked for.
    static void laterStart(bool tips = false, bool everyMenu = false)
    {
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kTopKey), true));
        ASSERT_TRUE(reg.writeDword(u"FirstTimeAfterInstallEditorV170"_qs, 0));
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kInterfaceKey), true));
        ASSERT_TRUE(reg.writeDword(u"Flags5"_qs, kFlags5 & ~kWelcomeBit));
        ASSERT_TRUE(reg.writeDword(u"TipFlags"_qs, tips ? kTipFlags : kTipFlags & ~kStartupTipsBit));
        if (everyMenu)
            ASSERT_TRUE(reg.writeDword(u"Flags4"_qs, kFlags4 | kDragDropMenuBit));
        ASSERT_TRUE(reg.closeKey());
    }

    // A window manager on the display, as a desktop has; skips the test
    // where there is none.
    void startWindowManager()
    {
        if (!qxtest::XSession::windowManagerAvailable())
            GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
        ASSERT_TRUE(x.startWindowManager());
    }

    // The window's place once the window manager is done placing it.
    QRect settledPlace(const QString &window)
    {
        QRect place = x.windowGeometry(window);
        for (QDeadlineTimer deadline(kWindowMs); !deadline.hasExpired();) {
            QThread::msleep(500);
            const QRect now = x.windowGeometry(window);
            if (now == place)
                break;
            place = now;
        }
        return place;
    }

    // Gives the window the focus, as a window manager would, and waits
    // until it has it.
    void focus(const QString &window)
    {
        x.xdotool({u"windowfocus"_qs, window});
        QDeadlineTimer focused(kWindowMs);
        while (x.xdotool({u"getwindowfocus"_qs}) != window && !focused.hasExpired())
            QThread::msleep(50);
    }

    void startEditor(const QStringList &arguments)
    {
        QProcessEnvironment env = x.environment(QProcessEnvironment::systemEnvironment());
        env.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_qs, u"--no-sandbox --disable-gpu"_qs);
        editor.setProcessEnvironment(env);
        // Into a file: a pipe nobody reads while the test waits could fill.
        editor.setStandardErrorFile(errorFile());
        editor.start(QString::fromUtf8(QX_QUILLOX), arguments);
        ASSERT_TRUE(editor.waitForStarted(kWindowMs));
    }

    QString errorFile() const { return tempPath(u"editor-stderr.txt"_qs); }
    // What there was to see when an awaited window did not come.
    std::string noWindowReport()
    {
        QStringList names;
        for (const QString &id : x.visibleWindows())
            names << x.xdotool({u"getwindowname"_qs, id}).trimmed();
        const QString state = editor.state() == QProcess::NotRunning
                                  ? QStringLiteral("ended with %1").arg(editor.exitCode())
                                  : QStringLiteral("running");
        return (u"visible windows: "_qs + names.join(u" | "_qs) + u"\neditor: "_qs + state + u"\nits stderr: "_qs +
                editorErrors() + u"\n"_qs + x.serverReport() + u"\n"_qs + qxtest::debugLogBelow(tempDir()))
            .toStdString();
    }
    // What the editor wrote to its standard error.
    QString editorErrors() const { return QString::fromLocal8Bit(readFile(errorFile())); }

    // Hands "-Quit" to the running editor through a second instance and
    // waits for the first to end; its exit code, -1 when it did not end.
    // An editor with unsaved text asks first: saveAnswer answers.
    int quitEditor(const QStringList &saveAnswer = {})
    {
        QProcess second;
        second.setProcessEnvironment(x.environment(QProcessEnvironment::systemEnvironment()));
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QString::fromUtf8(QX_QUILLOX), {u"-Quit"_qs});
        second.waitForFinished(kWindowMs);
        if (!saveAnswer.isEmpty()) {
            const QString box = x.waitForWindow(u"^PYX Quillox: Save Changes\\?$"_qs, kWindowMs);
            if (box.isEmpty())
                return -1;
            focus(box);
            x.keys(saveAnswer);
        }
        if (!editor.waitForFinished(kWindowMs))
            return -1;
        return editor.exitStatus() == QProcess::NormalExit ? editor.exitCode() : -1;
    }

    // The lines of a file, without their breaks.
    static QList<QByteArray> linesOf(const QString &path)
    {
        QByteArray bytes = readFile(path);
        bytes.replace("\r\n", "\n");
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        return bytes.split('\n');
    }

    qxtest::XSession x;
    QProcess editor;
};

TEST_F(DesktopTest, FirstStartShowsTheWelcomeBoxAloneThenTheTip)
{
    startEditor({});
    // The box waits for the editor to hold the focus. Without a window
    // manager a window that took it before it was mapped has none: give it
    // as a window manager would, if the box has not come by then.
    // On a loaded machine one focus request can come before the window is
    // ready for it, so it is repeated as long as the box has not come.
    QString box = x.waitForWindow(QString::fromUtf8(kWelcomeBox), 5000);
    for (QDeadlineTimer deadline(kWindowMs); box.isEmpty() && !deadline.hasExpired();) {
        const QString window = x.waitForWindow(u"^\\[Untitled\\]"_qs, kWindowMs);
        if (!window.isEmpty())
            x.xdotool({u"windowfocus"_qs, window});
        box = x.waitForWindow(QString::fromUtf8(kWelcomeBox), 12000);
    }
    QStringList shown;
    for (const QString &id : x.visibleWindows())
        shown << x.xdotool({u"getwindowname"_qs, id}).trimmed();
    ASSERT_FALSE(box.isEmpty()) << "the welcome box comes on a first start; windows: "
                                << shown.join(u" | "_qs).toStdString();
    EXPECT_FALSE(x.windowShown(QString::fromUtf8(kTipWindow))) << "no tip over the welcome box";
    // Continue (its first button, the default).
    x.xdotool({u"windowfocus"_qs, box});
    x.keys({u"Return"_qs});
    // The welcome box asked about update checks too: the tip comes next.
    EXPECT_FALSE(x.waitForWindow(QString::fromUtf8(kTipWindow), kWindowMs).isEmpty())
        << "the tip follows the answer";
    EXPECT_FALSE(x.windowShown(u"^Quillox: Update Checks$"_qs)) << "no second box before the editor";
    EXPECT_FALSE(x.windowShown(QString::fromUtf8(kWelcomeBox)));
    // The tip has the keys meant for it: Escape closes it, and then the
    // blank document takes them.
    const QString tip = x.waitForWindow(QString::fromUtf8(kTipWindow), kWindowMs);
    QDeadlineTimer focused(kWindowMs);
    while (x.xdotool({u"getwindowfocus"_qs}) != tip && !focused.hasExpired())
        QThread::msleep(50);
    EXPECT_TRUE(x.focusedWindowName().startsWith(u"Tip #"_qs)) << "the tip has the keys, not the document";
    x.keys({u"Escape"_qs});
    EXPECT_TRUE(x.waitForWindowGone(tip, kWindowMs));
    focus(x.waitForWindow(u"^\\[Untitled\\]"_qs, kWindowMs));
    x.type(u"k"_qs);
    EXPECT_FALSE(x.waitForWindow(u"^\\[Untitled\\]\\*\\*"_qs, kWindowMs).isEmpty()) << "the key reached the editor";
    // Don't Save: the typed key is not kept.
    EXPECT_EQ(quitEditor({u"alt+n"_qs}), 0);
}

TEST_F(DesktopTest, KeysReachTheEditorAtOnceAndGoToLineSelectsNothing)
{
    laterStart(true);
    QByteArray text;
    for (int n = 1; n <= 300; ++n)
        text += "line " + QByteArray::number(n) + '\n';
    const QString path = writeFile(u"lines.txt"_qs, text);
    startEditor({u"-debuglog"_qs, path});
    QElapsedTimer clock;
    clock.start();
    const QString window = x.waitForWindow(u"lines\\.txt"_qs, kWindowMs);
    ASSERT_FALSE(window.isEmpty()) << qxtest::debugLogBelow(tempDir()).toStdString();
    const qint64 shownMs = clock.elapsed();
    // Typed as soon as the start-up tip stands beside the document and the
    // window has taken the focus back from it (on a loaded machine that comes
    // a moment after the tip is mapped).
    ASSERT_FALSE(x.waitForWindow(QString::fromUtf8(kTipWindow), kWindowMs).isEmpty());
    const qint64 tipMs = clock.elapsed();
    QDeadlineTimer focused(kWindowMs);
    while (x.xdotool({u"getwindowfocus"_qs}).trimmed() != window && !focused.hasExpired())
        QThread::msleep(50);
    ASSERT_EQ(x.xdotool({u"getwindowfocus"_qs}).trimmed(), window)
        << "focus on " << x.focusedWindowName().toStdString() << "; window after " << shownMs << " ms, tip after "
        << tipMs << " ms\n" << qxtest::debugLogBelow(tempDir()).toStdString();
    x.type(u"Z"_qs);
    x.keys({u"ctrl+g"_qs});
    const QString goTo = x.waitForWindow(u"^Go To Line$"_qs, kWindowMs);
    ASSERT_FALSE(goTo.isEmpty());
    // On a loaded machine the box is mapped a moment before it has the keys.
    focus(goTo);
    x.type(u"200"_qs);
    x.keys({u"Return"_qs});
    QDeadlineTimer closed(kWindowMs);
    while (x.windowShown(u"^Go To Line$"_qs) && !closed.hasExpired())
        QThread::msleep(100);
    // Without a window manager nothing gives the focus back after a box.
    x.xdotool({u"windowfocus"_qs, window});
    x.type(u"X"_qs);
    x.keys({u"ctrl+s"_qs});
    QDeadlineTimer saved(kWindowMs);
    while (x.xdotool({u"getwindowname"_qs, window}).contains(u"**"_qs) && !saved.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(quitEditor(), 0);

    const QList<QByteArray> lines = linesOf(path);
    ASSERT_EQ(lines.size(), 300) << "no line was lost";
    EXPECT_EQ(lines[0], QByteArray("Zline 1")) << "the first key reached the editor";
    EXPECT_EQ(lines[199], QByteArray("Xline 200")) << "the caret went to line 200 with nothing selected";
}

TEST_F(DesktopTest, EveryMenuOfTheBarOpensOnItsAccessKey)
{
    laterStart(false, true);
    startEditor({});
    const QString window = x.waitForWindow(u"^\\[Untitled\\]"_qs, kWindowMs);
    ASSERT_FALSE(window.isEmpty()) << noWindowReport();
    focus(window);
    // Each menu drops down below its own title: in the bar's order, each
    // opens right of the one before.
    int lastLeft = -1;
    const char *lastName = "the window's edge";
    for (const MenuRow &row : kMenus) {
        if (std::string_view(row.parent) != "MenuBar")
            continue;
        const QString key = accessKey(row.title);
        ASSERT_FALSE(key.isEmpty()) << row.name << " has an access key";
        const QStringList before = x.visibleWindows();
        x.keys({key});
        const QString menu = x.waitForNewWindow(before, kMenuMs);
        EXPECT_FALSE(menu.isEmpty()) << key.toStdString() << " opens " << row.name;
        if (menu.isEmpty())
            continue;
        const int left = x.windowGeometry(menu).left();
        EXPECT_GT(left, lastLeft) << key.toStdString() << " opens " << row.name << ", right of " << lastName;
        lastLeft = left;
        lastName = row.name;
        x.keys({u"Escape"_qs});
        EXPECT_TRUE(x.waitForWindowGone(menu, kMenuMs)) << row.name << " closes on Escape";
    }
    EXPECT_EQ(quitEditor(), 0);
}

// The Batch Wizard's menus under a window manager, as a user meets them:
// F2 opens the wizard, which offers to add a target first; once that offer
// is declined each menu of the wizard's bar drops down on its access key,
// left to right, File's too.
TEST_F(DesktopTest, EveryMenuOfTheBatchWizardOpensOnItsAccessKey)
{
    startWindowManager();
    laterStart();
    startEditor({});
    const QString window = x.waitForWindow(u"^\\[Untitled\\]"_qs, kWindowMs);
    ASSERT_FALSE(window.isEmpty()) << noWindowReport();
    focus(window);
    x.keys({u"F2"_qs});
    const QString wizard = x.waitForWindow(u"^Batch Wizard - "_qs, kWindowMs);
    ASSERT_FALSE(wizard.isEmpty()) << noWindowReport();
    const QString offer = x.waitForWindow(u"^Quillox: Batch Wizard$"_qs, kWindowMs);
    ASSERT_FALSE(offer.isEmpty()) << "the wizard offers to add a target to its empty list";
    focus(offer);
    x.keys({u"Escape"_qs});
    ASSERT_TRUE(x.waitForWindowGone(offer, kWindowMs));
    focus(wizard);
    int lastLeft = -1;
    for (const char16_t *key : {u"alt+f", u"alt+v", u"alt+t", u"alt+o", u"alt+h"}) {
        const QString name = QString::fromUtf16(key);
        const QStringList before = x.visibleWindows();
        x.keys({name});
        const QString menu = x.waitForNewWindow(before, kMenuMs);
        EXPECT_FALSE(menu.isEmpty()) << name.toStdString() << " opens a menu of the wizard";
        if (menu.isEmpty())
            continue;
        const int left = x.windowGeometry(menu).left();
        EXPECT_GT(left, lastLeft) << name.toStdString() << " opens the menu right of the one before";
        lastLeft = left;
        x.keys({u"Escape"_qs});
        EXPECT_TRUE(x.waitForWindowGone(menu, kMenuMs)) << name.toStdString() << "'s menu closes on Escape";
    }
    EXPECT_EQ(quitEditor(), 0);
}

TEST_F(DesktopTest, WindowComesBackWhereItWasUnderAWindowManager)
{
    startWindowManager();
    laterStart();
    QList<QPoint> places;
    for (int run = 0; run < 3; ++run) {
        startEditor({});
        const QString window = x.waitForWindow(u"^\\[Untitled\\]"_qs, kWindowMs);
        ASSERT_FALSE(window.isEmpty()) << "run " << run << "\n" << noWindowReport();
        places << settledPlace(window).topLeft();
        ASSERT_EQ(quitEditor(), 0) << "run " << run;
    }
    EXPECT_EQ(places[1], places[0]) << "second start at " << places[1].x() << "," << places[1].y() << ", first at "
                                    << places[0].x() << "," << places[0].y();
    EXPECT_EQ(places[2], places[0]) << "third start at " << places[2].x() << "," << places[2].y();
}

// The browser panel asked for from the welcome box ("Validate a URL", "Use
// the integrated web browser"): its tip waits for the boxes' answers and
// then takes the keys, so that Enter closes it and puts no line into the
// document.
TEST_F(DesktopTest, BrowserTipWaitsForTheWelcomeBoxesAndTakesTheKeys)
{
    startWindowManager();
    laterStart();
    {
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kInterfaceKey), true));
        ASSERT_TRUE(reg.writeDword(u"Flags5"_qs, kFlags5));
        ASSERT_TRUE(reg.closeKey());
    }
    const QString page = writeFile(u"page.html"_qs, "<!DOCTYPE html><html><head><title>p</title></head><body></body></html>");
    startEditor({page});
    const QString window = x.waitForWindow(u"page\\.html"_qs, kWindowMs);
    ASSERT_FALSE(window.isEmpty()) << noWindowReport();
    struct Box {
        const char *title;
        const char16_t *key;
    } boxes[] = {
        {kWelcomeBox, u"alt+u"},                  // Validate a URL
        {"^Quillox: Validate a URL$", u"alt+w"},  // Use the integrated web browser
        {kWelcomeBox, u"Return"},                 // what browse mode does
    };
    for (const Box &row : boxes) {
        const QString box = x.waitForWindow(QString::fromUtf8(row.title), kWindowMs);
        ASSERT_FALSE(box.isEmpty()) << row.title << " comes";
        // The browser's tip is asked for a moment after the panel shows.
        for (QDeadlineTimer wait(3000); !wait.hasExpired();) {
            ASSERT_FALSE(x.windowShown(QString::fromUtf8(kSingleTip))) << "no tip over " << row.title;
            QThread::msleep(200);
        }
        focus(box);
        x.keys({QString::fromUtf16(row.key)});
        ASSERT_TRUE(x.waitForWindowGone(box, kWindowMs)) << row.title << " answered";
    }
    const QString tip = x.waitForWindow(QString::fromUtf8(kSingleTip), kWindowMs);
    ASSERT_FALSE(tip.isEmpty()) << "the tip follows the answers";
    QDeadlineTimer focused(kWindowMs);
    while (x.xdotool({u"getwindowfocus"_qs}) != tip && !focused.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(x.focusedWindowName(), u"Tip"_qs) << "the tip has the keys";
    x.keys({u"Return"_qs});
    EXPECT_TRUE(x.waitForWindowGone(tip, kWindowMs)) << "Enter answered the tip";
    EXPECT_FALSE(x.xdotool({u"getwindowname"_qs, window}).contains(u"**"_qs)) << "no line went into the document";
    EXPECT_EQ(quitEditor(), 0);
}

// The browser's tip comes when the user shows the panel, in front with the
// keys, and one Return closes it; closed, it is read: a later start that
// shows the panel again brings no tip.
TEST_F(DesktopTest, BrowserTipTakesTheKeysAndOnceClosedStaysAwayFromLaterStarts)
{
    startWindowManager();
    laterStart();
    constexpr uint32_t kBrowserTips = 0x40 | 0x100;
    const QString page = writeFile(u"page.html"_qs, "<!DOCTYPE html><html><head><title>p</title></head><body></body></html>");
    startEditor({page});
    const QString window = x.waitForWindow(u"page\\.html"_qs, kWindowMs);
    ASSERT_FALSE(window.isEmpty()) << noWindowReport();
    focus(window);
    x.keys({u"F8"_qs});
    const QString tip = x.waitForWindow(QString::fromUtf8(kSingleTip), kWindowMs);
    ASSERT_FALSE(tip.isEmpty()) << "the browser's tip comes";
    QDeadlineTimer focused(kWindowMs);
    while (x.xdotool({u"getactivewindow"_qs}) != tip && !focused.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(x.focusedWindowName(), u"Tip"_qs) << "the tip has the keys";
    x.keys({u"Return"_qs});
    EXPECT_TRUE(x.waitForWindowGone(tip, kWindowMs)) << "one Return closes it";
    ASSERT_EQ(quitEditor(), 0);

    qx::platform::Registry reg;
    ASSERT_TRUE(reg.openKey(QString::fromUtf16(kInterfaceKey), true));
    const uint32_t read = reg.readDword(u"TipFlags"_qs).value_or(kTipFlags);
    EXPECT_NE(read & kBrowserTips, kBrowserTips) << "closed with its box unticked, the tip is read";
    ASSERT_TRUE(reg.readDword(u"Flags40"_qs).value_or(0) & kBrowserShownBit) << "the next start shows the panel";
    // A tip window, once shown, leaves its place in the settings.
    ASSERT_TRUE(reg.writeString(u"TipFormPosition"_qs, QString()));
    ASSERT_TRUE(reg.closeKey());
    startEditor({page});
    ASSERT_FALSE(x.waitForWindow(u"page\\.html"_qs, kWindowMs).isEmpty());
    ASSERT_EQ(quitEditor(), 0);
    ASSERT_TRUE(reg.openKeyReadOnly(QString::fromUtf16(kInterfaceKey)));
    EXPECT_EQ(reg.readString(u"TipFormPosition"_qs).value_or(QString()), QString()) << "no tip came";
    EXPECT_EQ(reg.readDword(u"TipFlags"_qs), std::optional<uint32_t>(read));
}

TEST_F(DesktopTest, BrowserPanelOpensInTheWindowAsItStandsWithItsTipOverIt)
{
    laterStart(true);
    const QString page = writeFile(u"page.html"_qs, "<!DOCTYPE html><html><head><title>p</title></head><body></body></html>");
    startEditor({u"-debuglog"_qs, page});
    const QString window = x.waitForWindow(u"page\\.html"_qs, kWindowMs);
    ASSERT_FALSE(window.isEmpty()) << noWindowReport();
    // The start-up tip closed first: a tip closed over the window keeps its
    // place for the next one, which has no owner to centre it.
    const QString tips = x.waitForWindow(QString::fromUtf8(kTipWindow), kWindowMs);
    ASSERT_FALSE(tips.isEmpty());
    focus(tips);
    x.keys({u"Escape"_qs});
    ASSERT_TRUE(x.waitForWindowGone(tips, kWindowMs));
    focus(window);
    const QRect shown = x.windowGeometry(window);

    x.keys({u"F8"_qs});
    // Until the browser's tip comes the window stays mapped as it was: the
    // browser view does not make it a new native window.
    bool kept = true;
    QString tip;
    QDeadlineTimer deadline(kWindowMs);
    while (tip.isEmpty() && !deadline.hasExpired()) {
        // A listing cut short by a window going (the browser makes and drops
        // some) says nothing either way.
        bool listed = false;
        const QStringList shown = x.visibleWindows(&listed);
        kept = kept && (!listed || shown.contains(window));
        tip = x.waitForWindow(QString::fromUtf8(kSingleTip), 100);
    }
    EXPECT_TRUE(kept) << "the window was unmapped or re-made";
    EXPECT_EQ(x.waitForWindow(u"page\\.html"_qs, kWindowMs), window);
    ASSERT_FALSE(tip.isEmpty()) << "the browser's tip comes";
    const QRect tipPlace = x.windowGeometry(tip);
    const QPoint off = tipPlace.center() - shown.center();
    EXPECT_LE(off.manhattanLength(), 4) << "the tip stands over the window's centre, not at " << tipPlace.x() << ","
                                        << tipPlace.y();

    // The page shown: the view's size as the log gives it ("… at 1240x380").
    const QString shownAt = u"Web browser: page shown at "_qs;
    QDeadlineTimer loaded(kWindowMs);
    while (!qxtest::debugLogBelow(tempDir()).contains(shownAt) && !loaded.hasExpired())
        QThread::msleep(100);
    const QString log = qxtest::debugLogBelow(tempDir());
    const qsizetype at = log.indexOf(shownAt);
    ASSERT_GE(at, 0) << "the page was shown";
    const QString size = log.mid(at + shownAt.size()).section(u'\n', 0, 0).trimmed();
    EXPECT_GE(size.section(u'x', 1, 1).toInt(), 200) << "the panel's page has room: " << size.toStdString();
    EXPECT_EQ(quitEditor(), 0);
    // Qt WebEngine found what it asks for when it was loaded: it did not
    // complain on the terminal.
    const QString errors = editorErrors();
    for (const char16_t *complaint :
         {u"initialized from a plugin", u"must be set before QCoreApplication", u"qt.webenginecontext"})
        EXPECT_FALSE(errors.contains(QStringView(complaint))) << errors.toStdString();
}

} // namespace
