// Documents on disk and in tabs: loading in every detected encoding and
// saving back unchanged, failed saves, temporary copies, changes on disk,
// tab captions and selection, and the type and scheme of a document.
#include "documentsfixture.h"
#include "buildpaths.h"

#include "core/globalconfigclass.h"
#include "documents/documentfiles.h"
#include "documents/editor/editdocument.h"
#include "documents/schemes/parserclass.h"
#include "documents/tabinfoclass.h"
#include "support/jyxregistryexw.h"

#include <QDir>
#include <QFile>
#include <QTabBar>

#include <optional>

#include <QPointer>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include "documents/web/fileinfoextraclass.h"
#include "support/jyxexception.h"

#include <csignal>
#include <functional>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace qxtest;

namespace {

// One file for the round trip: its bytes, the code page the loader must settle on (0 for ANSI
// text) and the first line as the editor must then show it.
struct EncodingRow {
    const char *name;
    QByteArray bytes;
    int32_t codePage;
    const char16_t *firstLine;
};

// Splits the units by hand, so the result depends neither on the machine's byte order nor on the
// converter being tested. U+00E9 becomes E9 00 in little endian and 00 E9 in big endian. The text
// ends at the first zero unit.
QByteArray utf16(const char16_t *text, bool bigEndian, bool mark)
{
    QByteArray out = mark ? (bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2)) : QByteArray();
    for (const char16_t *p = text; *p; ++p) {
        const char hi = char(*p >> 8), lo = char(*p & 0xFF);
        out.append(bigEndian ? hi : lo);
        out.append(bigEndian ? lo : hi);
    }
    return out;
}

// The clock the disk check sees while fakeTicks is installed. A test adds to it to let time pass
// without sleeping.
uint64_t g_ticks = 1000;
uint64_t fakeTicks()
{
    return g_ticks;
}


// Drops the calling thread's power to read and write any file, so a
// permission test means the same under root; restored on scope exit.
class WithoutFileAccessOverride {
public:
    // If the powers can't be read or lowered, m_dropped stays false and the destructor changes
    // nothing.
    WithoutFileAccessOverride()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        // Works on a copy, because m_saved is what the destructor puts back. Only the effective
        // set is lowered: the permitted set keeps both powers, and that is what allows raising
        // them again. This version of the call takes two 32-bit halves, and both powers are in the
        // first.
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutFileAccessOverride()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    // A copy would restore the powers when it ends, while the first object still counts on them
    // being gone.
    WithoutFileAccessOverride(const WithoutFileAccessOverride &) = delete;
    WithoutFileAccessOverride &operator=(const WithoutFileAccessOverride &) = delete;

private:
    // The pid 0 means the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

// Tells whether a save wrote into the same file or put a new one under its name. stat follows a
// symbolic link, so a link gives the number of its target; a failed call gives 0.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Writes of this process past `bytes` of a file fail (with EFBIG, not the
// signal that would end it) until the scope ends.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // The earlier handler is kept so that the destructor can put it back.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit goes down. The hard limit stays as it was, so a process without
        // privileges can raise the soft one again.
        const rlimit lowered{bytes, m_saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit is lifted before the signal handler returns, so no write can meet the low limit
    // while the signal would end the process.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = SIG_DFL;
};

} // namespace

// Loading and saving with no edit between must give back the same bytes, with mark, line breaks
// and byte order. The CR LF breaks show that the setting for new documents does not reach a loaded
// file.
TEST_F(DocumentsTest, LoadsEveryEncodingAndSavesItBackUnchanged)
{
    // CR LF files, under the setting of new documents (LF).
    const EncodingRow rows[] = {
        {"utf-8 with mark", QByteArray("\xEF\xBB\xBF") + "caf\xC3\xA9\r\n<p>\xE4\xB8\xAD</p>\r\n", 65001, u"caf\u00e9"},
        {"utf-8 declared", "<!DOCTYPE html>\r\n<meta charset=\"utf-8\">x\xC3\xA9\r\n", 65001, u"<!DOCTYPE html>"},
        {"utf-16 le", utf16(u"\u00e9t\u00e9\r\n\U0001F600\r\n", false, true), 1200, u"\u00e9t\u00e9"},
        {"utf-16 be", utf16(u"\u4e2d\u6587\r\nz\r\n", true, true), 1201, u"\u4e2d\u6587"},
        {"windows-1252", "caf\xE9 \x80\r\nend", 0, u"caf\u00e9 \u20ac"},
    };
    for (const EncodingRow &row : rows) {
        SCOPED_TRACE(row.name);
        [&] { // a failed ASSERT ends this row only
            fileinfoclass *doc = loadedDocument(QString::fromLatin1(row.name).replace(u' ', u'_') + ".txt", row.bytes);
            EXPECT_EQ(doc->editorCodePage, row.codePage) << row.name;
            // This is where a wrong code page shows: byte 80 in the windows-1252 row must read as
            // the euro sign. The line's text comes without its break.
            EXPECT_EQ(doc->document->lineText(0), QString::fromUtf16(row.firstLine)) << row.name;
            EXPECT_FALSE(doc->isModified()) << row.name;
            ASSERT_EQ(doc->save(), 0) << row.name << " " << doc->loadErrors.toQString().toStdString();
            EXPECT_EQ(readFile(doc->path.toQString()), row.bytes) << row.name;
        }();
    }
}

// A refused load has to leave three things behind: the problem flag with a reason, the text the
// editor held before, and the untouched file.
TEST_F(DocumentsTest, BytesThatAreNotCharactersOfTheirEncodingAreRefusedNotChanged)
{
    // The editor holds UTF-8: such bytes would come back from a save changed
    // (or as U+FFFD, which the code page itself then cannot write).
    struct Row {
        const char *name;
        QByteArray bytes;
        int32_t codePage; // -1: detected from the mark
        // A part of the message. Positions count bytes from 0 and include the mark: in FF FE 61 00
        // 62 the last byte has no partner, so position 4 is reported. Lines count from 1.
        const char16_t *finding;
    };
    // The lengths are given because the bytes hold NULs. A literal is split before a letter such
    // as a, which would otherwise be read as another digit of the hex escape.
    const Row rows[] = {
        {"utf-16 le, odd last byte", QByteArray("\xFF\xFE" "a\0b", 5), -1, u"UTF-16 encoding problem found. Found bad byte(s) at position 4."},
        {"utf-16 be, odd last byte", QByteArray("\xFE\xFF\0a\n", 5), -1, u"at position 4. The text ends inside a character."},
        {"utf-16 le, lone high surrogate", QByteArray("\xFF\xFE" "a\0\x00\xD8" "b\0", 8), -1, u"at position 4. An unpaired surrogate."},
        {"utf-16 be, lone low surrogate", QByteArray("\xFE\xFF\xDC\x00\0a", 6), -1, u"at position 2. An unpaired surrogate."},
        {"utf-16 le, surrogate at the end", QByteArray("\xFF\xFE" "a\0\x3D\xD8", 6), -1, u"An unpaired surrogate."},
        {"utf-16 chosen, odd length", QByteArray("abc", 3), 1200, u"The text ends inside a character."},
        {"utf-32 chosen, 8-bit text", QByteArray("abcdefgh", 8), 12001, u"UTF-32 encoding problem found. Found bad byte(s) at position 0."},
        {"us-ascii chosen, 8-bit text", "a\xE9" "b\n", 20127, u"us-ascii encoding problem found. Line 1 holds bytes that are not characters of this encoding."},
        {"shift_jis declared, lead byte alone", "<html><meta charset=\"shift_jis\">\n\x93\xFA\x81\n", -1, u"shift-jis encoding problem found. Line 2 holds"},
        {"windows-1255 chosen, unassigned byte", "\xE0\xCA", 1255, u"windows-1255 encoding problem found. Line 1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = writeFile(QString::fromLatin1(row.name).replace(u' ', u'_') + ".txt", row.bytes);
        fileinfoclass *doc = newDocument();
        // Gives the editor a text of its own, so that a load which clears it or fills it halfway
        // is noticed.
        doc->document->setText(u"kept"_qs);
        doc->editorCodePage = row.codePage;
        doc->path.setQString(path);
        doc->hasDiskFile = true;
        // Called directly, since the load is meant to fail here.
        EXPECT_EQ(doc->loadFile(doc->path), -1);
        EXPECT_TRUE(doc->flags & fileinfoclass::kEncodingProblem);
        EXPECT_TRUE(doc->loadErrors.toQString().contains(QString::fromUtf16(row.finding)))
            << doc->loadErrors.toQString().toStdString();
        EXPECT_EQ(doc->document->text(), u"kept"_qs);
        EXPECT_EQ(readFile(path), row.bytes);
    }
    // Whole surrogate pairs and characters of the code page still load.
    fileinfoclass *japanese = loadedDocument(u"japanese.html"_qs, "<html><meta charset=\"shift_jis\">\x93\xFA\x96\x7B");
    EXPECT_EQ(japanese->document->text(), u"<html><meta charset=\"shift_jis\">\u65E5\u672C"_qs);
    fileinfoclass *pair = loadedDocument(u"pair.txt"_qs, QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6));
    // The units are D83D and DE00: 10000 + (3D shifted left by 10 bits) + 200, in hex, is 1F600.
    EXPECT_EQ(pair->document->text(), u"\U0001F600"_qs);
    EXPECT_EQ(pair->save(), 0);
    EXPECT_EQ(readFile(pair->path.toQString()), QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6));
}

TEST_F(DocumentsTest, AUtf16OrUtf32DeclarationReadAs8BitTextIsNotFollowed)
{
    // A declaration found by reading the bytes as 8-bit text shows they are
    // not UTF-16 or UTF-32; following it gave a page of stray characters,
    // and a save of it dropped a last odd byte or wrote U+FFFD everywhere.
    prg->cfg->saveFileFormat = 2;
    // The first two rows differ by one letter, which makes them 33 and 34 bytes long, so both an
    // odd and an even length are covered.
    const QByteArray rows[] = {
        "<html><meta charset=\"utf-16\">abc\n",
        "<html><meta charset=\"utf-16\">abcd\n",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a>x</a>\n",
        "<html><meta charset=\"utf-32\">caf\xE9\n",
        "<html><meta charset=\"UTF-16LE\">x\n",
    };
    int n = 0;
    for (const QByteArray &bytes : rows) {
        SCOPED_TRACE(bytes.constData());
        fileinfoclass *doc = loadedDocument(u"declared%1.html"_qs.arg(++n), bytes);
        // Read as the 8-bit text they are: ASCII as UTF-8, the rest as ANSI.
        EXPECT_EQ(doc->editorCodePage, bytes.contains('\xE9') ? 0 : 65001);
        // Latin-1 serves as the expected reading for both code pages: the one byte above ASCII,
        // E9, is the same letter in Latin-1 and Windows-1252.
        EXPECT_EQ(doc->document->text(), QString::fromLatin1(bytes));
        EXPECT_EQ(doc->save(), 0);
        EXPECT_EQ(readFile(doc->path.toQString()), bytes);
    }
    // With its mark the same declaration is the truth.
    fileinfoclass *marked = loadedDocument(u"marked.html"_qs, QByteArray("\xFF\xFE<\0p\0>\0", 8));
    // The eight bytes are the two of the mark and three units of two bytes, and the mark alone
    // decides the code page.
    EXPECT_EQ(marked->editorCodePage, 1200);
    EXPECT_EQ(marked->document->text(), u"<p>"_qs);
}

// Detection is tested twice per row: a save without edits must return the bytes, and a typed
// character must be written in the same encoding as the text around it.
TEST_F(DocumentsTest, TextThatNamesNoEncodingIsReadInTheEncodingItsBytesShow)
{
    // Read as ANSI, a UTF-8 style sheet showed "Â©" and a character typed
    // into it was written as one Windows-1252 byte amid UTF-8; UTF-16
    // written without a mark by Save with Encoding could not be opened again.
    prg->cfg->saveFileFormat = 2;
    struct Row {
        const char *name;
        QByteArray bytes;
        int32_t codePage;
        QByteArray afterTyping; // "ü" typed at the end and saved
    };
    // The typed letter is C3 BC in UTF-8, FC in Windows-1252, and FC 00 or 00 FC in UTF-16. In the
    // row cut short, C3 is followed by a line break and so is not UTF-8; the whole file is then
    // read as ANSI and its C3 is kept as it is.
    const Row rows[] = {
        {"utf-8", "/* \xC2\xA9 caf\xC3\xA9 */\n", 65001, "/* \xC2\xA9 caf\xC3\xA9 */\n\xC3\xBC"},
        {"windows-1252", "/* \xA9 caf\xE9 */\n", 0, "/* \xA9 caf\xE9 */\n\xFC"},
        {"ascii", "/* c */\n", 65001, "/* c */\n\xC3\xBC"},
        {"utf-8 cut short at the end", "caf\xC3\n", 0, "caf\xC3\n\xFC"},
        {"utf-16 le without a mark", utf16(u"<p>\u00e9\u4e2d</p>\n", false, false), 1200,
         utf16(u"<p>\u00e9\u4e2d</p>\n\u00fc", false, false)},
        {"utf-16 be without a mark", utf16(u"a {}\n", true, false), 1201, utf16(u"a {}\n\u00fc", true, false)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fileinfoclass *doc = loadedDocument(QString::fromLatin1(row.name).replace(u' ', u'_') + ".css", row.bytes);
        EXPECT_EQ(doc->editorCodePage, row.codePage);
        // No mark was read, so none may be written. For the UTF-16 rows a mark added by the save
        // would make the file two bytes longer.
        EXPECT_FALSE(doc->editorUsesSignature);
        // Saved once before the edit, so that a wrong conversion on loading is not mistaken for
        // one caused by typing.
        EXPECT_EQ(doc->save(), 0);
        EXPECT_EQ(readFile(doc->path.toQString()), row.bytes);
        doc->document->insertText(int(doc->document->text().size()), u"\u00fc"_qs);
        EXPECT_EQ(doc->save(), 0) << doc->loadErrors.toQString().toStdString();
        EXPECT_EQ(readFile(doc->path.toQString()), row.afterTyping);
    }
    // Other NUL bytes are still refused as binary data.
    const QByteArray binaries[] = {
        QByteArray("\xC3\xA9\0x", 4),       // UTF-8 and a NUL
        QByteArray("a\0b\n", 4),             // too little ASCII for UTF-16
        QByteArray("a\0\x01\0b\0c\0", 8), // a control character
        QByteArray("a\0\0\0b\0c\0", 8),   // a NUL unit
        QByteArray("a\0b\0c\0d", 7),        // odd length
    };
    for (const QByteArray &bytes : binaries) {
        SCOPED_TRACE(bytes.toHex(' ').constData());
        fileinfoclass *binary = newDocument();
        // The rows share one file name; it is rewritten for each, and a new document loads it.
        binary->path.setQString(writeFile(u"binary.css"_qs, bytes));
        binary->hasDiskFile = true;
        EXPECT_EQ(binary->loadFile(binary->path), -1);
        EXPECT_TRUE(binary->flags & fileinfoclass::kEncodingProblem);
    }
}

// Here the breaks and the encoding are set on the document, and a save has to convert the whole
// text to them, or refuse and leave the file as it is.
TEST_F(DocumentsTest, SavesInTheChosenLineBreaksAndEncoding)
{
    // Over a megabyte, so the text crosses the blocks a save converts in.
    QString large;
    QByteArray largeCrLf, large1252;
    for (int i = 0; i < 150000; ++i) {
        // A line is 10 bytes in UTF-8, so the text is 1,500,000 bytes, and still 1,050,000 in
        // Windows-1252 at 7 bytes a line. Its characters of two and three bytes can fall across
        // the edge of a block and must not be torn.
        large += u"caf\u00e9 \u20ac\n"_qs;
        largeCrLf += "caf\xC3\xA9 \xE2\x82\xAC\r\n";
        large1252 += "caf\xE9 \x80\n";
    }
    struct Row {
        const char *name;
        QString text;
        EditDocument::LineBreak lineBreak; // the document's
        int32_t codePage;
        bool signature;
        QByteArray written;      // empty: the save is refused
        // The reason names the character as a code point and its line counted from 1. An emoji is
        // reported as U+1F600, not as its two surrogates.
        const char16_t *refusal; // part of the reason
    };
    // Holds CR LF, LF and CR. The pair must count as one break: converted to LF, a and b stay on
    // neighbouring lines with no empty line between them.
    const QString mixed = u"a\r\nb\nc\rd\n"_qs;
    // The lone CR at the end checks that a CR with nothing after it still becomes a break. The two
    // shift-jis rows cover characters of one byte (B1) and of two (93 FA).
    const Row rows[] = {
        {"mixed breaks to CRLF", mixed, EditDocument::kCrLf, 65001, false, "a\r\nb\r\nc\r\nd\r\n", nullptr},
        {"mixed breaks to LF", mixed, EditDocument::kLf, 65001, false, "a\nb\nc\nd\n", nullptr},
        {"mixed breaks to CR", mixed, EditDocument::kCr, 65001, false, "a\rb\rc\rd\r", nullptr},
        {"a lone CR at the end", u"x\r"_qs, EditDocument::kCrLf, 65001, false, "x\r\n", nullptr},
        {"utf-8 mark and new breaks", u"\u00e9\n"_qs, EditDocument::kCrLf, 65001, true, "\xEF\xBB\xBF\xC3\xA9\r\n", nullptr},
        {"large utf-8 to CRLF", large, EditDocument::kCrLf, 65001, false, largeCrLf, nullptr},
        {"windows-1252", u"caf\u00e9 \u20ac\r\n\u0153"_qs, EditDocument::kLf, 1252, false, "caf\xE9 \x80\n\x9C", nullptr},
        {"large windows-1252", large, EditDocument::kLf, 1252, false, large1252, nullptr},
        {"windows-1252 without the character", u"ok\n\u00e9\u65E5\n"_qs, EditDocument::kCrLf, 1252, false, {}, u"U+65E5 on line 2"},
        {"windows-1252 without the emoji", u"\U0001F600"_qs, EditDocument::kCrLf, 1252, false, {}, u"U+1F600 on line 1"},
        {"shift-jis, one byte each", u"A \uFF71\n"_qs, EditDocument::kLf, 932, false, "A \xB1\n", nullptr},
        {"shift-jis, two bytes", u"\uFF71\u65E5\u672C\n"_qs, EditDocument::kLf, 932, false, "\xB1\x93\xFA\x96\x7B\n", nullptr},
        {"utf-16 le", u"\u00e9\n"_qs, EditDocument::kCrLf, 1200, true, QByteArray("\xFF\xFE\xE9\0\r\0\n\0", 8), nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // What is on disk before the save; a refused save must leave exactly this.
        const QByteArray original = "original";
        fileinfoclass *doc = loadedDocument(QString::fromLatin1(row.name).replace(u' ', u'_') + ".txt", original);
        doc->document->setText(row.text);
        // The encoding and the breaks are set after the load, since loading gives the document
        // those of the file.
        doc->setEncoding(row.codePage, row.signature, 0);
        doc->document->setLineBreak(row.lineBreak);
        const int saved = doc->save();
        if (row.refusal) {
            EXPECT_EQ(saved, -1);
            EXPECT_TRUE(doc->loadErrors.toQString().contains(QString::fromUtf16(row.refusal)))
                << doc->loadErrors.toQString().toStdString();
            EXPECT_EQ(readFile(doc->path.toQString()), original);
            // The text exists only in the editor now, so the document must still ask to be saved.
            EXPECT_TRUE(doc->isModified());
        } else {
            EXPECT_EQ(saved, 0) << doc->loadErrors.toQString().toStdString();
            EXPECT_EQ(readFile(doc->path.toQString()), row.written);
        }
    }
}

// The counterpart of the conversion test: without a call to setLineBreak, a save leaves the breaks
// of a mixed file alone, and only new text gets the document's break.
TEST_F(DocumentsTest, AFileKeepsTheLineBreaksItWasReadWith)
{
    // A line typed at the start of each: only that line is new on disk.
    struct Row {
        const char *name;
        QByteArray bytes;
        int32_t saveFileFormat; // the setting, for new documents only
        QByteArray saved;
    };
    // What decides the break for new text: CR LF in the mixed row, where it comes first. A CR
    // decides only in the mac row, which has no LF; before an LF it is left as part of the line.
    // With no break at all the setting decides, 1 giving CR LF and 2 giving LF.
    const Row rows[] = {
        {"unix under the dos setting", "a\nb\n", 1, "z\na\nb\n"},
        {"dos under the unix setting", "a\r\nb\r\n", 2, "z\r\na\r\nb\r\n"},
        {"mac", "a\rb", 2, "z\ra\rb"},
        {"mixed, first break CRLF", "a\r\nb\nc\rd", 2, "z\r\na\r\nb\nc\rd"},
        {"a CR inside a unix line", "a\rb\nc\n", 1, "z\na\rb\nc\n"},
        {"no break, dos setting", "a", 1, "z\r\na"},
        {"no break, unix setting", "a", 2, "z\na"},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Has to be set before the load, because a file without breaks takes its break from the
        // setting.
        prg->cfg->saveFileFormat = row.saveFileFormat;
        fileinfoclass *doc = loadedDocument(u"breaks%1.txt"_qs.arg(++n), row.bytes);
        // Goes through lineBreakText, as a typed line would, so the row checks which break the
        // document chose on loading.
        doc->document->insertText(0, u"z"_qs + doc->document->lineBreakText());
        ASSERT_EQ(doc->save(), 0) << doc->loadErrors.toQString().toStdString();
        EXPECT_EQ(readFile(doc->path.toQString()), row.saved);
    }
}

TEST_F(DocumentsTest, ANewDocumentIsUtf8WithoutAMarkAndTheLineBreaksOfTheSetting)
{
    const struct {
        const char *name;
        std::optional<int32_t> saveFileFormat; // none: as a fresh profile has it
        QByteArray saved;
    } rows[] = {
        {"fresh profile", {}, "caf\xC3\xA9\n\xE2\x82\xAC\n"},
        {"dos setting", 1, "caf\xC3\xA9\r\n\xE2\x82\xAC\r\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Without a value the configuration stays as the fixture made it. The fresh row must
        // therefore come first: the value set for the dos row would stay in force for rows after
        // it.
        if (row.saveFileFormat)
            prg->cfg->saveFileFormat = *row.saveFileFormat;
        fileinfoclass *doc = newDocument();
        doc->document->insertText(0, u"caf\u00e9"_qs + doc->document->lineBreakText() + u"\u20ac"_qs +
                                         doc->document->lineBreakText());
        // Nothing exists at this path yet, so the save has to create the file.
        doc->path.setQString(tempPath(QString::fromLatin1(row.name).replace(u' ', u'_') + u".html"_qs));
        doc->hasDiskFile = true;
        ASSERT_EQ(doc->save(), 0) << doc->loadErrors.toQString().toStdString();
        EXPECT_EQ(readFile(doc->path.toQString()), row.saved);
    }
}

// Calls the loader below loadFile with a request of its own.
TEST_F(DocumentsTest, AMissingFileLeavesTheEditorTextAlone)
{
    fileinfoclass *doc = newDocument();
    doc->document->setText(QStringLiteral("kept"));
    LoadRequest request;
    request.editorDocument = doc->document;
    request.fileName.setQString(tempPath(QStringLiteral("nothing.html")));
    // A missing file has its own result, -3. One that exists but can't be read gives -1, as the
    // next test shows.
    EXPECT_EQ(loadDocumentFile(request), -3);
    EXPECT_EQ(doc->document->text(), QStringLiteral("kept"));
}

TEST_F(DocumentsTest, AnUnreadableFileFailsToLoadInsteadOfLoadingEmpty)
{
    // Loads while the file is still readable, then changes the text, so the failed reload has
    // something to lose.
    fileinfoclass *doc = loadedDocument(u"secret.html"_qs, "<p>on disk</p>");
    doc->document->setText(u"in the editor"_qs);
    const QByteArray native = QFile::encodeName(doc->path.toQString());
    ASSERT_EQ(::chmod(native.constData(), 0), 0);
    {
        const WithoutFileAccessOverride asUser; // root reads any file otherwise
        EXPECT_EQ(doc->reload(), -1);
        EXPECT_TRUE(doc->loadErrors.toQString().startsWith(u"Can't read \""_qs + doc->path.toQString()))
            << doc->loadErrors.toQString().toStdString();
        EXPECT_EQ(doc->document->text(), u"in the editor"_qs);
        // If the failed reload cleared this state, the window could close without asking and the
        // text would be lost.
        EXPECT_TRUE(doc->isModified());

        // The same failure through the loader itself, with a document that has no earlier text.
        LoadRequest request;
        fileinfoclass *fresh = newDocument();
        request.editorDocument = fresh->document;
        request.fileName = doc->path;
        EXPECT_EQ(loadDocumentFile(request), -1);
    }
    ::chmod(native.constData(), 0600);
}

TEST_F(DocumentsTest, AFailedSaveKeepsTheOriginalAndTheDocumentModified)
{
    struct Row {
        const char *name;
        std::function<QString(const QString &)> breakTarget; // returns the path to save to
    };
    // The first row has to close both ways of saving. In a writable folder a new file could take
    // the name, and a writable file could be written in place, as the test after this one shows
    // for a read-only folder.
    const Row rows[] = {
        {"read-only file in a read-only folder",
         [](const QString &path) {
             ::chmod(QFile::encodeName(path).constData(), 0400);
             ::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 0500);
             return path;
         }},
        {"file replaced by a folder",
         [](const QString &path) {
             // A folder now has the file's name, so the path can be neither opened for writing nor
             // replaced by a file.
             QFile::remove(path);
             QDir().mkpath(path);
             return path;
         }},
        {"missing folder", [](const QString &path) { return path + QStringLiteral("/none/x.html"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        [&] { // a failed ASSERT ends this row only
            const QString folder = tempPath(QString::fromLatin1(row.name).replace(u' ', u'_'));
            QDir().mkpath(folder);
            const QString path = folder + QStringLiteral("/page.html");
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("original");
            f.close();
            fileinfoclass *doc = newDocument();
            doc->path.setQString(path);
            doc->hasDiskFile = true;
            ASSERT_EQ(doc->loadFile(doc->path), 0);
            doc->document->setText(QStringLiteral("changed"));
            // Broken only after a good load: the document holds a changed text and believes in its
            // file when the save fails.
            doc->path.setQString(row.breakTarget(path));
            {
                const WithoutFileAccessOverride asUser; // root writes anywhere otherwise
                EXPECT_EQ(doc->save(), -1) << row.name;
            }
            EXPECT_FALSE(doc->loadErrors.isEmpty()) << row.name;
            EXPECT_TRUE(doc->isModified()) << row.name;
            ::chmod(QFile::encodeName(folder).constData(), 0700);
            // In the row with the folder there is no file left to compare. In the other rows the
            // old content must be complete.
            if (QFileInfo(path).isFile()) {
                EXPECT_EQ(readFile(path), QByteArray("original")) << row.name;
            }
        }();
    }
}

// A new file renamed over the old one would leave a second hard link with the old text and turn a
// symbolic link into a plain file; in a read-only folder it can't be made at all. In these cases
// the save has to write into the existing file.
TEST_F(DocumentsTest, ASaveWritesInPlaceWhereARenameCannotKeepTheFile)
{
    const QByteArray saved = "<p>new</p>\n";
    struct Row {
        const char *name;
        std::function<QString(const QString &)> prepare; // the path the document has
        // Compared with the inode before and after. A replacement exists beside the old file until
        // it takes the name, so the two can't have the same number.
        bool sameFile;                                   // false: a new file took the name
    };
    const Row rows[] = {
        {"a plain file", [](const QString &file) { return file; }, false},
        {"another hard link",
         [](const QString &file) {
             ::link(QFile::encodeName(file).constData(), QFile::encodeName(file + u".link"_qs).constData());
             return file;
         },
         true},
        {"a symbolic link",
         [](const QString &file) {
             // The document is opened through the link, while the checks below read the file it
             // points to.
             QFile::link(file, file + u".lnk"_qs);
             return file + u".lnk"_qs;
         },
         true},
        {"a read-only folder",
         [](const QString &file) {
             ::chmod(QFile::encodeName(QFileInfo(file).path()).constData(), 0555);
             return file;
         },
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = tempPath(QString::fromLatin1(row.name).replace(u' ', u'_'));
        QDir().mkpath(folder);
        const QString file = writeFile(QFileInfo(folder).fileName() + u"/page.html"_qs, "<p>old</p>\n");
        const QString target = row.prepare(file);
        fileinfoclass *doc = newDocument();
        doc->path.setQString(target);
        doc->hasDiskFile = true;
        ASSERT_EQ(doc->loadFile(doc->path), 0);
        // Taken from the file itself and not from the target, so the row with the symbolic link
        // measures the linked file.
        const ino_t before = inodeOf(file);
        doc->document->setText(QString::fromUtf8(saved));
        {
            const WithoutFileAccessOverride asUser; // root writes anywhere otherwise
            EXPECT_EQ(doc->save(), 0) << doc->loadErrors.toQString().toStdString();
        }
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        // Read through the real file: a save that replaced the link would leave the old text here.
        EXPECT_EQ(readFile(file), saved);
        EXPECT_EQ(inodeOf(file) == before, row.sameFile);
        EXPECT_FALSE(doc->isModified());
        if (target != file) {
            EXPECT_TRUE(QFileInfo(target).isSymLink()) << "the link stays a link";
        }
        // Exists only in the row with the hard link.
        if (QFileInfo::exists(file + u".link"_qs)) {
            EXPECT_EQ(readFile(file + u".link"_qs), saved) << "both names show the saved text";
        }
    }
}

// A write in place destroys the old text as it goes, so a failure halfway has to put that text
// back. This test makes the write stop in the middle.
TEST_F(DocumentsTest, AFailedWriteInPlaceLeavesTheOldText)
{
    const QByteArray old = "<p>old text</p>\n";
    const QString file = writeFile(u"page.html"_qs, old);
    const QString link = file + u".link"_qs;
    // The second name forces the write in place; a plain file would get a new one beside it.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    fileinfoclass *doc = newDocument();
    doc->path.setQString(file);
    doc->hasDiskFile = true;
    ASSERT_EQ(doc->loadFile(doc->path), 0);
    // 8000 bytes against the limit of 1024, so the write begins and then fails. The old text is 16
    // bytes and fits when it is put back.
    doc->document->setText(QString(8000, u'x'));
    {
        // The new text is cut short by a limit the old one is far below.
        const FileSizeLimit limit(1024);
        EXPECT_EQ(doc->save(), -1);
    }
    EXPECT_EQ(readFile(file), old);
    EXPECT_EQ(readFile(link), old);
    EXPECT_FALSE(doc->loadErrors.isEmpty());
    EXPECT_TRUE(doc->isModified());
    // Takes the last check far into the past, so the pause between checks does not skip this one.
    doc->lastDiskCheckTick = 0;
    EXPECT_EQ(doc->checkFileChangedOnDisk(1), 0) << "the file put back counts as unchanged on disk";
    // Without the limit the same save goes through, still in place.
    EXPECT_EQ(doc->save(), 0);
    // Read through the other name, which shows the new text only if the file was written in place.
    EXPECT_EQ(readFile(link), QByteArray(8000, 'x'));
}

TEST_F(DocumentsTest, TemporaryCopiesAreNamedAndCleanedUp)
{
    fileinfoclass *doc = loadedDocument(QStringLiteral("page.html"), "<p>x</p>");
    const QString folder = QFileInfo(doc->path.toQString()).path();
    // The browser's copy goes to the private temporary folder, next to a
    // copy of the same name that is already there.
    const QString temp = vol().tempFolder.toQString();
    // Occupies the first name the copy would take, so the save has to move on to ~pyx_wb1_ and
    // leave this file alone.
    QFile::copy(doc->path.toQString(), temp + QStringLiteral("/~pyx_wb_page.html"));
    SaveRequest request;
    request.fileInfo = doc;
    request.mode = SaveRequest::kBrowserCopy;
    ASSERT_EQ(saveDocumentToFile(request), 0);
    EXPECT_EQ(doc->browserCopyPath.toQString(), temp + QStringLiteral("/~pyx_wb1_page.html"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/~pyx_wb1_page.html")));
    // This copy goes beside the document, not into the temporary folder, and its name has a prefix
    // of its own.
    request.mode = SaveRequest::kTemporaryCopy;
    ASSERT_EQ(saveDocumentToFile(request), 0);
    EXPECT_EQ(doc->tempCopyPath.toQString(), folder + QStringLiteral("/~pyx__page.html"));

    // A document without a file has no name to build on, so its identity number takes the place of
    // the name and .html is added.
    fileinfoclass *untitled = newDocument();
    untitled->document->setText(QStringLiteral("x"));
    SaveRequest copy;
    copy.fileInfo = untitled;
    copy.mode = SaveRequest::kBrowserCopy;
    ASSERT_EQ(saveDocumentToFile(copy), 0);
    const QString expected = vol().tempFolder.toQString() + QStringLiteral("/~pyx_wb_") +
                             QString::number(untitled->identity()) + QStringLiteral(".html");
    EXPECT_EQ(untitled->browserCopyPath.toQString(), expected);
    EXPECT_TRUE(QFile::exists(expected));
    // The paths are copied out first, because the documents that hold them are gone after the next
    // call. The file that was there before the copies is left out, as no document made it.
    const QStringList copies{doc->browserCopyPath.toQString(), doc->tempCopyPath.toQString(), expected};
    vol().freeOpenDocuments();
    for (const QString &path : copies)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
}

TEST_F(DocumentsTest, BaseElementGoesIntoTheHeadOfACopyOnly)
{
    // The & in the path must arrive as &amp; in the attribute.
    const QString href = QStringLiteral("file:///site/a&b/page.html");
    // The rows go down the places for the element: after the head tag, else after html, else after
    // the doctype, else at the very start. A header tag must not pass for head, and a page with a
    // base of its own stays as it is.
    const struct {
        const char *name;
        QByteArray text;
        QByteArray expected;
    } rows[] = {
        {"after head", "<!DOCTYPE html>\n<html><head><title>t</title>",
         "<!DOCTYPE html>\n<html><head><base href=\"file:///site/a&amp;b/page.html\"><title>t</title>"},
        {"head with attributes", "<HEAD lang=\"en\">x", "<HEAD lang=\"en\"><base href=\"file:///site/a&amp;b/page.html\">x"},
        {"not in header", "<header>x</header>", "<base href=\"file:///site/a&amp;b/page.html\"><header>x</header>"},
        {"after html", "<!-- \u00e9 --><html>\n<p>", "<!-- \u00e9 --><html><base href=\"file:///site/a&amp;b/page.html\">\n<p>"},
        {"after the doctype", "<!doctype html><p>x", "<!doctype html><base href=\"file:///site/a&amp;b/page.html\"><p>x"},
        {"a base of its own", "<head><base href=\"/x/\">", "<head><base href=\"/x/\">"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(withBaseElement(row.text, href), row.expected) << row.name;

    fileinfoclass *doc = loadedDocument(QStringLiteral("page.html"), "<html><head></head><p>x</p>");
    SaveRequest request;
    request.fileInfo = doc;
    request.mode = SaveRequest::kBrowserCopy;
    request.baseHref = QStringLiteral("file:///d/");
    ASSERT_EQ(saveDocumentToFile(request), 0);
    // Compares the end only, so this check does not depend on what the copy may have in front of
    // the text.
    EXPECT_TRUE(readFile(doc->browserCopyPath.toQString()).endsWith("<html><head><base href=\"file:///d/\"></head><p>x</p>"));
    EXPECT_EQ(doc->document->utf8View(), QByteArray("<html><head></head><p>x</p>")) << "the document stays as it is";
}

TEST_F(DocumentsTest, ACopyThatCannotBeWrittenShowsTheSaveFailedBox)
{
    fileinfoclass *doc = loadedDocument(QStringLiteral("page.html"), "<p>x</p>");
    m_boxes.clear(); // loading may have reported the syntax schemes the tests do not load
    SaveRequest request;
    request.fileInfo = doc;
    request.mode = SaveRequest::kCopy;
    // The folder does not exist, and the save must report this instead of creating it.
    const QString target = vol().tempFolder.toQString() + QStringLiteral("/no such folder/copy.html");
    request.targetPath.setQString(target);
    ASSERT_EQ(saveDocumentToFile(request), -1);
    // Exactly one box: a failure must be neither silent nor reported twice.
    ASSERT_EQ(m_boxes.count(), 1);
    const BoxDescription box = m_boxes.last();
    EXPECT_EQ(box.title, QStringLiteral("PYX Quillox: Save Failed"));
    EXPECT_EQ(box.instruction, QStringLiteral("Can't save."));
    EXPECT_TRUE(box.content.startsWith(QStringLiteral("Error saving \"") + target + QStringLiteral("\".")))
        << box.content.toStdString();
    EXPECT_EQ(box.footer, QStringLiteral("Check the path, filename, and disk access rights (is the file read-only?, is it "
                                         "in use by another process?)."));
    EXPECT_EQ(box.icon, BoxIcon::Error);
}

// The check answers 0 for no change, 1 for a changed file, 2 for a file that is gone, and -1 when
// there is no known time to compare with.
TEST_F(DocumentsTest, AChangeOnDiskIsNoticedOncePerChange)
{
    setTickSourceForTests(&fakeTicks);
    fileinfoclass *doc = loadedDocument(QStringLiteral("watched.html"), "one");
    const QString path = doc->path.toQString();
    EXPECT_EQ(doc->checkFileChangedOnDisk(0), 0);
    writeFile(QStringLiteral("watched.html"), "one plus");
    EXPECT_EQ(doc->checkFileChangedOnDisk(0), 0) << "within 500 ms nothing is read";
    // 600 is past the 500 ms in which a check answers without looking at the disk. The clock is
    // moved before the later checks for the same reason.
    g_ticks += 600;
    EXPECT_EQ(doc->checkFileChangedOnDisk(0), 1);
    // Makes the present state of the file the known one. Without this the check below would report
    // the same change again.
    doc->setFileTime(doc->path); // the user reloaded or kept it
    g_ticks += 600;
    EXPECT_EQ(doc->checkFileChangedOnDisk(0), 0);
    QFile::remove(path);
    g_ticks += 600;
    EXPECT_EQ(doc->checkFileChangedOnDisk(0), 2);
    // Asked again without moving the clock, the answer must still be that the file is gone.
    EXPECT_EQ(doc->checkFileChangedOnDisk(1), 2);
    EXPECT_TRUE(doc->isModified()) << "a deleted file leaves the text to be saved";
    writeFile(QStringLiteral("watched.html"), "back");
    g_ticks += 600;
    // The deletion also dropped the known time, so a file that comes back under the name is not
    // taken for a change.
    EXPECT_EQ(doc->checkFileChangedOnDisk(0), -1) << "no known time";
    // The clock is shared, so it is put back before other tests use it.
    setTickSourceForTests(nullptr);
}

TEST_F(DocumentsTest, TabsFollowTheirDocuments)
{
    // The bars, panels and views live on the stack, and the entries of the tab list point to them;
    // this is why the list is emptied at the end of the test.
    QTabBar bar1, bar2;
    QWidget panel1, panel2;
    QsciScintilla view1, view2;
    (new tabinfoclass(&bar1, &panel1))->attachView(&view1, &vol().openDocuments, tabInfoList());
    (new tabinfoclass(&bar2, &panel2))->attachView(&view2, &vol().openDocuments, tabInfoList());
    fileinfoclass *docs[3];
    for (int i = 0; i < 3; ++i) {
        docs[i] = loadedDocument(QStringLiteral("d%1.html").arg(i), "x");
        // One call adds a tab to the bar of each view, as the count for the second bar shows.
        ASSERT_EQ(tabinfoclass::AddNewTabNew(&tabInfoList(), &vol().openDocuments, docs[i]), 0);
        EXPECT_EQ(bar1.currentIndex(), 0) << "the first tab is selected, later ones leave the selection";
    }
    EXPECT_EQ(bar2.count(), 3);
    // An edit in the document must reach both bars with no call to them: the stars and the image
    // come from the change itself.
    docs[1]->document->appendLine(u"y");
    for (QTabBar *bar : {&bar1, &bar2}) {
        EXPECT_EQ(bar->tabText(1), QStringLiteral("d1.html**"));
        EXPECT_EQ(tabItemData(bar, 1).imageIndex, TabItemData::kModifiedImage);
    }
    docs[1]->save();
    EXPECT_EQ(bar1.tabText(1), QStringLiteral("d1.html"));
    bar1.setCurrentIndex(2);
    // Drops the selections recorded so far, so that the first one left is the one caused by the
    // closing.
    m_port.selectedIndexes.clear();
    tabinfoclass::DeleteTab(&tabInfoList(), docs[2], &vol().openDocuments, 1);
    ASSERT_FALSE(m_port.selectedIndexes.isEmpty());
    // Tab 2 was the last of three; 1 is the last index that remains.
    EXPECT_EQ(m_port.selectedIndexes.first(), 1) << "closing the active last tab selects the new last one";
    // With 1 as the last argument the document leaves the open documents too, and two of the three
    // remain.
    EXPECT_EQ(vol().openDocuments.inarray, 2u);
    EXPECT_THROW(tabinfoclass::DeleteTab(&tabInfoList(), nullptr, &vol().openDocuments, 0), JyxException);

    PointerArrayManagerT<etcclass> names;
    // The names of elements that get an end tag added. The search ignores case, so DIV is found,
    // while br has no end tag and must be absent.
    fillAutoEndTagNames(names);
    EXPECT_EQ(names.inarray, 111u);
    EXPECT_NE(findAutoEndTagName(names, StrStoreW(u"DIV")), nullptr);
    EXPECT_EQ(findAutoEndTagName(names, StrStoreW(u"br")), nullptr);
    // Must happen before the function ends and destroys the widgets the entries point to.
    tabInfoList().clear();
}

TEST_F(DocumentsTest, TypeAndSchemeByNameMediaTypeAndContent)
{
    prg->cfg->editorFlags |= 0x200000;
    // The extension in capitals must be recognised like one in small letters.
    fileinfoclass *json = loadedDocument(QStringLiteral("data.JSON"), "{}");
    EXPECT_EQ(json->type, doctype::kJson);
    // This type has no colouring, and the document must then fall back to the default word
    // separators.
    EXPECT_TRUE(json->document->activeSyntaxScheme().isEmpty());
    EXPECT_EQ(json->document->wordSeparators(), QString::fromUtf16(parserclass::kDefaultDelimiters));

    fileinfoclass *bare = loadedDocument(QStringLiteral("README"), "text");
    EXPECT_EQ(bare->type, doctype::kNoExtension);
    // The setting is changed after the load, so the type must not change until assignScheme runs
    // again.
    prg->cfg->noExtensionFileTypeId = u"html";
    bare->assignScheme();
    EXPECT_EQ(bare->type, doctype::kHtml);

    struct Row {
        const char *name;
        const char16_t *mediaType;
        const char *text;
        int32_t type;
    };
    // With a media type, capitals and anything after the semicolon are ignored. Without one, the
    // type has to come from the text: a doctype, an @media rule or a function.
    const Row rows[] = {
        {"html with charset", u"text/html; charset=utf-8", "", doctype::kHtml},
        {"xhtml", u"application/xhtml+xml", "", doctype::kHtml},
        {"css in capitals", u"TEXT/CSS", "", doctype::kCss},
        {"sniffed markup", nullptr, "<!DOCTYPE html>\n<p>", doctype::kHtml},
        {"sniffed style sheet", nullptr, "@media print {\n}", doctype::kCss},
        {"sniffed script", nullptr, "function go() {\n}", doctype::kJavaScript},
    };
    for (const Row &row : rows) {
        fileinfoclass *doc = newDocument();
        doc->document->setText(QString::fromUtf8(row.text));
        if (row.mediaType) {
            auto *request = new fileinfoextraclass();
            request->url = u"http://example.com/x";
            request->setMediaType(row.mediaType);
            doc->setWebRequest(request, 1);
        }
        doc->assignScheme();
        EXPECT_EQ(doc->type, row.type) << row.name;
    }
}

TEST_F(DocumentsTest, SchemeListRoundTripsThroughTheRegistry)
{
    // With 1 the search goes by the id, ignoring case, as the HTML lookup below shows. With 2 it
    // goes by the type number: 13 is JavaScript and 8 the Text File entry.
    parserclass *html = findParserScheme(&parserSchemes(), 1, 0, u"html");
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(findParserScheme(&parserSchemes(), 2, 13, nullptr)->name.toQString(), QStringLiteral("JavaScript"));
    EXPECT_EQ(parserSchemes().inarray, 18u);
    html->extensions = u"htm,html,mine";
    html->schemeFilePath = u"/elsewhere/HTML.xml";
    ASSERT_EQ(saveParserSchemesToRegistry(&parserSchemes(), kParserSchemesKey), 0);
    // Starts from nothing, so the changed extensions and path can only come from the registry,
    // which must win over the built-in defaults.
    parserSchemes().clear();
    ASSERT_EQ(addDefaultParserSchemes(&parserSchemes()), 0);
    // Looked up again, because the earlier pointer belonged to the list that was cleared.
    html = findParserScheme(&parserSchemes(), 1, 0, u"HTML");
    EXPECT_EQ(html->extensions.toQString(), QStringLiteral("htm,html,mine"));
    EXPECT_EQ(html->schemeFilePath.toQString(), QStringLiteral("/elsewhere/HTML.xml"));
    EXPECT_EQ(parserSchemeSubkey(*parserSchemes().items[0]).toQString(), QStringLiteral("V9_COLOR_default"));
    JyxRegistryExW reg;
    ASSERT_TRUE(reg.openKeyReadOnly(QString::fromUtf16(kParserSchemesKey) + QStringLiteral("\\V9_COLOR_default")));
    int32_t type = 0;
    // The fallback of 0 differs from the expected -1, so a missing value would fail the test.
    reg.readInteger(u"FileType", type, 0);
    EXPECT_EQ(type, -1);
    const parserclass *text = findParserScheme(&parserSchemes(), 2, 8, nullptr);
    EXPECT_EQ(loadParserScheme(text), 1) << "the Text File entry has no scheme file";
    // The path set above leads to no file. Only this failure shows a box; the entry without a
    // scheme file gives 1 and stays silent, so the count below is one.
    EXPECT_EQ(loadParserScheme(html), -3);
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().content, QStringLiteral("Could not load the editor parser syntax scheme for HTML."));
}

TEST_F(DocumentsTest, ShippedSchemesLoadAndColourAView)
{
    // The list is filled again after the program folder is set, so that the schemes are looked for
    // in the share folder of the source tree.
    parserSchemes().clear();
    prg->global.programFolder.setQString((QString::fromUtf8(QX_SOURCE_DIR) + QStringLiteral("/share")));
    addDefaultParserSchemes(&parserSchemes());
    // The text after the check is evaluated only on failure, when a box with the reason is
    // expected; on success there may be no last box to read.
    EXPECT_EQ(loadParserSchemesInto(&parserSchemes()), 0) << m_boxes.last().footer.toStdString();
    prg->cfg->editorFlags |= 0x200000;
    fileinfoclass *doc = loadedDocument(QStringLiteral("styled.css"), "p { color: red }");
    QsciScintilla view;
    doc->document->showInView(&view);
    ASSERT_NE(view.lexer(), nullptr);
    EXPECT_STREQ(view.lexer()->language(), "CSS");
}

TEST_F(DocumentsTest, AViewKeepsOneLexerAndEachDocumentIsColoured)
{
    parserSchemes().clear();
    prg->global.programFolder.setQString((QString::fromUtf8(QX_SOURCE_DIR) + QStringLiteral("/share")));
    addDefaultParserSchemes(&parserSchemes());
    ASSERT_EQ(loadParserSchemesInto(&parserSchemes()), 0);
    prg->cfg->editorFlags |= 0x200000;
    fileinfoclass *first = loadedDocument(QStringLiteral("first.css"), "p { color: red }");
    fileinfoclass *second = loadedDocument(QStringLiteral("second.css"), "h1 { margin: 0 }");
    fileinfoclass *page = loadedDocument(QStringLiteral("page.html"), "<p class=\"a\">text</p>");
    QsciScintilla view;
    // Counts the lexers the view owns as direct children, so one left behind at a switch of
    // documents shows up.
    const auto lexers = [&view] { return view.findChildren<QsciLexer *>(Qt::FindDirectChildrenOnly).size(); };
    // Style 0 is the lexers' default: a coloured selector or tag has another.
    const auto colouredAtStart = [&view] {
        // The view is not shown and nothing paints it, so the styling is asked for here, from the
        // start to the end of the text (-1), before the style is read.
        view.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        return view.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0UL) != 0;
    };

    first->document->showInView(&view);
    // A QPointer turns null when its object is destroyed, which lets the test see the lexer go
    // without touching freed memory.
    const QPointer<QsciLexer> css = view.lexer();
    ASSERT_FALSE(css.isNull());
    EXPECT_TRUE(colouredAtStart());
    second->document->showInView(&view);
    EXPECT_EQ(view.lexer(), css.data()) << "same schemes: the view keeps its lexer";
    // Scintilla keeps the lexer setting with the document, not the view. Keeping the same lexer
    // object is therefore not enough: the second document must be told about it too, or it would
    // stay uncoloured.
    EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_GETLEXER), long(QsciScintillaBase::SCLEX_CSS));
    EXPECT_TRUE(colouredAtStart()) << "the second document is lexed too";
    EXPECT_EQ(lexers(), 1);

    page->document->showInView(&view);
    ASSERT_NE(view.lexer(), nullptr);
    EXPECT_STREQ(view.lexer()->language(), "HTML");
    EXPECT_TRUE(css.isNull()) << "the lexer a view no longer uses goes";
    EXPECT_TRUE(colouredAtStart());
    // The first CSS lexer is gone by now, so going back has to attach a new one and colour the
    // document again, still with a single lexer in the view.
    first->document->showInView(&view);
    EXPECT_STREQ(view.lexer()->language(), "CSS");
    EXPECT_TRUE(colouredAtStart());
    EXPECT_EQ(lexers(), 1);
}
