// End to end: the built editor, started in a child process on the offscreen
// platform with a page on its command line, opens the page, validates it
// (the "validate documents when opened" option) with the real engine and
// fills its results window, whose counts reach the status bar and, with
// -debuglog, the debug log. A second instance then hands it "-Quit".
#include "apptest.h"
#include "buildpaths.h"
#include "platform/registry.h"
#include "qx_test.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>

namespace {

constexpr const char16_t *kInterfaceKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Interface";
// The interface words as shipped, with "validate documents when opened" on,
// and no tips or welcome dialog in the way of an unattended run.
constexpr uint32_t kFlags2ValidateWhenOpened = 0x3AB70000u | 0x2u;
constexpr uint32_t kFlags5NoWelcome = 0x7FFFFF00u & ~0x40000u;

// Obsolete and unknown markup on known lines.
constexpr const char *kPage = "<!DOCTYPE html>\n"
                              "<html lang=\"en\">\n"
                              "<head><title>t</title></head>\n"
                              "<body>\n"
                              "<p>one\n"
                              "<blink>two</blink>\n"
                              "<img src=\"a.png\">\n"
                              "<p align=\"center\">three</p>\n"
                              "</body>\n"
                              "</html>\n";

class ValidateEndToEndTest : public qxtest::QxTest {
protected:
    void start(QProcess &p, const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QString::fromUtf8(QX_QUILLOX), arguments);
    }
    static int finish(QProcess &p) { return qxtest::finishProcess(p, 60000); }
    QString debugLog() const
    {
        QDirIterator it(tempDir(), {u"PYXDebugLog.txt"_qs}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? QString::fromUtf8(readFile(it.next())) : QString();
    }
};

TEST_F(ValidateEndToEndTest, PageOnTheCommandLineIsValidatedIntoTheResultsWindow)
{
    qxtest::keepUpdateChecksLocal();
    {
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kInterfaceKey), true));
        reg.writeDword(u"Flags2V45"_qs, kFlags2ValidateWhenOpened);
        reg.writeDword(u"Flags5"_qs, kFlags5NoWelcome);
        reg.writeDword(u"TipFlags"_qs, 0);
        ASSERT_TRUE(reg.closeKey());
    }
    const QString page = writeFile(u"page.html"_qs, kPage);
    QProcess editor;
    start(editor, {u"-debuglog"_qs, page});
    ASSERT_TRUE(editor.waitForStarted());

    // The counts the results window writes after the validation.
    const QRegularExpression counts(
        uR"(setStatusBarText\(\): (\d+) errors?, (\d+) warnings?, (\d+) messages?, (\d+) comments?\.)"_qs);
    QRegularExpressionMatch match;
    QDeadlineTimer deadline(90000);
    while (!deadline.hasExpired() && editor.state() == QProcess::Running) {
        match = counts.match(debugLog());
        if (match.hasMatch())
            break;
        editor.waitForFinished(200);
    }
    ASSERT_TRUE(match.hasMatch()) << debugLog().toStdString();
    EXPECT_FALSE(debugLog().contains(u"Validation failed."_qs));
    // The engine's findings on this page: three errors and nothing else.
    EXPECT_EQ(match.captured(0), u"setStatusBarText(): 3 errors, 0 warnings, 0 messages, 0 comments."_qs)
        << match.captured(0).toStdString();

    QProcess second;
    start(second, {u"-Quit"_qs});
    EXPECT_EQ(finish(second), 7) << "the running editor takes the quit";
    EXPECT_EQ(finish(editor), 0);
}

} // namespace
