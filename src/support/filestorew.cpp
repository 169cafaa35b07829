/*
 * FileStoreW, reading: opening (with the retry rule), reading a whole file in
 * one read, decoding by mark, declared charset or UTF-16 test, the encoding
 * checks, and the lines (splitting, appending, joining).
 */
#include "support/filestorew.h"

#include "platform/uniquefd.h"
#include "support/charclass.h"
#include "support/codepages.h"
#include "support/encoders.h"
#include "support/jyxresults.h"
#include "support/jyxunicode.h"
#include "support/textcompare.h"
#include "support/utf8decode.h"

#include <QString>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace {

namespace msg {
// Reads a file into one text, records where its lines lie and turns those spans into strings
// later. loadFile opens the file, with retries if asked, and passes the stream to loadFileEx,
// which clears the old state, has loadWholeFile read and decode the bytes, and then calls
// splitTextIntoLines. makeLines builds the strings from the spans when they are needed; code that
// changes the text or the lines has to call it first or drop the spans with clearLines. Failures
// put a code and text into the error store. The end of the file has sort, trim and search helpers
// for arrays of strings.
constexpr char16_t cannotOpen[] = u"can't open ";
constexpr char16_t tries[] = u" try(ies); error ";
constexpr char16_t nullFile[] = u"loadFileEx() passed a NULL FILE *";
constexpr char16_t seekEnd[] = u"fseek() failed in loadWholeFile()";
constexpr char16_t tell[] = u"ftell() failed in loadWholeFile()";
constexpr char16_t seekStart[] = u"fseek() failed in loadWholeFile()";
constexpr char16_t read[] = u"fread() failed in loadWholeFile()";
constexpr char16_t noMemory[] = u"new char[] failed in loadWholeFile()";
constexpr char16_t binary[] = u"stream is binary";
constexpr char16_t conversion[] =
    u"setStringFromCodePage() failed in loadWholeFile(), document encoding error or unsupported codepage ";
} // namespace msg

// Larger files are refused as if the buffer could not be had: their text
// would not fit a string.
constexpr int64_t kMaxFileBytes = int64_t(1) << 30;

// The size without a sequence cut short at the end of a prefix read.
size_t withoutCutSequence(const char *bytes, size_t size) noexcept
{
    // Steps back over continuation bytes to the last lead byte and compares the length it
    // announces with the bytes present. A text ending in E2 82 has a lead byte that needs 3 with
    // only 2 there, so both are dropped; E2 82 AC is kept. Three continuation bytes in a row end
    // the search with the size unchanged, which fits a complete four-byte sequence.
    for (size_t back = 1; back <= 3 && back <= size; ++back) {
        const uint8_t b = uint8_t(bytes[size - back]);
        if ((b & 0xC0) == 0x80)
            continue;
        const int need = qx::support::utf8SequenceLength(b);
        return need > int(back) ? size - back : size;
    }
    return size;
}

StrStoreW quotedName(const char16_t *name)
{
    StrStoreW s(u"\"");
    s.append(name);
    s.append(u'"');
    return s;
}

// The system's text for an error number.
StrStoreW systemErrorText(int error)
{
    return StrStoreW(QString::fromStdString(std::generic_category().message(error)));
}

// Deleter for a unique_ptr, which does not call it for null, so fclose gets only real streams.
struct FileCloser {
    void operator()(std::FILE *f) const noexcept { std::fclose(f); }
};

// The C library's wide white space, or one of tab, LF, FF, CR, space.
bool isBlankChar(char16_t c) noexcept { return qx::support::isAsciiWhiteSpace(c); }

bool isLineEnd(char16_t c) noexcept { return c == u'\r' || c == u'\n'; }

// Appends the units, NUL units included (StrStoreW::append takes a text
// that begins with NUL for empty).
void appendUnits(StrStoreW &target, std::u16string_view text)
{
    if (text.empty())
        return;
    if (text[0] != 0) {
        target.append(text.data(), int(text.size()));
        return;
    }
    // The old length is read before the growth because it is the offset of the new units, and the
    // buffer address is taken after it because growing may move the block.
    const uint32_t old = target.getStringLength();
    target.setStringLength(old + uint32_t(text.size()) + 1);
    std::memcpy(target.getBuffer() + old, text.data(), text.size() * sizeof(char16_t));
}

// kLinesDecodeReferences: every character reference; else
// kLinesUnescapeBasic: "&amp;", "&lt;" and "&gt;", in that order.
void decodeLineText(std::unique_ptr<StrStoreW> &text, uint32_t options)
{
    // If both bits are set, full decoding wins. The basic branch passes a copy as the source,
    // because the string in the slot is itself rewritten. kQuot is not among the options, so
    // "&quot;" stays as written.
    if (options & FileStoreW::kLinesDecodeReferences)
        text->decodeCharacterReferences(0);
    else if (options & FileStoreW::kLinesUnescapeBasic)
        unescapeBasicHtml(text, StrStoreW(*text), UnescapeHtml::kAmp | UnescapeHtml::kLt | UnescapeHtml::kGt);
}

// A string holding exactly the text (NUL units included), capacity n + 1;
// an empty line has no buffer (it reads as the empty text): stores of text
// between tags hold many.
std::unique_ptr<StrStoreW> makeLine(std::u16string_view text)
{
    if (text.empty())
        return std::make_unique<StrStoreW>(StrStoreW_NoPreAlloc());
    auto line = std::make_unique<StrStoreW>(0, text.size() + 1);
    line->setStringAndStringLength_NoTerminatingNull(text.data(), uint32_t(text.size()));
    return line;
}

} // namespace

// ---- construction ----

FileStoreW::FileStoreW() = default;

FileStoreW::FileStoreW(const FileStoreW &other) { *this = other; }

FileStoreW::~FileStoreW() = default;

FileStoreW &FileStoreW::operator=(const FileStoreW &other)
{
    if (&other == this)
        return *this;
    clearLines();
    appendLinesFrom(other);
    // The other's lines are made by now: its parts hold no pending spans.
    m_parts.reset();
    // Parts are created here only when the source has them, and each text or error store inside is
    // copied deeply, so the two stores share nothing.
    if (const LoadedParts *from = other.m_parts.get()) {
        LoadedParts &parts = loadedParts();
        parts.fileName = from->fileName;
        if (from->errors)
            parts.errors = std::make_unique<ErrorStoreW>(*from->errors);
        if (from->text)
            parts.text = std::make_unique<StrStoreExW>(*from->text);
    }
    // The old pointer led into a line that clearLines has dropped, and the other store's pointer
    // would lead into lines this store does not own. The copy therefore has no current line until
    // one is fetched.
    m_currentLine = nullptr;
    m_currentLinePending = false;
    m_loadedLength = other.m_loadedLength;
    m_lastFetchedLine = other.m_lastFetchedLine;
    m_lastLineOpen = other.m_lastLineOpen;
    m_cursorPosition = other.m_cursorPosition;
    m_cursorLine = other.m_cursorLine;
    m_cursorColumn = other.m_cursorColumn;
    m_codePage = other.m_codePage;
    m_sniffingMode = other.m_sniffingMode;
    m_firstLineEnd = other.m_firstLineEnd;
    m_byteOrderMark = other.m_byteOrderMark;
    return *this;
}

void FileStoreW::clear(uint32_t options) { clearState(options, false); }

// Puts the store back to its unloaded state. loadFileEx uses it twice: before a load to drop
// everything including old errors, and after a failed load with kClearKeepErrors, so that the
// caller can still read why it failed.
void FileStoreW::clearState(uint32_t options, bool keepSniffingMode)
{
    clearLines();
    m_currentLine = nullptr;
    m_currentLinePending = false;
    if (!(options & kClearKeepErrors))
        if (m_parts)
            m_parts->errors.reset();
    // -1 means nothing loaded, as opposed to 0, the length of an empty file. Fetched lines count
    // from 1, so -1 cannot be mistaken for one.
    m_loadedLength = -1;
    m_lastFetchedLine = -1;
    m_lastLineOpen = false;
    if (m_parts)
        m_parts->fileName.clear();
    if (m_parts && m_parts->text) {
        m_parts->text->clear(true);
        m_parts->text->unAllocate(1);
    }
    m_cursorPosition = -1;
    m_cursorLine = 1;
    m_cursorColumn = -1;
    m_codePage = 0;
    // A load keeps the mode, since decodeBytes still has to hand it to declaredCharset; a plain
    // clear() sets it back to 0.
    if (!keepSniffingMode)
        m_sniffingMode = 0;
    m_firstLineEnd = kLineEndNone;
    m_byteOrderMark = true;
}

void FileStoreW::addError(int32_t code, const char16_t *text)
{
    std::unique_ptr<ErrorStoreW> &errors = loadedParts().errors;
    if (!errors)
        errors = std::make_unique<ErrorStoreW>();
    errors->addError(code, text);
}

StrStoreExW &FileStoreW::textStore()
{
    // The caller may change the text it gets, and pending spans are offsets into the present text,
    // so the lines are built first.
    makeLines();
    std::unique_ptr<StrStoreExW> &text = loadedParts().text;
    if (!text)
        text = std::make_unique<StrStoreExW>();
    return *text;
}

const StrStoreExW &FileStoreW::getText() const
{
    // One shared empty text stands in when nothing is loaded, so a const reader need not create
    // the parts.
    static const StrStoreExW empty;
    return m_parts && m_parts->text ? *m_parts->text : empty;
}

// ---- loading ----

int FileStoreW::loadFile(const char16_t *fileName, const char *mode, int32_t codePage, uint32_t options)
{
    // These two cases fail without recording an error.
    if (!fileName || !mode)
        return kJyxFailure;
    std::u16string_view name(fileName);
    // Strips one pair of quotes, so "\"a b.txt\"" opens a b.txt. The size test keeps a single
    // quote character from counting as both ends.
    if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"')
        name = name.substr(1, name.size() - 2);
    const StrStoreW nameStore(QString::fromUtf16(name.data(), qsizetype(name.size())));

    const int tries = (options & kLoadRetryOpen) ? kOpenTries : 1;
    std::FILE *file = nullptr;
    int error = 0;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        file = openForReading(nameStore.getString(), mode);
        if (file)
            break;
        // errno is saved at once, before the sleep or the next attempt can overwrite it. There is
        // no pause after the last attempt.
        error = errno;
        if (attempt < tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
    }
    // Returns before anything is cleared, so text and lines of an earlier load survive a failed
    // open, and the new error is chained to any stored one. The text reads like: can't open
    // "x.txt" in 1 try(ies); error 2: and then the system's text.
    if (!file) {
        StrStoreW text(msg::cannotOpen);
        text.append(quotedName(nameStore.getString()));
        text.append(u" in ");
        text.append(StrStoreW(int32_t(tries)));
        text.append(msg::tries);
        text.append(StrStoreW(int32_t(error)));
        text.append(u": ");
        text.append(systemErrorText(error));
        addError(kErrorCannotOpen, text.getString());
        return kJyxFailure;
    }
    const int result = loadFileEx(file, true, codePage, options & kLoadExOptions);
    // Set after the load because loadFileEx clears the name with the rest of the state. It is set
    // after a failed load too, so the caller can name the file.
    loadedParts().fileName = nameStore;
    return result;
}

int FileStoreW::loadFileEx(std::FILE *file, bool closeAfter, int32_t codePage, uint32_t options)
{
    if (!file) {
        addError(kErrorNullFile, msg::nullFile);
        return kJyxFailure;
    }
    // With closeAfter the stream is closed on each way out from here on; without it the pointer
    // stays null and the caller keeps the stream.
    std::unique_ptr<std::FILE, FileCloser> owned(closeAfter ? file : nullptr);
    clearState(0, true);
    options &= kLoadExOptions;
    // A failure part way through may leave some state set, so all of it but the errors is cleared
    // again. Lines are split only after a complete decode.
    if (loadWholeFile(file, codePage, options) != 1) {
        clearState(kClearKeepErrors, true);
        return kJyxFailure;
    }
    splitTextIntoLines();
    return 1;
}

int FileStoreW::loadWholeFile(std::FILE *file, int32_t codePage, uint32_t options)
{
    // The size comes from seeking to the end, so the stream has to be seekable; a pipe fails at
    // this step.
    if (std::fseek(file, 0, SEEK_END) != 0) {
        addError(kErrorSeekEnd, msg::seekEnd);
        return kJyxFailure;
    }
    const long end = std::ftell(file);
    if (end < 0) {
        addError(kErrorTell, msg::tell);
        return kJyxFailure;
    }
    // An empty file is a success with no text, no lines and length 0. The decoding steps are
    // skipped, so the code page stays at the 0 set by clearState.
    if (end == 0) {
        m_loadedLength = 0;
        m_byteOrderMark = false;
        return 1;
    }
    int64_t size = end;
    bool truncated = false;
    // truncated is set only when bytes are really left out. A broken sequence at the end of a
    // short file is thus still seen by the encoding check.
    if ((options & kLoadPrefixOnly) && size > int64_t(kPrefixBytes)) {
        size = kPrefixBytes;
        truncated = true;
    }
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        addError(kErrorSeekStart, msg::seekStart);
        return kJyxFailure;
    }
    // The two extra bytes hold a terminator wide enough for a UTF-16 unit and are not counted in
    // size. An oversized file and a failed allocation both give null and share one error.
    std::unique_ptr<char[]> buffer(size <= kMaxFileBytes ? new (std::nothrow) char[size_t(size) + 2] : nullptr);
    if (!buffer) {
        addError(kErrorNoMemory, msg::noMemory);
        return kJyxFailure;
    }
    // Anything less than the measured size is an error, for instance when the file shrank after it
    // was measured.
    if (std::fread(buffer.get(), 1, size_t(size), file) != size_t(size)) {
        addError(kErrorRead, msg::read);
        return kJyxFailure;
    }
    buffer[size_t(size)] = 0;
    buffer[size_t(size) + 1] = 0;
    return decodeBytes(buffer.get(), size_t(size), codePage, options, truncated);
}

int FileStoreW::setStringFromCodePage(const char *bytes, int64_t length, int32_t codePage, uint32_t options)
{
    // The length includes two terminating bytes: 7 means 5 bytes of text and 2 means an empty
    // text, while less than 2 cannot be valid.
    if (!bytes || length <= 1)
        return kJyxFailure;
    return decodeBytes(bytes, size_t(length - 2), codePage, options, false);
}

int FileStoreW::decodeBytes(const char *bytes, size_t size, int32_t codePage, uint32_t options, bool truncated)
{
    using namespace qx::support;
    // This runs before the marks are looked at, so with this option UTF-16 text holding ASCII
    // characters is refused as well, since each of those has a zero byte.
    if ((options & kLoadRefuseBinary) && std::memchr(bytes, 0, size)) {
        addError(kErrorBinary, msg::binary);
        return kJyxFailure;
    }
    const auto *u = reinterpret_cast<const uint8_t *>(bytes);
    const bool utf8Mark = size >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF;
    const bool leMark = size >= 2 && u[0] == 0xFF && u[1] == 0xFE;
    const bool beMark = size >= 2 && u[0] == 0xFE && u[1] == 0xFF;
    bool signature = false;
    m_byteOrderMark = utf8Mark || leMark || beMark;
    // A mark overrides both the caller's code page and a charset declared in the text.
    if (utf8Mark) {
        codePage = kCodePageUtf8;
    } else if (leMark) {
        codePage = kCodePageUtf16Le;
    } else if (beMark) {
        codePage = kCodePageUtf16Be;
    } else {
        // Only an explicit UTF-8 rules out the UTF-16 test from the start. Another code page given
        // by the caller can still be replaced when the bytes look like UTF-16, unless
        // kLoadNoUtf16Test is set.
        bool detect = codePage != kCodePageUtf8;
        // A negative code page means the caller left the choice open; only then is a declaration
        // in the text consulted.
        if (codePage < 0 && (options & kLoadDeclaredCharset)) {
            int32_t declared = declaredCharset(bytes, size, m_sniffingMode);
            // A declaration readable as ASCII cannot stand in UTF-16 or
            // UTF-32 text: such text is read as UTF-8, as browsers do.
            if (declared == kCodePageUtf16Le || declared == kCodePageUtf16Be || declared == kCodePageUtf32Le
                || declared == kCodePageUtf32Be)
                declared = kCodePageUtf8;
            // A usable declaration settles the matter and also turns off the UTF-16 test below.
            if (declared >= 0) {
                codePage = declared;
                detect = false;
            }
        }
        if (detect && !(options & kLoadNoUtf16Test) && size % 2 == 0 && looksLikeUtf16(bytes, size, &signature)) {
            codePage = beMark ? kCodePageUtf16Be : kCodePageUtf16Le;
            m_byteOrderMark = signature;
        }
    }
    // Nothing decided: the ANSI code page.
    if (codePage < 0)
        codePage = kCodePageAnsi;
    // Comes after the default above, so it turns both a requested and a defaulted ANSI code page
    // into UTF-8.
    if ((options & kLoadAnsiAsUtf8) && codePage == kCodePageAnsi)
        codePage = kCodePageUtf8;

    // The mark is dropped only when it belongs to the chosen code page: 10 bytes with a UTF-8 mark
    // leave 7 to convert. Otherwise it would end up as a character at the start of the text.
    size_t skip = 0;
    if ((codePage == kCodePageUtf16Le && (signature || leMark)) || (codePage == kCodePageUtf16Be && beMark))
        skip = 2;
    else if (codePage == kCodePageUtf8 && utf8Mark)
        skip = 3;
    // Has to precede the check, which could otherwise reject a good file because the prefix ended
    // in the middle of a character.
    if (codePage == kCodePageUtf8 && truncated)
        size = withoutCutSequence(bytes, size);
    // The check records its own error, so there is nothing to add here.
    if (!(options & kLoadNoEncodingCheck) && !passesEncodingCheck(bytes + skip, size - skip, codePage))
        return kJyxFailure;
    if (!convertBytes(bytes + skip, size - skip, codePage)) {
        StrStoreW text(msg::conversion);
        text.append(StrStoreW(codePage));
        text.append(u'?');
        addError(kErrorConversion, text.getString());
        return kJyxFailure;
    }
    // Written only after a successful conversion; it is the code page really used, which may
    // differ from the one asked for.
    m_codePage = codePage;
    StrStoreExW &text = textStore();
    // Done before the length is stored and before the lines are split, as both must describe the
    // final text. "a\r\r\nb" becomes "a\rb" and gives two lines; left as it is, it would give
    // three, the middle one empty.
    if (options & kLoadCrCrLfAsCr)
        text.replaceAll(u"\r\r\n", u"\r");
    m_loadedLength = int32_t(text.getStringLength());
    return 1;
}

bool FileStoreW::passesEncodingCheck(const char *bytes, size_t size, int32_t codePage)
{
    using namespace qx::support;
    // The error code also decides whether to check at all: only ANSI and UTF-8 are examined, and
    // other code pages pass.
    int32_t code = 0;
    if (codePage == kCodePageAnsi)
        code = kErrorAnsiCheck;
    else if (codePage == kCodePageUtf8)
        code = kErrorUtf8Check;
    else
        return true;
    JyxUnicode::CheckEncodingArgsClass args;
    args.dataPointer = bytes;
    args.dataLength = size;
    args.codePage = codePage;
    if (JyxUnicode::checkDocumentEncoding(args) == 1)
        return true;
    // The checker's composed text, with its own code in front if it has one, becomes the message
    // under this store's code.
    addError(code, args.errors.getErrorString().getString());
    return false;
}

bool FileStoreW::convertBytes(const char *bytes, size_t size, int32_t codePage)
{
    StrStoreExW &text = textStore();
    text.dropLocations();
    // A file holding nothing but a mark arrives here with no bytes left and counts as a successful
    // load of an empty text.
    if (size == 0) {
        text.clear();
        return true;
    }
    return text.setStringFromCodePage(bytes, int64_t(size), codePage) >= 0;
}

// ---- lines ----

void FileStoreW::splitTextIntoLines()
{
    clearLines();
    m_currentLine = nullptr;
    m_currentLinePending = false;
    m_lastLineOpen = false;
    m_firstLineEnd = kLineEndNone;
    if (!m_parts || !m_parts->text || m_parts->text->isEmpty())
        return;
    const std::u16string_view v = m_parts->text->view();
    std::vector<LineSpan> &spans = loadedParts().lineSpans;
    size_t pos = 0;
    bool first = true;
    // "a\r\nbc\n" gives the spans {0, 1} and {3, 2}. A line end at the very end of the text adds
    // no empty line, while "a\n\nb" does have an empty span in the middle.
    while (pos < v.size()) {
        size_t end = pos;
        while (end < v.size() && !isLineEnd(v[end]))
            ++end;
        // Stored before the test for the end of the text, so a last line without a line end is
        // kept.
        spans.push_back({uint32_t(pos), uint32_t(end - pos)});
        if (end == v.size())
            break;
        int kind = v[end] == u'\n' ? kLineEndLf : kLineEndCr;
        pos = end + 1;
        // Only CR followed by LF is joined into one line end. LF followed by CR counts as two
        // here, with an empty line between them, unlike in addStringAsLines.
        if (kind == kLineEndCr && pos < v.size() && v[pos] == u'\n') {
            kind = kLineEndCrLf;
            ++pos;
        }
        if (first)
            m_firstLineEnd = kind;
        first = false;
    }
    // Only offsets exist so far. The text must not change until makeLines has used them or
    // clearLines has dropped them.
    m_linesPending = !spans.empty();
}

void FileStoreW::makeLines() const
{
    if (!m_linesPending)
        return;
    m_linesPending = false;
    // Moved into a local so that the memory of the spans is given back when this method returns.
    const std::vector<LineSpan> spans = std::move(m_parts->lineSpans);
    m_parts->lineSpans.clear();
    const std::u16string_view text = m_parts->text->view();
    // The array may already hold lines, so the new ones are added to its count; one reservation
    // spares repeated growth.
    m_lines.reserveSlots(m_lines.inarray + uint32_t(spans.size()));
    for (const LineSpan &span : spans) {
        std::unique_ptr<StrStoreW> line = makeLine(text.substr(span.start, span.length));
        // The pointer is released only once the array has taken it, so the line is still freed if
        // appending throws.
        m_lines.appendPointer(line.get());
        (void)line.release();
    }
    // A pending current line can get its pointer now that the strings exist. m_lastFetchedLine
    // counts from 1, so 3 means items[2]; a value outside the array leaves the pointer as it was.
    if (m_currentLinePending && m_lastFetchedLine >= 1 && uint32_t(m_lastFetchedLine) <= m_lines.inarray)
        m_currentLine = m_lines.items[m_lastFetchedLine - 1]->getString();
    m_currentLinePending = false;
}

FileStoreW::LoadedParts &FileStoreW::loadedParts()
{
    if (!m_parts)
        m_parts = std::make_unique<LoadedParts>();
    return *m_parts;
}

void FileStoreW::clearLines()
{
    m_lines.clear();
    m_linesPending = false;
    if (m_parts)
        m_parts->lineSpans = {};
}

const StrStoreW &FileStoreW::getFileName() const noexcept
{
    static const StrStoreW_NoPreAlloc none;
    return m_parts ? m_parts->fileName : none;
}

const char16_t *FileStoreW::getCurrentLine() const
{
    // Has to come first, since building the lines may be what sets the pointer returned below.
    makeLines();
    return m_currentLine;
}

void FileStoreW::addStringAsLines(std::unique_ptr<StrStoreW> text, uint32_t options)
{
    // Null is treated as an empty text, which still adds one empty line, or adds nothing to a line
    // left open.
    if (!text) {
        addStringAsLines(std::u16string_view(), options);
        return;
    }
    decodeLineText(text, options);
    // Decoding comes before splitting, so a line end that it produces also starts a new line. The
    // decoding bits are removed because the other overload would otherwise send the text back here
    // without end.
    addStringAsLines(text->view(), options & ~(kLinesDecodeReferences | kLinesUnescapeBasic));
}

void FileStoreW::addStringAsLines(std::u16string_view text, uint32_t options)
{
    // Decoding rewrites a string in place, so the view is first copied into one that can be
    // changed.
    if (options & (kLinesDecodeReferences | kLinesUnescapeBasic)) {
        addStringAsLines(makeLine(text), options);
        return;
    }
    makeLines();
    if (options & kLinesForgetOpen)
        m_lastLineOpen = false;
    // Only the first piece can join the open line: with "a" open, adding "b\nc" gives "ab" and
    // "c".
    const bool continueOpen = m_lastLineOpen && m_lines.inarray > 0;
    const bool space = options & kLinesSpaceOnContinue;
    size_t pos = 0;
    bool first = true;
    for (;;) {
        size_t end = pos;
        while (end < text.size() && !isLineEnd(text[end]))
            ++end;
        appendPiece(text.substr(pos, end - pos), first && continueOpen, space);
        first = false;
        if (end == text.size())
            break;
        // CR LF and LF CR are one line end each.
        pos = end + 1;
        if (pos < text.size() && isLineEnd(text[pos]) && text[pos] != text[end])
            ++pos;
        // A line end that closes the text adds no empty line after it: "b\n" adds just "b".
        if (pos == text.size())
            break;
    }
    // With kLinesOpenUnlessLf only a final LF closes the line; a text ending in CR, or an empty
    // one, leaves it open for the next call.
    m_lastLineOpen = (options & kLinesLeaveOpen)
                     || ((options & kLinesOpenUnlessLf) && (text.empty() || text.back() != u'\n'));
}

void FileStoreW::addDecodedLine(std::u16string_view text, uint32_t options, bool leaveOpen)
{
    makeLines();
    // Declared outside the block because text may become a view into it and is used after the
    // block. Text without an '&' is appended without this copy.
    std::unique_ptr<StrStoreW> decoded;
    // Both decodings start at an '&'.
    if ((options & (kLinesDecodeReferences | kLinesUnescapeBasic)) && text.find(u'&') != std::u16string_view::npos) {
        decoded = makeLine(text);
        decodeLineText(decoded, options);
        text = decoded->view();
    }
    // The text goes in as one piece: line ends inside it, decoded or not, do not split it.
    appendPiece(text, m_lastLineOpen && m_lines.inarray > 0, false);
    m_lastLineOpen = leaveOpen;
}

void FileStoreW::appendPiece(std::u16string_view piece, bool continueOpen, bool spaceOnContinue)
{
    makeLines();
    if (continueOpen) {
        // A reference to the slot itself, so that a null slot can be filled with a new string the
        // array then owns.
        StrStoreW *&last = m_lines.items[m_lines.inarray - 1];
        if (!last)
            last = new StrStoreW();
        // "a" and "b" become "a b", and "a " and "b" do as well, since a space already there is
        // not doubled. An empty last line gets a leading space, and an empty piece adds nothing.
        if (spaceOnContinue && !piece.empty() && (last->isEmpty() || last->view().back() != u' '))
            last->append(u' ');
        appendUnits(*last, piece);
        return;
    }
    std::unique_ptr<StrStoreW> line = makeLine(piece);
    m_lines.appendPointer(line.get());
    (void)line.release();
}

FileStoreW &FileStoreW::appendLinesFrom(const FileStoreW &other)
{
    // Appending a store to itself would raise the count the loop below runs to, and the loop would
    // not end; a copy has a fixed count.
    if (&other == this) {
        const FileStoreW copy(other);
        return appendLinesFrom(copy);
    }
    makeLines();
    other.makeLines();
    for (uint32_t i = 0; i < other.m_lines.inarray; ++i) {
        const StrStoreW *line = other.m_lines.items[i];
        // A null slot becomes an empty line, so line numbers stay in step with the source.
        auto copy = line ? std::make_unique<StrStoreW>(*line, StrStoreW::kExact) : std::make_unique<StrStoreW>();
        m_lines.appendPointer(copy.get());
        (void)copy.release();
    }
    return *this;
}

const char16_t *FileStoreW::getLine(int index, SpecificLocationW *location)
{
    makeLines();
    // An index out of range or a null slot gives null and leaves the cursor and current line
    // unchanged.
    if (index < 0 || uint32_t(index) >= m_lines.inarray || !m_lines.items[index])
        return nullptr;
    m_lastFetchedLine = index + 1;
    m_cursorLine = index + 1;
    m_cursorColumn = -1;
    if (location) {
        location->span = m_cursorPosition;
        location->line = m_cursorLine;
        location->character = m_cursorColumn;
    }
    m_currentLine = m_lines.items[index]->getString();
    m_currentLinePending = false;
    return m_currentLine;
}

int FileStoreW::lineCount() const noexcept
{
    const int count = int(lineTotal());
    // A line left open may still grow, so it is not counted yet: 3 lines with the last one open
    // give 2.
    return (m_lastLineOpen && count > 0) ? count - 1 : count;
}

const char16_t *FileStoreW::getAllText(StrStoreW &target, uint32_t options) const
{
    if (!(options & kAllTextAppend))
        target.clear();
    const char16_t *separator = (options & kAllTextCrLf) ? u"\r\n" : u"\n";
    // Reads through lineTotal and lineAt without calling makeLines. The separator goes between
    // lines only, so "a" and "b" give "a\nb" with nothing after the last.
    for (uint32_t i = 0; i < lineTotal(); ++i) {
        if (i > 0)
            target.append(separator);
        appendUnits(target, lineAt(i));
    }
    // The target is filled either way; without kAllTextReturn the result is null, which does not
    // mean failure.
    return (options & kAllTextReturn) ? target.getString() : nullptr;
}

int FileStoreW::removeDuplicateLines()
{
    makeLines();
    // The views point into the kept lines. Only a line whose text is already in the set is
    // deleted, so none of them loses its buffer.
    std::unordered_set<std::u16string_view> seen;
    uint32_t kept = 0;
    int removed = 0;
    for (uint32_t i = 0; i < m_lines.inarray; ++i) {
        StrStoreW *line = m_lines.items[i];
        // The first of equal lines stays, and the comparison is case-sensitive. Empty lines and
        // null slots are exempt: "a", "", "a", "" becomes "a", "", "" with 1 removed.
        if (line && !line->isEmpty() && !seen.insert(line->view()).second) {
            // The current line pointer would otherwise lead into the string deleted next.
            if (line->getString() == m_currentLine)
                m_currentLine = nullptr;
            delete line;
            ++removed;
            continue;
        }
        m_lines.items[kept++] = line;
    }
    // The kept pointers have moved down, so the old slots behind them are emptied; otherwise a
    // line could be reached, and freed, through two slots.
    for (uint32_t i = kept; i < m_lines.inarray; ++i)
        m_lines.items[i] = nullptr;
    m_lines.inarray = kept;
    return removed;
}

int FileStoreW::replaceAll(const char16_t *text, const char16_t *replacement)
{
    makeLines();
    int total = 0;
    // Works on each line by itself, so a match reaching across a line end is not found. The loaded
    // text is not changed.
    for (uint32_t i = 0; i < m_lines.inarray; ++i) {
        if (StrStoreW *line = m_lines.items[i])
            total += line->replaceAll(text, replacement);
    }
    return total;
}

bool FileStoreW::containsNonBlankLine() const noexcept
{
    // Stops at the first character that is not blank; a store without lines gives false.
    for (uint32_t i = 0; i < lineTotal(); ++i) {
        for (char16_t c : lineAt(i)) {
            if (!isBlankChar(c))
                return true;
        }
    }
    return false;
}

std::FILE *FileStoreW::openForReading(const char16_t *fileName, const char *mode)
{
    const QByteArray path = QString::fromUtf16(fileName).toUtf8();
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    qx::platform::UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen())
        return nullptr;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return nullptr;
    // A directory can be opened read-only without an error, so it is turned away here. errno is
    // set by hand because loadFile builds its message from it.
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    return qx::platform::openStream(std::move(fd), mode);
}

bool FileStoreW::getFileSize(const char16_t *fileName, uint64_t *size)
{
    if (!fileName || !size)
        return false;
    struct stat st {};
    // stat follows symbolic links, so the size is that of the target. On failure the caller's
    // value is left untouched.
    if (::stat(QString::fromUtf16(fileName).toUtf8().constData(), &st) != 0)
        return false;
    *size = uint64_t(st.st_size);
    return true;
}

// ---- arrays of strings ----

namespace {

std::u16string_view slotView(const void *slot)
{
    // The sort passes the addresses of array slots, so there is one more pointer to follow than
    // for a string. A null slot sorts as an empty text.
    const StrStoreW *s = *static_cast<StrStoreW *const *>(slot);
    return s ? s->view() : std::u16string_view();
}

// Compares UTF-16 units by value and not by any language's order: "Z" (0x5A) comes before "a"
// (0x61).
int compareCase(std::u16string_view a, std::u16string_view b) { return a.compare(b); }

int compareNoCase(const void *a, const void *b)
{
    const StrStoreW *x = *static_cast<StrStoreW *const *>(a);
    const StrStoreW *y = *static_cast<StrStoreW *const *>(b);
    return qx::support::compareNoCase(x ? x->getString() : u"", y ? y->getString() : u"");
}

int ascendingCase(const void *a, const void *b) { return compareCase(slotView(a), slotView(b)); }
// Descending order swaps the arguments and does not negate the result, as negating the smallest
// int would overflow.
int descendingCase(const void *a, const void *b) { return compareCase(slotView(b), slotView(a)); }
int ascendingNoCase(const void *a, const void *b) { return compareNoCase(a, b); }
int descendingNoCase(const void *a, const void *b) { return compareNoCase(b, a); }

} // namespace

void sortStringArrayAscendingCase(PointerArrayManagerT<StrStoreW> &array) { array.sortArray(ascendingCase); }
void sortStringArrayDescendingCase(PointerArrayManagerT<StrStoreW> &array) { array.sortArray(descendingCase); }
void sortStringArrayAscendingNoCase(PointerArrayManagerT<StrStoreW> &array) { array.sortArray(ascendingNoCase); }
void sortStringArrayDescendingNoCase(PointerArrayManagerT<StrStoreW> &array)
{
    array.sortArray(descendingNoCase);
}

void trimStringArrayItems(PointerArrayManagerT<StrStoreW> &array)
{
    const uint32_t length = array.logicalLength();
    // Null slots are skipped, and a string trimmed to nothing keeps its slot, so the length and
    // the positions do not change.
    for (uint32_t i = 0; i < length; ++i) {
        if (StrStoreW *s = array.items[i])
            s->trim();
    }
}

bool stringArrayContains(const PointerArrayManagerT<StrStoreW> &array, std::u16string_view text)
{
    // Counts down with the test before the decrement, so an empty array ends at once although the
    // counter is unsigned. The match is exact and case-sensitive, and a null slot does not match
    // even an empty text.
    for (uint32_t i = array.logicalLength(); i-- > 0;) {
        const StrStoreW *s = array.items[i];
        if (s && s->view() == text)
            return true;
    }
    return false;
}
