/*
 * Checks the bytes, return values, file modes and error texts that come from writing a FileStoreW
 * through writeFile, writeToFile, writeFileEx and writeToStream. Most tests run a table of rows:
 * storeOf builds a store with known lines, code page and mark flag, one of the write calls runs,
 * and the file is read back raw for comparison. The rest cover failures: a folder that is not
 * there, a null line, an unsupported code page and a read-only file. For whole-file writes these
 * also check that the old contents survive a failure and that no extra file stays in the folder.
 */
#include "files_test_util.h"
#include "qx_test.h"
#include "support/filestorew.h"

#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using filestest::errorText;
using filestest::wide;

namespace {

using F = FileStoreW;
using Lines = std::vector<std::string>;

class FileStoreWWriteTest : public qxtest::QxTest {};

// Sets the code page and mark after filling, so the row's values are the ones in force when the
// write starts. The mark is just a flag on the store here; whether its bytes reach the file
// depends on the encoding and options of the write.
FileStoreW storeOf(const Lines &lines, int32_t codePage, bool mark)
{
    FileStoreW store;
    filestest::fill(store, lines);
    store.setCodePage(codePage);
    store.setByteOrderMark(mark);
    return store;
}

struct WriteCase {
    const char *name;
    Lines lines;
    int32_t storeCodePage;
    bool storeMark;
    uint32_t options;
    // The whole expected file. Rows with zero bytes give QByteArray an explicit length, since its
    // plain constructor stops at the first NUL: 8 is a 2-byte mark plus three 2-byte units for
    // "a", CR and LF.
    QByteArray bytes;
};

// writeToStream chooses the encoding from the store and the options.
TEST_F(FileStoreWWriteTest, EncodingsAndMarksChosenByOptions)
{
    const QByteArray e8("\xC3\xA9");
    // A literal is split before "a" because a is a hex digit and would otherwise be read as part
    // of the escape \xBF. Rows that combine two encoding flags fix their precedence: UTF-16 LE
    // beats UTF-8, and ANSI beats UTF-8. Code page 0 stores write no mark even with the flag set,
    // unless an option turns the output into a Unicode form.
    const WriteCase cases[] = {
        {"utf-8 with mark", {"a", "é"}, 65001, true, 0, "\xEF\xBB\xBF" "a\r\n" + e8 + "\r\n"},
        {"utf-8 without mark", {"a", "é"}, 65001, false, 0, "a\r\n" + e8 + "\r\n"},
        {"no mark option", {"a"}, 65001, true, F::kWriteNoMark, "a\r\n"},
        {"ansi", {"a", "é€"}, 0, true, 0, "a\r\n\xE9\x80\r\n"},
        {"ansi as utf-8 without mark", {"é"}, 0, true, F::kWriteAnsiAsUtf8NoMark, e8 + "\r\n"},
        {"ansi as utf-8 keeps the mark", {"é"}, 0, true, F::kWriteAnsiAsUtf8, "\xEF\xBB\xBF" + e8 + "\r\n"},
        {"ansi as utf-16", {"a"}, 0, true, F::kWriteAnsiAsUtf16Le, QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8)},
        {"ansi rule only for ansi stores", {"é"}, 1252, false, F::kWriteAnsiAsUtf8, "\xE9\r\n"},
        {"utf-16 le first", {"a"}, 65001, true, F::kWriteUtf16Le | F::kWriteUtf8, QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8)},
        {"utf-16 be", {"a"}, 0, true, F::kWriteUtf16Be, QByteArray("\xFE\xFF\0a\0\r\0\n", 8)},
        {"forced ansi", {"é"}, 65001, true, F::kWriteAnsi | F::kWriteUtf8, "\xE9\r\n"},
        {"forced utf-8", {"é"}, 0, true, F::kWriteUtf8, "\xEF\xBB\xBF" + e8 + "\r\n"},
        {"other code page", {"Жж"}, 1251, true, 0, "\xC6\xE6\r\n"},
        {"unmappable characters", {"Ж"}, 0, false, 0, "?\r\n"},
        {"empty store with mark", {}, 65001, true, 0, "\xEF\xBB\xBF"},
        {"empty ansi store", {}, 0, true, 0, ""},
        {"empty line", {""}, 1200, false, 0, QByteArray("\r\0\n\0", 4)},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        [&] { // a failed ASSERT ends this row only
            FileStoreW store = storeOf(c.lines, c.storeCodePage, c.storeMark);
            const QString path = tempPath(QStringLiteral("out.txt"));
            // A null separator ends each line with CR LF, which is why the expected bytes of
            // non-empty rows close with \r\n.
            EXPECT_EQ(store.writeFile(wide(path).c_str(), nullptr, c.options), 0) << errorText(store);
            EXPECT_EQ(readFile(path), c.bytes);
            // Opening with "wb" empties the file that writeFile just made, so the second
            // comparison sees only what writeToStream produced.
            std::FILE *stream = std::fopen(path.toUtf8().constData(), "wb");
            ASSERT_NE(stream, nullptr);
            // Built anew from the same row, so nothing the first write may have changed in its
            // store can affect the stream result.
            FileStoreW again = storeOf(c.lines, c.storeCodePage, c.storeMark);
            EXPECT_EQ(again.writeToStream(stream, nullptr, c.options), 0);
            // Closing flushes the buffered bytes; reading the file earlier could find it short.
            std::fclose(stream);
            EXPECT_EQ(readFile(path), c.bytes);
        }();
    }
}

TEST_F(FileStoreWWriteTest, WriteFileExTakesCodePageMarkAndSeparator)
{
    struct Case {
        const char *name;
        int32_t codePage;
        // -1 takes the store's own flag, 0 turns the mark off and 1 turns it on.
        int mark;
        // Null and empty differ: null gives CR LF, while an empty string joins the lines with
        // nothing between them, so "x" and "y" become "xy".
        const char16_t *separator;
        uint32_t options;
        QByteArray bytes;
        // The store's flag once the call returns. It follows the mark argument, not the bytes
        // written: appending with mark 1 puts no mark in the file, yet the flag stays true.
        bool flagAfter;
    };
    const Case cases[] = {
        {"the store's code page and mark", -1, -1, nullptr, 0, "\xEF\xBB\xBFx\r\ny\r\n", true},
        {"mark off replaces the flag", -1, 0, u"\n", 0, "x\ny\n", false},
        {"utf-16 be", 1201, 1, u"|", 0, QByteArray("\xFE\xFF\0x\0|\0y\0|", 10), true},
        {"append never writes a mark", 65001, 1, u"\n", F::kWriteAppend, "x\ny\n", true},
        {"ansi never writes a mark", 0, 1, u"", 0, "xy", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        [&] { // a failed ASSERT ends this row only
            FileStoreW store = storeOf({"x", "y"}, 65001, true);
            const QString path = tempPath(QStringLiteral("ex.txt"));
            std::FILE *stream = std::fopen(path.toUtf8().constData(), "wb");
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(store.writeFileEx(stream, c.codePage, c.mark, c.separator, c.options), 0);
            std::fclose(stream);
            EXPECT_EQ(readFile(path), c.bytes);
            EXPECT_EQ(store.hasByteOrderMark(), c.flagAfter);
        }();
    }

    FileStoreW deleting = storeOf({"x"}, 65001, false);
    // The deleter closes the temporary stream when the test ends, and tmpfile's file goes away
    // with it.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> sink(std::tmpfile(), std::fclose);
    EXPECT_EQ(deleting.writeFileEx(sink.get(), -1, -1, nullptr, F::kWriteDeleteLines), 0);
    EXPECT_EQ(deleting.lines().inarray, 0u);
    // The store has no lines left by now, so the -1 comes from the code page alone, and in the
    // next call from the null stream.
    EXPECT_EQ(deleting.writeFileEx(sink.get(), 99999, -1, nullptr, 0), -1);
    EXPECT_EQ(deleting.writeFileEx(nullptr, -1, -1, nullptr, 0), -1);
}

TEST_F(FileStoreWWriteTest, AppendingAppendsWithoutAMark)
{
    // Unqualified writeFile is the test helper that creates a file and returns its path;
    // store.writeFile is the method under test.
    const QString path = writeFile(QStringLiteral("report.txt"), "head\r\n");
    FileStoreW store = storeOf({"one", "two"}, 65001, true);
    EXPECT_EQ(store.writeToFile(wide(path).c_str(), 65001, -1, nullptr, F::kWriteAppend), 0);
    // The same store is written again with another separator, so the two blocks can be told apart:
    // the first ends its lines in \r\n, the second in \n. The store's mark flag is on, yet no mark
    // bytes appear between the blocks.
    EXPECT_EQ(store.writeFile(wide(path).c_str(), u"\n", F::kWriteAppend), 0);
    EXPECT_EQ(readFile(path), QByteArray("head\r\none\r\ntwo\r\none\ntwo\n"));
}

TEST_F(FileStoreWWriteTest, OpenFailuresAndTheirTries)
{
    // The parent folders are not created, so each open fails with "No such file or directory",
    // however often it is tried.
    const QString missing = tempPath(QStringLiteral("no/folder/out.txt"));
    struct Case {
        const char *name;
        bool retried; // writeToFile (up to 5 tries) or writeFile (one)
        uint32_t options;
        std::string message;
        // Five tries have four pauses between them, so a retried write must take at least 4 *
        // kRetryPauseMs. Rows with a single try use that same figure as their upper limit.
        qint64 minMs;
        qint64 maxMs; // one try stays below the five tries' four pauses, even on a loaded machine
    };
    const std::string quoted = "\"" + missing.toStdString() + "\"";
    const Case cases[] = {
        {"whole file, five tries", true, 0,
         "2011072604: cannot open " + quoted + " for writing with mode \"wb\"; is there a write permission problem?",
         4 * F::kRetryPauseMs, 60000},
        {"append, one try", true, F::kWriteAppend,
         "2011072604: cannot open " + quoted + " for writing with mode \"ab\"; is there a write permission problem?",
         0, 4 * F::kRetryPauseMs},
        {"writeFile, one try", false, 0,
         "2016062100: can't open " + quoted + " for writing; error 2: No such file or directory", 0, 4 * F::kRetryPauseMs},
        {"writeFile append", false, F::kWriteAppend,
         "2016062100: can't open " + quoted + " for writing; error 2: No such file or directory", 0, 4 * F::kRetryPauseMs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileStoreW store = storeOf({"x"}, 65001, true);
        QElapsedTimer timer;
        timer.start();
        const int result = c.retried ? store.writeToFile(wide(missing).c_str(), -1, -1, nullptr, c.options)
                                     : store.writeFile(wide(missing).c_str(), nullptr, c.options);
        const qint64 elapsed = timer.elapsed();
        EXPECT_EQ(result, -1);
        EXPECT_GE(elapsed, c.minMs);
        EXPECT_LT(elapsed, c.maxMs);
        EXPECT_EQ(errorText(store), c.message);
    }
}

TEST_F(FileStoreWWriteTest, WholeFileWritesReplaceTheFileSafely)
{
    const QString path = writeFile(QStringLiteral("kept.txt"), "old contents\n");
    // 0640 differs from the 0644 a new file gets under the common umask 022, so the later mode
    // check can tell a kept mode from a default one.
    ASSERT_EQ(::chmod(path.toUtf8().constData(), 0640), 0);

    // A hole in the lines raises before the file is touched.
    FileStoreW broken = storeOf({"a", "b"}, 65001, false);
    // Frees the line before its slot is cleared: nulling alone would leak it, and deleting alone
    // would leave a dangling pointer instead of a hole.
    delete broken.lines().items[1];
    broken.lines().items[1] = nullptr;
    // A try block rather than EXPECT_THROW, because the message is checked too. It names
    // writeFileEx although the call was writeToFile.
    try {
        broken.writeToFile(wide(path).c_str(), -1, -1, nullptr, 0);
        ADD_FAILURE() << "no exception";
    } catch (const JyxException &e) {
        EXPECT_EQ(qxtest::u8(e.message()), "FileStoreW::writeFileEx(): line is NULL");
    }
    EXPECT_EQ(readFile(path), QByteArray("old contents\n"));
    // On a stream, the lines before the hole stay written.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> stream(std::tmpfile(), std::fclose);
    EXPECT_THROW(broken.writeToStream(stream.get(), u"\n", 0), JyxException);
    std::fflush(stream.get());
    // The two bytes are "a" and its "\n"; the hole is the second line, so writing stopped there.
    EXPECT_EQ(std::ftell(stream.get()), 2);

    // An unsupported code page writes nothing.
    FileStoreW store = storeOf({"new"}, 65001, false);
    EXPECT_EQ(store.writeToFile(wide(path).c_str(), 99999, -1, nullptr, 0), -1);
    EXPECT_EQ(readFile(path), QByteArray("old contents\n"));

    // The file keeps its mode; a link is written through; no temporary file
    // is left behind.
    EXPECT_EQ(store.writeToFile(wide(path).c_str(), -1, -1, nullptr, 0), 0);
    EXPECT_EQ(readFile(path), QByteArray("new\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(path.toUtf8().constData(), &st), 0);
    // The mask 07777 drops the file type bits that st_mode also holds, leaving the permission
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    const QString link = tempPath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(path, link));
    FileStoreW other = storeOf({"through the link"}, 65001, false);
    EXPECT_EQ(other.writeFile(wide(link).c_str(), u"\n", 0), 0);
    // Replacing the link itself would have left a regular file here and the old text in the
    // target.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(path), QByteArray("through the link\n"));
    // The two entries are kept.txt and link.txt. Hidden is needed so that a leftover with a
    // leading dot would be counted as well.
    EXPECT_EQ(QDir(tempDir()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A file the user may not write is refused, as an open for writing is.
    if (::geteuid() != 0) {
        // Root may write regardless of mode bits, so this part runs for other users only. Renaming
        // a new file over this one would need write permission on the folder alone, so the refusal
        // has to take the file's own mode into account.
        ASSERT_EQ(::chmod(path.toUtf8().constData(), 0440), 0);
        EXPECT_EQ(store.writeFile(wide(path).c_str(), nullptr, 0), -1);
        EXPECT_EQ(store.getErrorCode(), F::kErrorWriteOpen);
        EXPECT_EQ(readFile(path), QByteArray("through the link\n"));
    }
}

TEST_F(FileStoreWWriteTest, PrivateFilesGetMode0600)
{
    struct Case {
        const char *name;
        bool retried; // writeToFile or writeFile
        uint32_t options;
    };
    const Case cases[] = {
        {"writeToFile", true, F::kWritePrivate},
        {"writeToFile append", true, F::kWritePrivate | F::kWriteAppend},
        {"writeFile", false, F::kWritePrivate},
        {"writeFile append", false, F::kWritePrivate | F::kWriteAppend},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        [&] { // a failed ASSERT ends this row only
            const QString fresh = tempPath(QStringLiteral("fresh-") + QString::fromUtf8(c.name).replace(' ', '-'));
            const QString existing = writeFile(QStringLiteral("old-") + QString::fromUtf8(c.name).replace(' ', '-'), "x\n");
            // Starts readable by everyone, so a result of 0600 shows that the write tightened a
            // file that already existed, not just one it created.
            ASSERT_EQ(::chmod(existing.toUtf8().constData(), 0644), 0);
            for (const QString &path : {fresh, existing}) {
                FileStoreW store = storeOf({"secret"}, 65001, false);
                const int result = c.retried ? store.writeToFile(wide(path).c_str(), -1, -1, nullptr, c.options)
                                             : store.writeFile(wide(path).c_str(), nullptr, c.options);
                EXPECT_EQ(result, 0);
                struct stat st {};
                ASSERT_EQ(::stat(path.toUtf8().constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0600u) << path.toStdString();
            }
            // Checks the end only, since the append rows keep the earlier "x\n" in front while the
            // others replace it.
            EXPECT_TRUE(readFile(existing).endsWith("secret\r\n"));
        }();
    }
}

TEST(FileStoreWWriteKindTest, CodePageToFileEncoding)
{
    const std::pair<int32_t, int32_t> cases[] = {{1200, 4}, {1201, 2}, {65001, 1}, {0, 0}, {1252, 0}, {-1, 0}};
    for (const auto &[codePage, kind] : cases) {
        // -7 is none of the expected kinds, so a call that left the output unset would show up.
        int32_t out = -7;
        FileStoreW::codePageToFileEncoding(codePage, &out);
        EXPECT_EQ(out, kind) << codePage;
    }
}

TEST_F(FileStoreWWriteTest, WrittenFilesReadBackAsTheyWere)
{
    // Covers an empty line, outer blanks, several scripts and an emoji that takes two UTF-16
    // units. Only Unicode code pages are used, as one ANSI page could not hold all of these.
    const Lines lines{"plain", "", "é€Ж日本 😀", "  tab\tend  "};
    const int32_t codePages[] = {65001, 1200, 1201};
    for (int32_t codePage : codePages) {
        for (int mark : {0, 1}) {
            SCOPED_TRACE(std::to_string(codePage) + (mark ? " with mark" : " without mark"));
            FileStoreW store = storeOf(lines, codePage, mark);
            const QString path = tempPath(QStringLiteral("round.txt"));
            ASSERT_EQ(store.writeToFile(wide(path).c_str(), codePage, mark, nullptr, 0), 0);
            FileStoreW back;
            // Without a mark, say what the file is (UTF-16 LE would be found anyway).
            ASSERT_EQ(back.loadFile(wide(path).c_str(), "rb", mark ? -1 : codePage, 0), 1) << errorText(back);
            // Equal lists also show that the separator after the last line does not load as an
            // extra empty line.
            EXPECT_EQ(filestest::linesOf(back), lines);
            EXPECT_EQ(back.getCodePage(), codePage);
            EXPECT_EQ(back.hasByteOrderMark(), mark == 1);
        }
    }
}

// A file of many pieces is written whole, and a hole far into it still
// leaves the old file as it was.
TEST_F(FileStoreWWriteTest, LargeFilesAreWrittenInPiecesAndStillAtomically)
{
    Lines lines;
    QByteArray expected("\xEF\xBB\xBF");
    for (int i = 0; i < 30000; ++i) {
        lines.push_back("line " + std::to_string(i) + " \xC3\xA9t\xC3\xA9");
        expected += QByteArray::fromStdString(lines.back()) + "\n";
    }
    const QString path = tempPath(QStringLiteral("big.txt"));
    FileStoreW store = storeOf(lines, 65001, true);
    ASSERT_EQ(store.writeToFile(wide(path).c_str(), -1, -1, u"\n", 0), 0);
    // Makes sure the input stays larger than four pieces of 64 KiB. The 30000 lines come to 498893
    // bytes with the mark, against 262144.
    ASSERT_GT(expected.size(), 4 * 64 * 1024);
    EXPECT_EQ(readFile(path), expected);
    const QString again = tempPath(QStringLiteral("again.txt"));
    ASSERT_EQ(store.writeFile(wide(again).c_str(), u"\n", 0), 0);
    EXPECT_EQ(readFile(again), expected);

    delete store.lines().items[25000];
    store.lines().items[25000] = nullptr;
    EXPECT_THROW(store.writeToFile(wide(path).c_str(), -1, -1, u"\n", 0), JyxException);
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(QDir(tempDir()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
