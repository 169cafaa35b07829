// Unsaved work as a user meets it on a desktop: the built editor on a
// private X display with a window manager (openbox), driven by keys. The
// save question is called off by Escape, by the window manager's close and
// by Cancel, which keeps the document and stops the exit; a "-b1 list
// -Quit" handed over by a second instance asks before the editor's unsaved
// text could be lost, and its Cancel leaves the editor running.
#include "apptest.h"
#include "buildpaths.h"
#include "qx_test.h"
#include "xsession.h"

#include "platform/registry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

constexpr int kWindowMs = 60000;
constexpr const char16_t *kTopKey = u"\\Software\\Brembly\\PYX Quillox v4";
constexpr const char16_t *kInterfaceKey = u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\Interface";
constexpr const char16_t *kWizardKey = u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\BatchWizard";
constexpr uint32_t kFlags5NoWelcome = 0x7FFFFF00u & ~0x40000u;
// The shipped wizard options without opening the report at the end and
// without link checking.
constexpr uint32_t kWizardFlags = 0x2FFD801Fu & ~0x10000u & ~0x20u;
constexpr const char *kSaveQuestion = "^PYX Quillox: Save Changes\\?$";
constexpr const char *kModifiedPage = "page\\.html\\*\\* - ";
// Longer than a few ticks of the timer that retries a quit.
constexpr int kSettleMs = 7000;

class UnsavedWorkTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        if (!qxtest::XSession::toolsAvailable() || !qxtest::XSession::windowManagerAvailable())
            GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed (scripts/setup installs them)";
        ASSERT_TRUE(x.start());
        ASSERT_TRUE(x.startWindowManager());
        qxtest::keepUpdateChecksLocal();
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kTopKey), true));
        ASSERT_TRUE(reg.writeDword(u"FirstTimeAfterInstallEditorV170"_qs, 0));
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kInterfaceKey), true));
        ASSERT_TRUE(reg.writeDword(u"Flags5"_qs, kFlags5NoWelcome));
        ASSERT_TRUE(reg.writeDword(u"TipFlags"_qs, 0));
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kWizardKey), true));
        ASSERT_TRUE(reg.writeDword(u"Flags40"_qs, kWizardFlags));
        ASSERT_TRUE(reg.writeDword(u"Tool"_qs, 1));
        ASSERT_TRUE(reg.closeKey());
        page = writeFile(u"page.html"_qs, kPage);
    }
    void TearDown() override
    {
        if (editor.state() != QProcess::NotRunning) {
            editor.kill();
            editor.waitForFinished(10000);
        }
        QxTest::TearDown();
    }

    void startEditor(const QStringList &arguments)
    {
        editor.setProcessEnvironment(x.environment(QProcessEnvironment::systemEnvironment()));
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(QString::fromUtf8(QX_QUILLOX), arguments);
        ASSERT_TRUE(editor.waitForStarted(kWindowMs));
    }

    // Gives the window the focus and waits until it has it.
    void focus(const QString &window)
    {
        x.xdotool({u"windowactivate"_qs, window});
        QDeadlineTimer focused(kWindowMs);
        while (x.xdotool({u"getwindowfocus"_qs}) != window && !focused.hasExpired()) {
            QThread::msleep(50);
            x.xdotool({u"windowfocus"_qs, window});
        }
    }

    // Opens the page and types into it: the editor's window, its caption
    // showing the unsaved change.
    QString editedPage()
    {
        startEditor({u"-debuglog"_qs, page});
        const QString window = x.waitForWindow(u"page\\.html - "_qs, kWindowMs);
        if (window.isEmpty())
            return {};
        focus(window);
        x.type(u"k"_qs);
        return x.waitForWindow(QString::fromUtf8(kModifiedPage), kWindowMs);
    }

    // The save question, which has the keys once it is shown.
    QString saveQuestion()
    {
        const QString box = x.waitForWindow(QString::fromUtf8(kSaveQuestion), kWindowMs);
        if (!box.isEmpty())
            focus(box);
        return box;
    }

    // Runs a further instance of the editor to its end; its exit code.
    int runSecond(const QStringList &arguments)
    {
        QProcess second;
        second.setProcessEnvironment(x.environment(QProcessEnvironment::systemEnvironment()));
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QString::fromUtf8(QX_QUILLOX), arguments);
        return qxtest::finishProcess(second, kWindowMs);
    }

    // Whether the editor is still running after a while, with no save
    // question shown again.
    bool keepsRunningWithoutAsking()
    {
        editor.waitForFinished(kSettleMs);
        return editor.state() == QProcess::Running && !x.windowShown(QString::fromUtf8(kSaveQuestion));
    }

    // A target list of one folder with one page, its report below out/.
    QString batchList()
    {
        const QString site = tempPath(u"site"_qs);
        QDir().mkpath(site);
        writeFile(u"site/one.html"_qs, kPage);
        QDir().mkpath(tempPath(u"out"_qs));
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<pyxbatchwizardtargetlist version=\"8\">\n"
                               " <options htmlreportfilename=\"" +
                               tempPath(u"out/report.html"_qs).toUtf8() +
                               "\" />\n"
                               " <target flags=\"1069547546\" target=\"" +
                               site.toUtf8() + "\" />\n</pyxbatchwizardtargetlist>\n";
        return writeFile(u"site.lst"_qs, xml);
    }

    static constexpr const char *kPage = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head>\n"
                                         "<body><p>Fine.</p></body></html>\n";

    qxtest::XSession x;
    QProcess editor;
    QString page;
};

TEST_F(UnsavedWorkTest, TheSaveQuestionIsCalledOffByEscapeTheCloseButtonAndCancel)
{
    const QString window = editedPage();
    ASSERT_FALSE(window.isEmpty()) << "the typed key shows in the caption";

    const struct {
        const char *name;
        QStringList openKeys; // on the editor's window
        QStringList answer;   // on the question
    } rows[] = {
        {"Close, then Escape", {u"ctrl+w"_qs}, {u"Escape"_qs}},
        {"Close, then the window manager's close", {u"ctrl+w"_qs}, {u"alt+F4"_qs}},
        {"the main window's close, then Escape", {u"alt+F4"_qs}, {u"Escape"_qs}},
        {"Exit, then Cancel", {u"alt+f"_qs, u"x"_qs}, {u"Tab"_qs, u"Tab"_qs, u"space"_qs}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        focus(window);
        x.keys(row.openKeys);
        const QString box = saveQuestion();
        ASSERT_FALSE(box.isEmpty()) << "the save question comes";
        x.keys(row.answer);
        EXPECT_TRUE(x.waitForWindowGone(box, kWindowMs)) << "the answer closes the question";
        EXPECT_TRUE(keepsRunningWithoutAsking());
        EXPECT_EQ(x.waitForWindow(QString::fromUtf8(kModifiedPage), 1000), window) << "the document stays, unsaved";
    }
    EXPECT_EQ(readFile(page), QByteArray(kPage));

    // Don't Save closes it; then nothing is left to ask about.
    focus(window);
    x.keys({u"ctrl+w"_qs});
    ASSERT_FALSE(saveQuestion().isEmpty());
    x.keys({u"alt+n"_qs});
    EXPECT_FALSE(x.waitForWindow(u"^\\[Untitled\\]"_qs, kWindowMs).isEmpty());
    EXPECT_EQ(runSecond({u"-Quit"_qs}), 7);
    EXPECT_EQ(qxtest::finishProcess(editor, kWindowMs), 0);
    EXPECT_EQ(readFile(page), QByteArray(kPage));
}

TEST_F(UnsavedWorkTest, AQuitHandedOverAsksBeforeUnsavedTextIsLost)
{
    const QString window = editedPage();
    ASSERT_FALSE(window.isEmpty()) << "the typed key shows in the caption";

    // A script's batch run, handed to this editor: the run goes on, then the
    // quit asks; Cancel keeps the editor and its text.
    EXPECT_EQ(runSecond({u"-b1"_qs, batchList(), u"-Quit"_qs}), 7);
    ASSERT_FALSE(saveQuestion().isEmpty()) << "the quit asks about the unsaved text";
    EXPECT_TRUE(QFileInfo::exists(tempPath(u"out/report.html"_qs))) << "the run ended before the question";
    EXPECT_EQ(editor.state(), QProcess::Running);
    x.keys({u"Escape"_qs});
    EXPECT_TRUE(keepsRunningWithoutAsking()) << "Cancel calls the quit off";
    EXPECT_EQ(x.waitForWindow(QString::fromUtf8(kModifiedPage), 1000), window);
    const QString log = qxtest::debugLogBelow(tempDir());
    EXPECT_FALSE(log.contains(u"unsaved changes will be lost"_qs));
    EXPECT_LE(log.count(u"waiting for Batch Wizard"_qs), 1) << "a wait is said once";

    // Asked again, Don't Save lets it go.
    EXPECT_EQ(runSecond({u"-Quit"_qs}), 7);
    ASSERT_FALSE(saveQuestion().isEmpty());
    x.keys({u"alt+n"_qs});
    EXPECT_EQ(qxtest::finishProcess(editor, kWindowMs), 0);
    EXPECT_EQ(readFile(page), QByteArray(kPage));
}

} // namespace
