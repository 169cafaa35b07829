// File, folder and system built-ins: the destructive-functions gate, the
// bytes written, ShellExecute's argument lists and result codes, sleep and
// cookies.
#include "script_test_util.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// Each test gets a fixture of its own, so its temporary folder starts empty and is removed with
// its files when the fixture is destroyed.
class FileBuiltinsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // A script text naming a file of the temporary folder.
    std::string path(const char *name) const { return dir.filePath(QString::fromUtf8(name)).toStdString(); }
    // A file that cannot be opened yields a marker text rather than no bytes, so a comparison
    // tells a file that was never written from one written empty.
    QByteArray bytes(const char *name) const
    {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    Outcome run(const std::string &body, uint8_t destructive, ScriptHost *host = nullptr)
    {
        return runBody(body, host, destructive);
    }
};

TEST_F(FileBuiltinsTest, WriteFileBytes)
{
    const std::string out = path("out.txt");
    // Index 3 is not assigned, and the gap comes out as an empty line. The float is written with
    // six decimals and the accented letter as its two UTF-8 bytes.
    Outcome o = run("$arr[0] = 'a'; $arr[1] = 5; $arr[2] = 1.5; $arr[4] = '\u00e9';"
                    " return writeFile('" + out + "', $arr);", 1);
    EXPECT_EQ(o.value, "2:0");
    EXPECT_EQ(bytes("out.txt"), QByteArray("a\n5\n1.500000\n\n\xC3\xA9\n"));
    // With 2 as the third argument the items follow each other without line ends, and the old
    // content is replaced.
    o = run("$arr[0] = 'a'; $arr[1] = 5; $arr[2] = 1.5; return writeFile('" + out + "', $arr, 2);", 1);
    EXPECT_EQ(bytes("out.txt"), QByteArray("a51.500000"));
    // Mode 5 is 4 + 1. The 1 appends to what the call above left, and no byte order mark lands in
    // the middle of the text; fresh.txt below shows that the same mode does write the mark into a
    // new file.
    o = run("return writeFile('" + out + "', 'x', 5);", 1);
    EXPECT_EQ(o.value, "2:0");
    EXPECT_EQ(bytes("out.txt"), QByteArray("a51.500000x\n"));
    o = run("return writeFile('" + path("new.txt") + "', 'x', 4);", 1);
    EXPECT_EQ(bytes("new.txt"), QByteArray("\xEF\xBB\xBFx\n"));
    o = run("return writeFile('" + path("fresh.txt") + "', 'y', 5);", 1);
    EXPECT_EQ(bytes("fresh.txt"), QByteArray("\xEF\xBB\xBFy\n"));
    o = run("return writeFile('" + path("none.txt") + "', $missing);", 1);
    EXPECT_EQ(o.value, "2:2");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.txt"))));
    o = run("return writeFile('" + path("no/such/dir.txt") + "', 'x');", 1);
    EXPECT_EQ(o.value, "2:-1");
    // The value argument is a single operand, not an expression, so a script has to store a sum in
    // a variable before writing it.
    o = run("$a = 1; $x = writeFile('" + out + "', $a + 1);", 1);
    EXPECT_EQ(withoutExcerpt(o.error),
              "98012903 misplaced or missing right parenthesis where token '+' found for writeFile()");
}

TEST_F(FileBuiltinsTest, TheGateStopsEveryDestructiveFunction)
{
    const std::string file = path("gate.txt");
    QFile existing(QString::fromStdString(file));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("line 1\r\nline 2\r\n");
    existing.close();
    struct Case {
        const char *body;
        const char *off;
        const char *on;
    } cases[] = {
        {"return readFile('FILE');", "0:", "1:line 1\nline 2"},
        {"return writeFile('FILE2', 'x');", "2:3", "2:0"},
        {"$c.File = 'x'; return ShellExecute($c);", "2:3", "2:1"},
        {"return deleteFile('FILE');", "2:0", "2:1"},
    };
    // The order of cases and flags matters because they share one file: the read has to come
    // before the delete, and with 0 before 1 the file is removed only in the last round.
    for (const Case &c : cases) {
        for (uint8_t flag : {0, 1}) {
            std::string body = c.body;
            const size_t at = body.find("FILE");
            // The replacement runs up to the closing quote, so FILE2 is replaced whole and leaves
            // no stray 2. The search minds case, so the ShellExecute body, which has only "File",
            // stays as it is.
            if (at != std::string::npos)
                body.replace(at, body.find('\'', at) - at,
                             body.find("FILE2") != std::string::npos ? path("gate2.txt") : file);
            RecordingHost host;
            const Outcome o = run(body, flag, &host);
            EXPECT_EQ(o.error, "") << body;
            EXPECT_EQ(o.value, flag ? c.on : c.off) << body << " flag " << int(flag);
            if (!flag) {
                EXPECT_TRUE(host.launches.empty());
            }
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    EXPECT_EQ(valueOf("isDestructiveFunctionsEnabled()"), "2:0");
    EXPECT_EQ(run("return isDestructiveFunctionsEnabled();", 1).value, "2:1");
}

TEST_F(FileBuiltinsTest, ExistenceAndFileTimes)
{
    const std::string file = path("t.txt");
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // The second answer is multiplied by 10 so that one number shows both: 1 is a file only, 10 a
    // folder only and 11 both.
    EXPECT_EQ(valueOf("existsFile('" + file + "') + (existsFolder('" + file + "') * 10)"), "2:1");
    EXPECT_EQ(valueOf("existsFolder('" + dir.path().toStdString() + "') + (existsFile('" + path("none") + "') * 10)"),
              "2:1");
    EXPECT_EQ(valueOf("getFileInfo('" + file + "')"), "0:");
    // The script's year is in UTC, so the expected one is converted too; around New Year the local
    // year could differ.
    const int year = QFileInfo(QString::fromStdString(file)).lastModified().toUTC().date().year();
    EXPECT_EQ(runBody("$i = getFileInfo('" + file + "', 1); return $i.lastwrite_year;").value,
              "2:" + std::to_string(year));
    const Outcome o = runBody("$i = getFileInfo('" + file + "', 1); return json_encode($i);");
    EXPECT_NE(o.value.find("\"lastwrite_sec\":"), std::string::npos);
    EXPECT_EQ(valueOf("getFileInfo('" + path("none") + "', 1)"), "0:");
}

TEST_F(FileBuiltinsTest, ShellExecuteTakesAnArgumentList)
{
    RecordingHost host;
    // Double quotes keep two words in one argument, while $HOME and the semicolon arrive as plain
    // characters because no shell reads the line.
    Outcome o = run("$c.File = 'my tool'; $c.Parameters = '-a \"two words\" $HOME;rm'; $c.Directory = '/tmp';"
                    " return ShellExecute($c);",
                    1, &host);
    EXPECT_EQ(o.value, "2:1");
    ASSERT_EQ(host.launches.size(), 1u);
    EXPECT_EQ(host.launches[0].file, QStringLiteral("my tool"));
    EXPECT_EQ(host.launches[0].arguments, (QStringList{"-a", "two words", "$HOME;rm"}));
    EXPECT_EQ(host.launches[0].directory, QStringLiteral("/tmp"));

    // When the launch fails, the call returns 0 and the host's code is stored in the script's own
    // $c, hence "0:2". Without a File the result is -3 instead.
    host.shellResult = 2;
    o = run("$c.File = 'missing'; $r = ShellExecute($c); return $r + ':' + $c.returncode;", 1, &host);
    EXPECT_EQ(o.value, "1:0:2");
    o = run("$c.Parameters = 'x'; return ShellExecute($c);", 1, &host);
    EXPECT_EQ(o.value, "2:-3");

    // The default launcher reports a missing program as not found.
    o = run("$c.File = '" + path("no-such-program") + "'; $r = ShellExecute($c); return $c.returncode;", 1);
    EXPECT_EQ(o.value, "2:2");
}

TEST_F(FileBuiltinsTest, SleepPriorityRandomAndCookies)
{
    RecordingHost host;
    EXPECT_EQ(run("sleep(-5); sleep(20);", 0, &host).error, "");
    EXPECT_EQ(host.sleptMs, 20);
    EXPECT_EQ(run("clearCookies();", 0, &host).error, "");
    EXPECT_EQ(host.cookiesCleared, 1);
    EXPECT_EQ(valueOf("random(1)"), "2:0");
    EXPECT_EQ(valueOf("random(0)"), "2:0");
    // The result stays below 10, so its description is "2:" and one digit, three characters in
    // all.
    const std::string r = valueOf("random(10)");
    EXPECT_TRUE(r.size() == 3 && r[2] >= '0' && r[2] <= '9') << r;
    EXPECT_EQ(valueOf("playSound('" + path("none.wav") + "')"), "2:0");

    // A stop request ends a sleep of the default host early.
    class StoppingHost : public ScriptHost {
    public:
        bool isStopRequested() override { return true; }
    } stopping;
    QElapsedTimer timer;
    // The script asks for ten minutes. Ten seconds leave a slow machine room and still prove that
    // the stop request cut the sleep short.
    timer.start();
    runBody("sleep(600000);", &stopping);
    EXPECT_LT(timer.elapsed(), 10000);
}

} // namespace
