/*
 * Exercises a text store that takes files or buffers, works out their encoding, decodes them and
 * holds the result as lines. The load tests pass fixtures or files written on the spot through
 * loadFile() or loadFileEx() and check the code page, byte order mark and lines, or the composed
 * error on failure. Others call the static detection functions without a store, or build lines in
 * memory to test joining, editing, copying and sorting. Many tests are tables, and where a row
 * needs a fatal check its body is a lambda, so that the remaining rows still run.
 */
#include "files_test_util.h"
#include "qx_test.h"
#include "support/filestorew.h"
#include "support/jyxresults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using filestest::errorText;
using filestest::fileFixture;
using filestest::filePath;
using filestest::linesOf;
using filestest::wide;
using qxtest::u16;

namespace {

using Lines = std::vector<std::string>;

// Supplies the file helpers used below, such as tempPath(), writeFile() and readFile(), which the
// plain TEST cases do without.
class FileStoreWTest : public qxtest::QxTest {};

constexpr uint32_t kDeclared = FileStoreW::kLoadDeclaredCharset;
constexpr uint32_t kNoUtf16 = FileStoreW::kLoadNoUtf16Test;
constexpr uint32_t kNoCheck = FileStoreW::kLoadNoEncodingCheck;

// One load and its outcome. A codePage of -1 names no encoding and leaves the choice to the
// loader. When expectCodePage is negative only expectError is compared, otherwise only the mark,
// code page and lines are.
struct LoadCase {
    const char *file;
    int32_t codePage;
    uint32_t options;
    int32_t expectCodePage; // -1: the load fails
    bool expectMark;
    Lines expectLines;
    std::string expectError; // composed error text of a failed load
};

// The rows set the order of precedence. A byte order mark beats the code page asked for:
// utf8_mark.txt with 1252 still loads as 65001. Without a mark, text that looks like little-endian
// UTF-16 also beats 1252, unless kLoadNoUtf16Test is set. A declaration inside the text counts
// only with kLoadDeclaredCharset. With none of these, -1 ends in code page 0, and unmarked UTF-8
// is not recognised: the two bytes of "é" come back as "Ã©".
TEST_F(FileStoreWTest, LoadsFixturesByMarkDeclarationAndTest)
{
    // With the UTF-16 test off and page 1252, each byte becomes a character. "plain text" gives 20
    // characters, the zero byte after the line feed opens the next line, which has 1 + 12 = 13,
    // and the last zero byte forms a line of its own. With -1 the same zero bytes make the load
    // fail. kLoadNoEncodingCheck lets bad UTF-8 through with U+FFFD for the bad byte, and
    // kLoadCrCrLfAsCr makes CR CR LF a single line end instead of two.
    const LoadCase cases[] = {
        {"utf8_mark.txt", -1, 0, 65001, true, {"héllo", "wörld"}, ""},
        {"utf8_mark.txt", 1252, 0, 65001, true, {"héllo", "wörld"}, ""},
        {"utf16le_mark.txt", -1, 0, 1200, true, {"héllo", "wörld"}, ""},
        {"utf16be_mark.txt", -1, 0, 1201, true, {"héllo", "wörld"}, ""},
        {"utf16be_mark.txt", 65001, 0, 1201, true, {"héllo", "wörld"}, ""},
        {"utf16le_nomark.txt", -1, 0, 1200, false, {"plain text", "second"}, ""},
        {"utf16le_nomark.txt", 1252, 0, 1200, false, {"plain text", "second"}, ""},
        {"utf16le_nomark.txt", 1252, kNoUtf16, 1252, false,
         {std::string("p\0l\0a\0i\0n\0 \0t\0e\0x\0t\0", 20), std::string("\0s\0e\0c\0o\0n\0d\0", 13), std::string("\0", 1)},
         ""},
        {"utf16le_nomark.txt", -1, kNoUtf16, -1, false, {},
         "2017030305: The document contains one or more NULL bytes."},
        {"binary.bin", 65001, 0, -1, false, {},
         "2017022700: UTF-8 encoding problem found. Found bad byte(s) at position 11. "
         "Expecting bytes in the following ranges: 00..7F C2..F4."},
        {"utf16be_nomark.txt", 1201, 0, 1201, false, {"plain text", "second"}, ""},
        {"utf16be_nomark.txt", -1, 0, -1, false, {},
         "2017030305: The document contains one or more NULL bytes."},
        {"ansi.txt", -1, 0, 0, false, {"café", "naïve €"}, ""},
        {"ansi.txt", 1252, 0, 1252, false, {"café", "naïve €"}, ""},
        {"ansi.txt", -1, FileStoreW::kLoadAnsiAsUtf8, -1, false, {},
         "2017022700: UTF-8 encoding problem found. Found bad byte(s) at position 3. "
         "After a first byte between E1 and EC, expecting the 2nd byte between 80 and BF."},
        {"utf8_nomark.txt", 65001, 0, 65001, false, {"café", "naïve €"}, ""},
        {"utf8_nomark.txt", -1, FileStoreW::kLoadAnsiAsUtf8, 65001, false, {"café", "naïve €"}, ""},
        {"utf8_nomark.txt", -1, 0, 0, false, {"cafÃ©", "naÃ¯ve â‚¬"}, ""},
        {"xml_decl_utf8.xml", -1, kDeclared, 65001, false,
         {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<a>é</a>"}, ""},
        {"xml_decl_utf8.xml", -1, 0, 0, false, {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<a>Ã©</a>"}, ""},
        {"xml_decl_single_quotes.xml", -1, kDeclared, 0, false,
         {"<?xml version='1.0' encoding='UTF-8'?>", "<a>Ã©</a>"}, ""},
        {"xml_decl_latin1.xml", -1, kDeclared, 28591, false,
         {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<a>é</a>"}, ""},
        {"xml_decl_open.xml", -1, kDeclared, 0, false,
         {"<?xml version=\"1.0\" encoding=\"UTF-8\"", "?>", "<a>Ã©</a>"}, ""},
        {"meta_charset.html", -1, kDeclared, 65001, false,
         {"<!DOCTYPE html>", "<html><head><meta charset=\"utf-8\"><title>é</title></head></html>"}, ""},
        {"meta_http_equiv.html", -1, kDeclared, 1251, false,
         {"<html>", "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>",
          "<body>Ж</body></html>"},
         ""},
        {"css_charset.css", -1, kDeclared, 65001, false, {"@charset \"UTF-8\";", "body { content: \"é\"; }"}, ""},
        {"binary.bin", -1, FileStoreW::kLoadRefuseBinary, -1, false, {}, "2016103100: stream is binary"},
        {"binary.bin", 65001, FileStoreW::kLoadRefuseBinary | kNoCheck, -1, false, {},
         "2016103100: stream is binary"},
        {"binary.bin", -1, 0, -1, false, {}, "2017030305: The document contains one or more NULL bytes."},
        {"empty.txt", -1, kDeclared | FileStoreW::kLoadRefuseBinary, 0, false, {}, ""},
        {"bad_utf8.txt", -1, 0, -1, false, {},
         "2017022700: UTF-8 encoding problem found. Found bad byte(s) at position 4. "
         "After a first byte between C2 and DF, expecting a 2nd byte between 80 and BF"},
        {"bad_utf8.txt", -1, kNoCheck, 65001, true, {"ok", "A\xEF\xBF\xBD("}, ""},
        {"nul_ansi.txt", 1252, 0, 1252, false, {std::string("abc\0def", 7)}, ""},
        {"line_ends.txt", -1, 0, 0, false, {"a", "b", "c", "d", "", "e", "", "f"}, ""},
        {"line_ends.txt", -1, FileStoreW::kLoadCrCrLfAsCr, 0, false, {"a", "b", "c", "d", "", "e", "f"}, ""},
        {"crcrlf.txt", -1, FileStoreW::kLoadCrCrLfAsCr, 0, false, {"a", "b"}, ""},
        {"crcrlf.txt", -1, 0, 0, false, {"a", "", "b", ""}, ""},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " cp " + std::to_string(c.codePage) + " options "
                     + std::to_string(c.options));
        [&] { // a failed ASSERT ends this row only
            FileStoreW store;
            const int result = store.loadFile(fileFixture(c.file).c_str(), "rb", c.codePage, c.options);
            // A refused load must leave no lines behind, and the return leaves only the lambda,
            // not the test.
            if (c.expectCodePage < 0) {
                EXPECT_EQ(result, kJyxFailure);
                EXPECT_EQ(errorText(store), c.expectError);
                EXPECT_EQ(store.lines().inarray, 0u);
                return;
            }
            ASSERT_EQ(result, 1) << errorText(store);
            // Success is a null error pointer, not an error store with nothing in it.
            EXPECT_EQ(store.getErrors(), nullptr);
            EXPECT_EQ(store.getCodePage(), c.expectCodePage);
            EXPECT_EQ(store.hasByteOrderMark(), c.expectMark);
            EXPECT_EQ(linesOf(store), c.expectLines);
            EXPECT_EQ(store.lineCount(), int(c.expectLines.size()));
            EXPECT_EQ(store.getCursorLine(), 1);
            EXPECT_EQ(store.getCursorColumn(), -1);
            EXPECT_EQ(QString::fromUtf16(store.getFileName().getString()).toStdString(),
                      filePath(c.file).toStdString());
        }();
    }
}

TEST_F(FileStoreWTest, RecordsTheFirstLineEndAndTheLoadedLength)
{
    struct Case {
        const char *file;
        int32_t firstLineEnd;
        int32_t length;
    };
    // The length counts decoded characters with their line ends, not bytes, and leaves out the
    // mark. For utf8_mark.txt that is 5 + 2 + 5 + 2 = 14, although "é" and "ö" take two bytes
    // each; for ansi.txt it is 4 + 1 + 7 + 1 = 13.
    const Case cases[] = {
        {"line_ends.txt", FileStoreW::kLineEndCr, 15},
        {"utf8_mark.txt", FileStoreW::kLineEndCrLf, 14},
        {"ansi.txt", FileStoreW::kLineEndLf, 13},
        {"empty.txt", FileStoreW::kLineEndNone, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        [&] { // a failed ASSERT ends this row only
            FileStoreW store;
            ASSERT_EQ(store.loadFile(fileFixture(c.file).c_str(), "rb", -1, 0), 1);
            EXPECT_EQ(store.getFirstLineEnd(), c.firstLineEnd);
            EXPECT_EQ(store.getLoadedLength(), c.length);
            EXPECT_EQ(int32_t(store.getText().getStringLength()), c.length);
        }();
    }
}

TEST_F(FileStoreWTest, OpenFailuresNameTheTriesAndTheSystemError)
{
    const QString missing = tempPath(QStringLiteral("missing.txt"));
    struct Case {
        QString path;
        uint32_t options;
        std::string message;
        qint64 minMs;
    };
    // Five tries have four pauses between them, hence the minimum of 4 * kRetryPauseMs. The
    // directory row matters because on Linux fopen() can open a directory for reading and only the
    // read fails, yet it must be reported like a failed open. The error numbers and texts are
    // those of Linux.
    const Case cases[] = {
        {missing, 0,
         "2006040600: can't open \"" + missing.toStdString() + "\" in 1 try(ies); error 2: No such file or directory",
         0},
        {missing, FileStoreW::kLoadRetryOpen,
         "2006040600: can't open \"" + missing.toStdString() + "\" in 5 try(ies); error 2: No such file or directory",
         4 * FileStoreW::kRetryPauseMs},
        {tempDir(), 0,
         "2006040600: can't open \"" + tempDir().toStdString() + "\" in 1 try(ies); error 21: Is a directory", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        FileStoreW store;
        store.addStringAsLines(std::u16string_view(u"kept"), 0);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(store.loadFile(wide(c.path).c_str(), "rb", -1, c.options), kJyxFailure);
        // Only a lower bound is checked, so a slow machine cannot fail the row.
        EXPECT_GE(timer.elapsed(), c.minMs);
        EXPECT_EQ(errorText(store), c.message);
        // The lines held before stay when the file cannot be opened.
        EXPECT_EQ(linesOf(store), Lines{"kept"});
    }
}

TEST_F(FileStoreWTest, QuotedNamesNullNamesAndModes)
{
    FileStoreW store;
    // The quotes around the path are stripped before opening, and getFileName() reports the bare
    // path.
    const std::u16string quoted = u"\"" + fileFixture("quoted name.txt") + u"\"";
    ASSERT_EQ(store.loadFile(quoted.c_str(), "rb", -1, 0), 1);
    EXPECT_EQ(linesOf(store), Lines{"in quotes"});
    EXPECT_EQ(QString::fromUtf16(store.getFileName().getString()), filePath("quoted name.txt"));

    EXPECT_EQ(store.loadFile(nullptr, "rb", -1, 0), kJyxFailure);

    // Loading never opens a file for writing.
    const QString path = writeFile(QStringLiteral("keep.txt"), "keep me\n");
    // Opening with "wb" would cut the file to zero length at once, so its content is read back
    // afterwards as well as the result being checked.
    EXPECT_EQ(store.loadFile(wide(path).c_str(), "wb", -1, 0), kJyxFailure);
    EXPECT_EQ(readFile(path), QByteArray("keep me\n"));
}

TEST_F(FileStoreWTest, FailedLoadEmptiesTheStoreButKeepsItsErrors)
{
    FileStoreW store;
    ASSERT_EQ(store.loadFile(fileFixture("ansi.txt").c_str(), "rb", -1, 0), 1);
    // Unlike a file that cannot be opened, one that opens and is then refused costs the store its
    // earlier lines.
    EXPECT_EQ(store.loadFile(fileFixture("binary.bin").c_str(), "rb", -1, FileStoreW::kLoadRefuseBinary), kJyxFailure);
    EXPECT_EQ(store.lines().inarray, 0u);
    EXPECT_EQ(store.getErrorCode(), FileStoreW::kErrorBinary);
    // The next load starts afresh.
    ASSERT_EQ(store.loadFile(fileFixture("ansi.txt").c_str(), "rb", -1, 0), 1);
    EXPECT_EQ(store.getErrors(), nullptr);
}

TEST_F(FileStoreWTest, LoadFileExReadsAnOpenFile)
{
    FileStoreW store;
    EXPECT_EQ(store.loadFileEx(nullptr, true, -1, 0), kJyxFailure);
    EXPECT_EQ(errorText(store), "9805261: loadFileEx() passed a NULL FILE *");

    std::FILE *file = std::fopen(filePath("utf8_mark.txt").toUtf8().constData(), "rb");
    ASSERT_NE(file, nullptr);
    // Passing false leaves the closing to the caller, which the fseek() below relies on.
    EXPECT_EQ(store.loadFileEx(file, false, -1, 0), 1);
    EXPECT_EQ(linesOf(store), (Lines{"héllo", "wörld"}));
    // Left open: still usable by the caller.
    EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    std::fclose(file);

    // A stream that cannot seek is reported, not read.
    int fds[2];
    // A pipe cannot seek. Its write end is closed before the load, so that a read would meet the
    // end of the stream instead of waiting for data.
    ASSERT_EQ(::pipe(fds), 0);
    std::FILE *pipeFile = ::fdopen(fds[0], "rb");
    ::close(fds[1]);
    EXPECT_EQ(store.loadFileEx(pipeFile, true, -1, 0), kJyxFailure);
    EXPECT_EQ(errorText(store), "2006040601: fseek() failed in loadWholeFile()");
}

TEST_F(FileStoreWTest, PrefixReadsStopAt2048BytesWithoutCuttingUtf8)
{
    // 2047 ASCII bytes, then 'é' whose second byte lies beyond the prefix.
    QByteArray bytes(2047, 'a');
    bytes += "\xC3\xA9 tail\n";
    const QString path = writeFile(QStringLiteral("cut.txt"), bytes);
    FileStoreW store;
    ASSERT_EQ(store.loadFile(wide(path).c_str(), "rb", 65001, FileStoreW::kLoadPrefixOnly), 1) << errorText(store);
    // The 2048th byte is C3, the first half of "é". It is dropped as a cut character, not reported
    // as an error, which leaves 2047.
    EXPECT_EQ(store.getLoadedLength(), 2047);
    // The whole file still fails nowhere, and a cut inside a longer prefix
    // of bad bytes is still an error.
    ASSERT_EQ(store.loadFile(wide(path).c_str(), "rb", 65001, 0), 1);
    // The 7 are "é", a space, "tail" and the line feed; "é" takes two bytes but counts once.
    EXPECT_EQ(store.getLoadedLength(), 2047 + 7);
    // Here C3 is byte 2047 and "(" is byte 2048, so the bad pair lies wholly inside the prefix and
    // cannot be excused as a cut.
    QByteArray bad(2046, 'a');
    bad += "\xC3(\xC3\xA9";
    const QString badPath = writeFile(QStringLiteral("bad.txt"), bad);
    EXPECT_EQ(store.loadFile(wide(badPath).c_str(), "rb", 65001, FileStoreW::kLoadPrefixOnly), kJyxFailure);
    EXPECT_EQ(store.getErrorCode(), FileStoreW::kErrorUtf8Check);
}

// A loaded store keeps its lines as spans of the text until they are needed
// as strings: every way in must see the same lines, whether the cursor read
// them first or not.
TEST_F(FileStoreWTest, LoadedLinesReadTheSameThroughEveryMember)
{
    // The bytes mix CR LF, CR and LF, with an empty line between two CR LF pairs, so one file
    // covers the three kinds of line end.
    const QString path = writeFile(QStringLiteral("mixed.txt"), QByteArray("a<b\r\n\r\nccc\rdd<e\n"));
    const Lines expected = {"a<b", "", "ccc", "dd<e"};
    using Use = std::function<void(FileStoreW &)>;
    // Each entry uses the store in its own way before the lines are compared, because the first
    // use may decide when the spans become strings.
    const struct {
        const char *name;
        Use use;
    } uses[] = {
        {"lines", [](FileStoreW &) {}},
        {"copy", [](FileStoreW &s) { s = FileStoreW(s); }},
        {"cursor then current line",
         [](FileStoreW &s) {
             StrStoreExW text;
             s.setCursor(4, 1);
             ASSERT_TRUE(s.readUntilCharOnLine(text, u'<', FileStoreW::kScan));
             EXPECT_EQ(qxtest::u8(text.getString()), "dd");
             // The stop character is not consumed: it is the current character, and currentText()
             // begins with it, while getCurrentLine() still gives the whole line.
             EXPECT_EQ(s.currentChar(), u'<');
             EXPECT_EQ(qxtest::u8(s.getCurrentLine()), "dd<e");
             EXPECT_EQ(qxtest::u8(s.currentText()), "<e");
         }},
        {"counts and text",
         [](FileStoreW &s) {
             EXPECT_EQ(s.lineCount(), 4);
             StrStoreW all;
             // The lines are joined with plain line feeds whatever ends the file had, and nothing
             // follows the last one.
             EXPECT_EQ(qxtest::u8(s.getAllText(all, FileStoreW::kAllTextReturn)), "a<b\n\nccc\ndd<e");
             EXPECT_TRUE(s.containsNonBlankLine());
         }},
    };
    for (const auto &u : uses) {
        SCOPED_TRACE(u.name);
        [&] { // a failed ASSERT ends this row only
            FileStoreW store;
            ASSERT_EQ(store.loadFile(wide(path).c_str(), "rb", 65001, 0), 1) << errorText(store);
            EXPECT_EQ(store.getFirstLineEnd(), FileStoreW::kLineEndCrLf);
            u.use(store);
            EXPECT_EQ(linesOf(store), expected);
        }();
    }
    // Appending continues after the loaded lines; a new decoding replaces them.
    FileStoreW store;
    ASSERT_EQ(store.loadFile(wide(path).c_str(), "rb", 65001, 0), 1);
    store.addStringAsLines(u"f", 0);
    EXPECT_EQ(linesOf(store), (Lines{"a<b", "", "ccc", "dd<e", "f"}));
    ASSERT_EQ(store.loadFile(wide(path).c_str(), "rb", 65001, 0), 1);
    // The literal has five bytes: three of text, the written zero and the terminator, which
    // together make the two closing zero bytes.
    const char bytes[] = "x\ny\0";
    ASSERT_EQ(store.setStringFromCodePage(bytes, sizeof bytes, 65001, 0), 1);
    // Decoding new text leaves the old lines in place until splitTextIntoLines() runs. As those
    // lines may still be spans of the old text, they have to be kept as strings before that text
    // is replaced.
    EXPECT_EQ(linesOf(store), expected);
    store.splitTextIntoLines();
    EXPECT_EQ(linesOf(store), (Lines{"x", "y"}));
}

TEST_F(FileStoreWTest, SetStringFromCodePageDecodesBuffers)
{
    struct Case {
        QByteArray bytes; // without the two closing zero bytes
        int32_t codePage;
        uint32_t options;
        int result;
        int32_t expectCodePage;
        std::string text;
    };
    // A mark wins over the page passed in, so the UTF-8 mark turns 1200 into 65001. An XML
    // declaration naming utf-16 gives 65001 instead, since it could be read as single bytes and
    // the text therefore cannot be UTF-16.
    const Case cases[] = {
        {QByteArray("x"), -1, 0, 1, 0, "x"},
        {QByteArray(""), -1, 0, 1, 0, ""},
        {QByteArray("\xEF\xBB\xBFok"), 1200, 0, 1, 65001, "ok"},
        {QByteArray("\xFF\xFE" "a\0", 4), -1, 0, 1, 1200, "a"},
        {QByteArray("\xFE\xFF\0a", 4), -1, 0, 1, 1201, "a"},
        {QByteArray("<?xml version=\"1.0\" encoding=\"utf-16\"?>"), -1, kDeclared, 1, 65001,
         "<?xml version=\"1.0\" encoding=\"utf-16\"?>"},
        {QByteArray("abc"), 99999, 0, kJyxFailure, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        QByteArray buffer = c.bytes;
        // The size passed to setStringFromCodePage() includes two closing zero bytes, enough to
        // end 16-bit text as well as 8-bit text.
        buffer.append('\0').append('\0');
        FileStoreW store;
        EXPECT_EQ(store.setStringFromCodePage(buffer.constData(), buffer.size(), c.codePage, c.options), c.result);
        // After a failure neither the code page nor the text is compared, so those columns mean
        // nothing in such a row.
        if (c.result != 1)
            continue;
        EXPECT_EQ(store.getCodePage(), c.expectCodePage);
        EXPECT_EQ(store.getText().toQString().toStdString(), c.text);
    }
    FileStoreW store;
    // A single byte is too short to hold both closing zero bytes, so the call fails whatever the
    // encoding.
    EXPECT_EQ(store.setStringFromCodePage("\0", 1, -1, 0), kJyxFailure);
    EXPECT_EQ(store.setStringFromCodePage("abc", 5, 99999, 0), kJyxFailure);
    EXPECT_EQ(errorText(store), "2012072400: setStringFromCodePage() failed in loadWholeFile(), document encoding "
                                "error or unsupported codepage 99999?");
}

TEST(FileStoreWUtf16Test, TheUtf16TestRule)
{
    struct Case {
        QByteArray bytes;
        bool result;
        bool signature;
    };
    // Without a mark the bytes are judged as little-endian pairs. 61 00 01 01 has one zero high
    // byte in two units and no zero low byte, so it passes. 61 00 00 01 has one of each and fails.
    // "abc", NUL, "def" and a line feed make four units with only one zero high byte, which is
    // below half.
    const Case cases[] = {
        {QByteArray("\xFF\xFE", 2), true, true},
        {QByteArray("a\0b\0", 4), true, false},
        {QByteArray("\0a\0b", 4), false, false},          // big-endian
        {QByteArray("abcd", 4), false, false},            // 8-bit text
        {QByteArray("abc\0def\n", 8), false, false},      // a stray NUL
        {QByteArray("a\0\x01\x01", 4), true, false},      // half the units with a zero high byte
        {QByteArray("a\0\x00\x01", 4), false, false},     // as many zero low bytes
        {QByteArray("a\0b", 3), false, false},            // odd size
        {QByteArray("a", 1), false, false},
        {QByteArray("\xE9\x4E\x0B\x4E", 4), false, false}, // CJK without zero bytes is not recognised
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        // Starting from the opposite of the expected value makes the row fail if the function does
        // not write its output.
        bool signature = !c.signature;
        EXPECT_EQ(FileStoreW::looksLikeUtf16(c.bytes.constData(), size_t(c.bytes.size()), &signature), c.result);
        EXPECT_EQ(signature, c.signature);
    }
}

TEST(FileStoreWDetectTest, DeclaredCharsets)
{
    // The same text can give different answers by sniffingMode. Mode 0 finds a meta tag only when
    // the text opens like a page, with <html>, a doctype or a <?php block, so "<p><meta
    // charset=utf-8>" gives -1. Mode 1 accepts that fragment but ignores @charset, and finds
    // nothing when the meta tag itself comes first.
    struct Case {
        const char *text;
        int32_t sniffingMode;
        int32_t codePage;
    };
    // Matching is strict in places. The XML encoding needs double quotes and its closing ?> on the
    // same line, and "<?XML" fails although "ENCODING" is accepted. A meta charset may be unquoted
    // or in single quotes, but not with spaces around the equals sign. Once a meta tag has been
    // seen, a "charset=" in later text counts too, as the <p> row shows.
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", 0, 65001},
        {"  \r\n<?xml version=\"1.0\" ENCODING=\"windows-1251\"?>", 0, 1251},
        {"<?xml version=\"1.0\" encoding='UTF-8'?>", 0, -1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"\n?>", 0, -1},
        {"<?xml version=\"1.0\" encoding=\"nonsense\"?>", 0, -1},
        {"<?XML version=\"1.0\" encoding=\"UTF-8\"?>", 0, -1},
        {"<?xml version=\"1.0\"?>", 1, -1},
        {"@charset \"iso-8859-1\";", 0, 28591},
        {"@charset \"iso-8859-1\";", 1, -1},
        {"@CHARSET \"iso-8859-1\";", 0, -1},
        {"@charset \n\"iso-8859-1\";", 0, -1},
        {"<html><meta charset=utf-8>", 0, 65001},
        {"<!doctype html><META CHARSET = 'shift_jis'>", 0, -1},
        {"<!doctype html><META CHARSET='shift_jis'>", 0, 932},
        {"<?php echo 1; ?><meta http-equiv=x content=\"text/html; charset=windows-1251\">", 0, 1251},
        {"<p><meta charset=utf-8>", 0, -1},
        {"<p><meta charset=utf-8>", 1, 65001},
        {"<meta charset=utf-8>", 1, -1},
        {"<html><meta name=x><p>charset=utf-8", 0, 65001},
        {"", 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FileStoreW::declaredCharset(c.text, std::strlen(c.text), c.sniffingMode), c.codePage);
        // Both functions get the same bytes and must agree, since none of the rows starts with a
        // mark.
        EXPECT_EQ(FileStoreW::detectCharsetInBuffer(c.text, int64_t(std::strlen(c.text)), c.sniffingMode),
                  c.codePage);
    }
    // The bytes given are read whole, however far down the declaration is.
    std::string late = "<html>" + std::string(1100, ' ') + "<meta charset=utf-8>";
    EXPECT_EQ(FileStoreW::declaredCharset(late.data(), late.size(), 0), 65001);
    EXPECT_EQ(FileStoreW::detectCharsetInBuffer(late.data(), int64_t(late.size()), 0), 65001);
}

TEST_F(FileStoreWTest, ADeclarationFarDownDecidesTheLoadButNotTheFilePrescan)
{
    // "<meta charset>" after 1500 bytes of head, then Cyrillic in windows-1251.
    const QByteArray page = "<!DOCTYPE html>\n<html><head><!--" + QByteArray(1500, '-') +
                            "-->\n<meta charset=\"windows-1251\">\n</head><body>\xCF\xF0\xE8</body></html>\n";
    const QString path = tempPath(QStringLiteral("late_meta.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(page);
    file.close();

    FileStoreW store;
    ASSERT_EQ(store.loadFile(wide(path).c_str(), "rb", -1, kDeclared), 1);
    EXPECT_EQ(store.getCodePage(), 1251);
    // Guards the access to items[3] on the next line, which would otherwise read past the array.
    ASSERT_GE(store.lines().inarray, 4u);
    // In windows-1251 the bytes CF F0 E8 are U+041F, U+0440 and U+0438, so this shows that the
    // declared page was used for decoding and not merely reported.
    EXPECT_EQ(store.lines().items[3]->toQString(), u"</head><body>\u041F\u0440\u0438</body></html>"_qs);

    int32_t kind = -5;
    EXPECT_EQ(FileStoreW::detectFileCharset(wide(path).c_str(), 0, &kind, 0), -1)
        << "the file prescan reads the first 1024 bytes only";
}

TEST_F(FileStoreWTest, DetectFileCharsetReportsMarksAndDeclarations)
{
    struct Case {
        const char *file;
        uint32_t options;
        int32_t codePage;
        int32_t markKind;
    };
    // With options 1 this detection finds big-endian UTF-16 without a mark, a file that loadFile()
    // with -1 refuses for its NUL bytes. A missing file is no special failure: it gives -1 and
    // kMarkAbsent, like a file that declares nothing.
    const Case cases[] = {
        {"utf8_mark.txt", 0, 65001, FileStoreW::kMarkUtf8},
        {"utf16le_mark.txt", 0, 1200, FileStoreW::kMarkUtf16Le},
        {"utf16be_mark.txt", 0, 1201, FileStoreW::kMarkUtf16Be},
        {"utf16le_nomark.txt", 1, 1200, FileStoreW::kMarkAbsent},
        {"utf16be_nomark.txt", 1, 1201, FileStoreW::kMarkAbsent},
        {"xml_decl_utf8.xml", 0, 65001, FileStoreW::kMarkAbsent},
        {"ansi.txt", 0, -1, FileStoreW::kMarkAbsent},
        {"missing.txt", 0, -1, FileStoreW::kMarkAbsent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        int32_t kind = -5;
        EXPECT_EQ(FileStoreW::detectFileCharset(fileFixture(c.file).c_str(), 0, &kind, c.options), c.codePage);
        EXPECT_EQ(kind, c.markKind);
        // The file's first bytes in a buffer give the same answers.
        QFile file(QString::fromStdU16String(fileFixture(c.file)));
        // A file that does not open yields an empty array, so the missing.txt row also tests an
        // empty buffer.
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(FileStoreW::kSniffBytes) : QByteArray();
        // Reset so that the answer of the file call cannot pass for that of the buffer call.
        kind = -5;
        EXPECT_EQ(FileStoreW::detectCharsetInBuffer(head.constData(), head.size(), 0, &kind, c.options), c.codePage);
        EXPECT_EQ(kind, c.markKind);
    }
    uint64_t size = 0;
    EXPECT_TRUE(FileStoreW::getFileSize(fileFixture("html_late.html").c_str(), &size));
    EXPECT_EQ(size, 3027u);
    EXPECT_FALSE(FileStoreW::getFileSize(fileFixture("missing.txt").c_str(), &size));
}

TEST_F(FileStoreWTest, GetFileSizeReportsSizesPastFourGigabytes)
{
    // A sparse file: no disk space is used.
    const QString path = tempPath(QStringLiteral("big.bin"));
    // Cut to 32 bits this size would be 5, so a truncated result cannot match.
    constexpr uint64_t kSize = (uint64_t(1) << 32) + 5;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(kSize)));
    file.close();
    uint64_t size = 0;
    EXPECT_TRUE(FileStoreW::getFileSize(wide(path).c_str(), &size));
    EXPECT_EQ(size, kSize);
}

// ---- lines ----

struct AddCall {
    const char16_t *text;
    uint32_t options;
};

TEST(FileStoreWLinesTest, AddStringAsLines)
{
    using F = FileStoreW;
    // The calls of a row run in order on one store. lineCount() leaves out a last line that is
    // still open: "ab" left open, then "c\nd" left open, gives the lines "abc" and "d" but a count
    // of 1.
    struct Case {
        const char *name;
        std::vector<AddCall> calls;
        Lines lines;
        bool open;
        int count;
    };
    // CR LF and LF CR are one line end each, while CR CR LF is two. A final line end closes its
    // line without starting another, yet empty text still adds an empty line. With
    // kLinesOpenUnlessLf, "a\r" stays open, so a line feed opening the next call completes the
    // pair. kLinesUnescapeBasic turns "&amp;lt;" all the way into "<", because the "&lt;" it
    // produces is replaced as well; with kLinesDecodeReferences added it stops at "&lt;".
    const Case cases[] = {
        {"cr lf", {{u"a\r\nb", 0}}, {"a", "b"}, false, 2},
        {"trailing line end", {{u"a\r\n", 0}}, {"a"}, false, 1},
        {"lf cr", {{u"a\n\rb", 0}}, {"a", "b"}, false, 2},
        {"cr cr lf", {{u"a\r\r\nb", 0}}, {"a", "", "b"}, false, 3},
        {"lf lf", {{u"a\n\nb", 0}}, {"a", "", "b"}, false, 3},
        {"empty", {{u"", 0}}, {""}, false, 1},
        {"single line end", {{u"\n", 0}}, {""}, false, 1},
        {"continue", {{u"ab", F::kLinesLeaveOpen}, {u"cd\n", 0}}, {"abcd"}, false, 1},
        {"continue with space", {{u"ab", F::kLinesLeaveOpen}, {u"cd\n", F::kLinesSpaceOnContinue}}, {"ab cd"}, false, 1},
        {"no second space", {{u"ab ", F::kLinesLeaveOpen}, {u"cd", F::kLinesSpaceOnContinue}}, {"ab cd"}, false, 1},
        {"continue empty", {{u"ab", F::kLinesLeaveOpen}, {u"", 0}}, {"ab"}, false, 1},
        {"continue line end", {{u"ab", F::kLinesLeaveOpen}, {u"\n", 0}}, {"ab"}, false, 1},
        {"still open", {{u"ab", F::kLinesLeaveOpen}, {u"c\nd", F::kLinesLeaveOpen}}, {"abc", "d"}, true, 1},
        {"forget open", {{u"ab", F::kLinesLeaveOpen}, {u"cd", F::kLinesForgetOpen}}, {"ab", "cd"}, false, 2},
        {"open unless lf", {{u"ab", F::kLinesOpenUnlessLf}, {u"c\n", F::kLinesOpenUnlessLf}}, {"abc"}, false, 1},
        {"cr lf across calls", {{u"a\r", F::kLinesOpenUnlessLf}, {u"\nb", 0}}, {"a", "b"}, false, 2},
        {"open empty", {{u"", F::kLinesOpenUnlessLf}}, {""}, true, 0},
        {"unescape basic", {{u"&amp;lt; &lt;b&gt; &quot;", F::kLinesUnescapeBasic}}, {"< <b> &quot;"}, false, 1},
        {"decode all", {{u"&eacute;&#65;&amp;lt;", F::kLinesDecodeReferences | F::kLinesUnescapeBasic}},
         {"éA&lt;"}, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileStoreW store;
        for (const AddCall &call : c.calls)
            store.addStringAsLines(std::make_unique<StrStoreW>(call.text), call.options);
        EXPECT_EQ(linesOf(store), c.lines);
        EXPECT_EQ(store.isLastLineOpen(), c.open);
        EXPECT_EQ(store.lineCount(), c.count);
    }
    FileStoreW store;
    // A null text is taken as an empty one and adds one empty line.
    store.addStringAsLines(std::unique_ptr<StrStoreW>(), 0);
    EXPECT_EQ(linesOf(store), Lines{""});
}

TEST(FileStoreWLinesTest, JoiningAndEditingLines)
{
    FileStoreW store;
    filestest::fill(store, {"one", "", "two", "one", "", "ONE", "two"});
    StrStoreW all(u"keep ");
    // Without kAllTextReturn the result is null even though the text was stored, so null does not
    // mean failure here. Without kAllTextAppend the earlier "keep " is overwritten.
    EXPECT_EQ(store.getAllText(all, 0), nullptr);
    EXPECT_EQ(all.toQString().toStdString(), "one\n\ntwo\none\n\nONE\ntwo");
    all.setString(u"keep ");
    EXPECT_EQ(qxtest::u8(store.getAllText(all, FileStoreW::kAllTextCrLf | FileStoreW::kAllTextReturn
                                                   | FileStoreW::kAllTextAppend)),
              "keep one\r\n\r\ntwo\r\none\r\n\r\nONE\r\ntwo");

    // The later "one" and "two" go and the first of each stays in place. Empty lines are kept
    // although they repeat, and "ONE" differs by case.
    EXPECT_EQ(store.removeDuplicateLines(), 2);
    EXPECT_EQ(linesOf(store), (Lines{"one", "", "two", "", "ONE"}));
    // The count is 2, from "one" and "two"; the capital O of "ONE" does not match.
    EXPECT_EQ(store.replaceAll(u"o", u"0"), 2);
    EXPECT_EQ(linesOf(store), (Lines{"0ne", "", "tw0", "", "ONE"}));
    EXPECT_TRUE(store.containsNonBlankLine());

    FileStoreW blank;
    filestest::fill(blank, {" \t", "", "\f"});
    EXPECT_FALSE(blank.containsNonBlankLine());
    // A no-break space counts as content, unlike the space, tab and form feed above.
    blank.addStringAsLines(std::u16string_view(u"\u00A0"), 0);
    EXPECT_TRUE(blank.containsNonBlankLine());
}

TEST(FileStoreWLinesTest, GetLineMovesTheCursor)
{
    FileStoreW store;
    filestest::fill(store, {"first", "second"});
    // The sevens differ from what is expected later, so the check shows that all three fields were
    // written.
    SpecificLocationW location{7, 7, 7};
    EXPECT_EQ(store.getLine(2, &location), nullptr);
    EXPECT_EQ(store.getLine(-1, nullptr), nullptr);
    EXPECT_EQ(qxtest::u8(store.getLine(1, &location)), "second");
    EXPECT_EQ(location, (SpecificLocationW{-1, 2, -1}));
    EXPECT_EQ(store.getCursorLine(), 2);
    EXPECT_EQ(store.getCursorColumn(), -1);
    EXPECT_EQ(store.getLastFetchedLine(), 2);
    EXPECT_EQ(qxtest::u8(store.getCurrentLine()), "second");
}

TEST(FileStoreWLinesTest, ClearCopyAndAppend)
{
    FileStoreW store;
    filestest::fill(store, {"a", "b"});
    store.addError(7, u"kept");
    store.setCodePage(65001);
    // A new store reports a mark, so false is the value that shows both that the copy took place
    // and that clear() resets it.
    store.setByteOrderMark(false);

    FileStoreW copy;
    copy = store;
    EXPECT_EQ(linesOf(copy), (Lines{"a", "b"}));
    EXPECT_EQ(errorText(copy), "7: kept");
    EXPECT_EQ(copy.getCodePage(), 65001);
    // The list grows while it is also the source. The number of lines has to be fixed before
    // appending, or the loop would chase its own additions.
    copy.appendLinesFrom(copy);
    EXPECT_EQ(linesOf(copy), (Lines{"a", "b", "a", "b"}));

    store.clear(FileStoreW::kClearKeepErrors);
    EXPECT_EQ(store.lines().inarray, 0u);
    EXPECT_EQ(errorText(store), "7: kept");
    EXPECT_EQ(store.getCodePage(), 0);
    EXPECT_TRUE(store.hasByteOrderMark());
    EXPECT_EQ(store.getCursorLine(), 1);
    store.clear();
    EXPECT_EQ(store.getErrors(), nullptr);

    FileStoreW fresh;
    // A store never used has cursor line -1, whereas a cleared one has 1. The loaded length of -1
    // likewise sets it apart from an empty file, which gives 0.
    EXPECT_EQ(fresh.getCursorLine(), -1);
    EXPECT_EQ(fresh.getLoadedLength(), -1);
    EXPECT_TRUE(fresh.hasByteOrderMark());
}

TEST(FileStoreWLinesTest, StringArrayHelpers)
{
    FileStoreW store;
    filestest::fill(store, {"beta", "Alpha", " gamma ", "alpha"});
    // This is a reference to the store's own array, so the sorts and trimming below change the
    // store itself.
    PointerArrayManagerT<StrStoreW> &lines = store.lines();
    sortStringArrayAscendingCase(lines);
    // Items compare by character value: the leading space (20 hex) comes before "A" (41) and "A"
    // before "a" (61).
    EXPECT_EQ(linesOf(store), (Lines{" gamma ", "Alpha", "alpha", "beta"}));
    sortStringArrayDescendingCase(lines);
    EXPECT_EQ(linesOf(store), (Lines{"beta", "alpha", "Alpha", " gamma "}));
    // Trimming has to come first: with its leading space "gamma" would sort to the front, not to
    // index 3.
    trimStringArrayItems(lines);
    sortStringArrayAscendingNoCase(lines);
    // Only one position is checked, because "Alpha" and "alpha" are equal without case and their
    // order is left open.
    EXPECT_EQ(linesOf(store)[3], "gamma");
    sortStringArrayDescendingNoCase(lines);
    EXPECT_EQ(linesOf(store)[0], "gamma");
    EXPECT_TRUE(stringArrayContains(lines, u"Alpha"));
    EXPECT_FALSE(stringArrayContains(lines, u"ALPHA"));
    // The stored item was trimmed but the text searched for is not, so the extra space prevents a
    // match.
    EXPECT_FALSE(stringArrayContains(lines, u"gamma "));
}

} // namespace
