/*
 * FileStoreW: a text held as an array of lines, and how the program reads
 * and writes every text file of its own (target lists, user functions,
 * report templates, XML node files, inserter configurations).
 *
 * Reading turns a file's bytes into UTF-16: byte-order marks, a UTF-16 test
 * for text without a mark, a charset declared inside the text, refusal of
 * binary data, a check of the bytes against the chosen encoding; the text is
 * then split into lines at CR, LF and CR LF. Failures never raise: each one
 * stores a code and message in the store's ErrorStoreW and the loader returns
 * kJyxFailure.
 *
 * Writing puts every line, followed by a separator, into a file or stream in
 * ANSI, UTF-8, UTF-16 LE/BE or any code page, with or without a mark. Whole
 * files are written through a temporary file and a rename; appends append.
 *
 * The store also carries a reading cursor (line and column) with the
 * scanning operations the XML node reader is built on, and the document-kind
 * tests (documentkind.h). The members are declared here in sections and
 * defined in filestorew.cpp (reading), filestorew_detect.cpp (charsets),
 * filestorew_write.cpp (writing), textcursor.cpp and documentkind.cpp.
 *
 * A store belongs to one thread.
 */
#pragma once

#include "support/errorstorew.h"
#include "support/pointerarraymanager.h"
#include "support/specificlocationw.h"
#include "support/strstoreexw.h"
#include "support/strstorew.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class FileStoreW {
public:
    // ---- error codes stored by loading and writing ----
    static constexpr int32_t kErrorCannotOpen = 2006040600;
    static constexpr int32_t kErrorSeekEnd = 2006040601;
    static constexpr int32_t kErrorTell = 2006040602;
    static constexpr int32_t kErrorSeekStart = 2006040603;
    static constexpr int32_t kErrorRead = 2006040604;
    static constexpr int32_t kErrorNoMemory = 2006040605;
    static constexpr int32_t kErrorNullFile = 9805261;
    static constexpr int32_t kErrorBinary = 2016103100;
    static constexpr int32_t kErrorAnsiCheck = 2017030305;
    static constexpr int32_t kErrorUtf8Check = 2017022700;
    static constexpr int32_t kErrorConversion = 2012072400;
    static constexpr int32_t kErrorWriteOpenRetried = 2011072604;
    static constexpr int32_t kErrorWriteOpen = 2016062100;

    // ---- options of loading (loadFile, loadFileEx, setStringFromCodePage) ----
    static constexpr uint32_t kLoadCrCrLfAsCr = 0x1;        // "\r\r\n" becomes one "\r"
    static constexpr uint32_t kLoadNoUtf16Test = 0x2;       // no UTF-16 test without a mark
    static constexpr uint32_t kLoadDeclaredCharset = 0x4;   // no code page, no mark: a declared charset
    static constexpr uint32_t kLoadRetryOpen = 0x8;         // up to 5 opens, 200 ms apart (loadFile)
    static constexpr uint32_t kLoadAnsiAsUtf8 = 0x10;       // ANSI becomes UTF-8
    static constexpr uint32_t kLoadPrefixOnly = 0x20;       // only the first kPrefixBytes bytes
    static constexpr uint32_t kLoadRefuseBinary = 0x40;     // any zero byte fails with kErrorBinary
    static constexpr uint32_t kLoadNoEncodingCheck = 0x2000; // bytes not checked against the encoding
    // The bits loadFileEx passes on.
    static constexpr uint32_t kLoadExOptions = 0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x40 | 0x2000;
    // Bytes read with kLoadPrefixOnly; bytes charset sniffing looks at.
    static constexpr uint32_t kPrefixBytes = 2048;
    static constexpr uint32_t kSniffBytes = 1024;
    // Open tries of kLoadRetryOpen and of whole-file writes, and the pause.
    static constexpr int kOpenTries = 5;
    static constexpr int kRetryPauseMs = 200;

    // ---- options of addStringAsLines ----
    static constexpr uint32_t kLinesLeaveOpen = 0x1;        // the next call continues the last line
    static constexpr uint32_t kLinesUnescapeBasic = 0x2;    // "&amp;", "&lt;", "&gt;" to characters
    static constexpr uint32_t kLinesOpenUnlessLf = 0x4;     // open when empty or not ending with LF
    static constexpr uint32_t kLinesDecodeReferences = 0x8; // every character reference (2 ignored)
    static constexpr uint32_t kLinesSpaceOnContinue = 0x10; // a space before continued text
    static constexpr uint32_t kLinesForgetOpen = 0x20;      // never continue an earlier open line

    // ---- options of getAllText and clear ----
    static constexpr uint32_t kAllTextCrLf = 0x2;   // "\r\n" between lines instead of "\n"
    static constexpr uint32_t kAllTextReturn = 0x4; // return the target's text
    static constexpr uint32_t kAllTextAppend = 0x8; // keep what the target holds
    static constexpr uint32_t kClearKeepErrors = 0x1;

    // Kinds of the first line end (getFirstLineEnd).
    static constexpr int32_t kLineEndNone = 0;
    static constexpr int32_t kLineEndCr = 1;
    static constexpr int32_t kLineEndLf = 2;
    static constexpr int32_t kLineEndCrLf = 3;

    // Byte-order-mark kinds of detectFileCharset and codePageToFileEncoding.
    static constexpr int32_t kMarkNone = 0;
    static constexpr int32_t kMarkUtf8 = 1;
    static constexpr int32_t kMarkUtf16Be = 2;
    static constexpr int32_t kMarkUtf16Le = 4;
    static constexpr int32_t kMarkAbsent = 8;

    // No lines, no errors, cursor unset, code page 0 (ANSI), mark flag on.
    FileStoreW();
    // As operator=.
    FileStoreW(const FileStoreW &other);
    ~FileStoreW();
    // Copies lines, errors, name, state, code page, mark flag and texts.
    FileStoreW &operator=(const FileStoreW &other);

    // ---- reading (filestorew.cpp) ----

    // Opens fileName (a native path; "\"name\"" opens name) with mode ("rb")
    // and loads it with loadFileEx. Returns 1, or kJyxFailure: a null name,
    // an open failure (kErrorCannotOpen; the lines already held stay), or a
    // failure of loadFileEx.
    int loadFile(const char16_t *fileName, const char *mode, int32_t codePage, uint32_t options);
    // Clears the store (keeping the sniffing mode), reads the whole open file
    // and decodes it (codePage -1: detect), then splits the lines. Returns 1,
    // or kJyxFailure with the store empty but for its errors. The file is
    // closed when closeAfter, whatever the result.
    int loadFileEx(std::FILE *file, bool closeAfter, int32_t codePage, uint32_t options);
    // Decodes bytes into the store's text (not into lines). length counts two
    // zero bytes that end the data. codePage -1 detects. Sets the code page
    // and the mark flag. Returns 1 or kJyxFailure (error stored).
    int setStringFromCodePage(const char *bytes, int64_t length, int32_t codePage, uint32_t options);
    // Rebuilds the lines from the store's text (CR, LF and CR LF end lines).
    void splitTextIntoLines();
    // Appends a text as lines (kLines* options). The store takes the string
    // over; null counts as the empty text.
    void addStringAsLines(std::unique_ptr<StrStoreW> text, uint32_t options);
    // The same for a borrowed text; kLinesUnescapeBasic and
    // kLinesDecodeReferences work on a copy.
    void addStringAsLines(std::u16string_view text, uint32_t options);
    // Appends copies of the other store's lines. Returns this store.
    FileStoreW &appendLinesFrom(const FileStoreW &other);
    // The line's text, or null for a missing line; moves the cursor to the
    // start of the line and fills location (when given) from the cursor.
    // The pointer stays valid until the line is removed or the store cleared.
    const char16_t *getLine(int index, SpecificLocationW *location = nullptr);
    // The number of complete lines (an open last line is not counted).
    int lineCount() const noexcept;
    // Joins the lines with "\n" (kAllTextCrLf: "\r\n"), none after the last,
    // into target (emptied unless kAllTextAppend). Returns target's text with
    // kAllTextReturn, else null.
    const char16_t *getAllText(StrStoreW &target, uint32_t options) const;
    // Removes every later copy (same text, same case) of a non-empty line.
    // Returns the number removed.
    int removeDuplicateLines();
    // Replaces text by replacement in every line (case-sensitive). Returns
    // the total number of replacements.
    int replaceAll(const char16_t *text, const char16_t *replacement);
    // Empties the store: no lines, texts, name; cursor at line 1; code page
    // 0; mark flag on. Errors go unless kClearKeepErrors.
    void clear(uint32_t options = 0);
    // Whether some line holds a character other than tab, LF, FF, CR and
    // space.
    bool containsNonBlankLine() const noexcept;

    // Looks at the first kSniffBytes bytes of a file: a byte-order mark, or
    // (options bit 0) UTF-16 without one, or a declared charset. Returns the
    // code page or -1 (also when the file cannot be opened); *markKind (when
    // given) receives the kMark* kind (kMarkAbsent without a mark).
    static int32_t detectFileCharset(const char16_t *fileName, int32_t sniffingMode, int32_t *markKind,
                                     uint32_t options);
    // The same on a caller's bytes (all of them: pass the first kSniffBytes
    // to look as far as detectFileCharset does).
    static int32_t detectCharsetInBuffer(const char *bytes, int64_t length, int32_t sniffingMode,
                                         int32_t *markKind = nullptr, uint32_t options = 0);
    // A file's whole size into *size; false when the file cannot be
    // examined.
    static bool getFileSize(const char16_t *fileName, uint64_t *size);
    // The charset declared at the start of 8-bit text (an XML declaration,
    // "@charset" of a style sheet, or with sniffing mode 1 or an HTML or PHP
    // beginning a <meta> charset), anywhere in the bytes given; -1 when none
    // is declared or the name is unknown.
    static int32_t declaredCharset(const char *bytes, size_t size, int32_t sniffingMode);
    // The UTF-16 test for text without a mark (in place of the platform's
    // text-Unicode test): looking at the first 256 units, true when the data
    // begin FF FE (*signature set), or when at least half of the units read
    // little-endian are zero-extended ASCII-like (high byte 0, low byte not)
    // and they outnumber the units that are so only read big-endian.
    // Big-endian text, 8-bit text with stray NULs and runs of NULs fail; so
    // do odd sizes and sizes below 2.
    static bool looksLikeUtf16(const char *bytes, size_t size, bool *signature);

    // ---- state ----

    // The lines (owned strings; a slot may be null only by a caller's doing).
    PointerArrayManagerT<StrStoreW> &lines()
    {
        makeLines();
        return m_lines;
    }
    const PointerArrayManagerT<StrStoreW> &lines() const
    {
        makeLines();
        return m_lines;
    }
    // The errors, null until the first one.
    ErrorStoreW *getErrors() noexcept { return m_parts ? m_parts->errors.get() : nullptr; }
    const ErrorStoreW *getErrors() const noexcept { return m_parts ? m_parts->errors.get() : nullptr; }
    // The code of the last error, 0 when there is none.
    int32_t getErrorCode() const noexcept { return getErrors() ? getErrors()->getCode() : 0; }
    // Adds an error (creating the error store).
    void addError(int32_t code, const char16_t *text);
    // The text of the last load (every line, line ends included).
    const StrStoreExW &getText() const;
    // The text of the line last fetched with getLine (null before).
    const char16_t *getCurrentLine() const;
    // Length of the text last loaded, -1 before a load.
    int32_t getLoadedLength() const noexcept { return m_loadedLength; }
    // Index + 1 of the line last fetched, -1 before.
    int32_t getLastFetchedLine() const noexcept { return m_lastFetchedLine; }
    // Whether the last line is left open for continuation.
    bool isLastLineOpen() const noexcept { return m_lastLineOpen; }
    const StrStoreW &getFileName() const noexcept;
    // The code page the text was read in (0 ANSI); the default for writing.
    int32_t getCodePage() const noexcept { return m_codePage; }
    void setCodePage(int32_t codePage) noexcept { m_codePage = codePage; }
    // The text came with a byte-order mark; writing adds one by default.
    bool hasByteOrderMark() const noexcept { return m_byteOrderMark; }
    void setByteOrderMark(bool on) noexcept { m_byteOrderMark = on; }
    // Sniffing mode of the charset detection (1: look for <meta charset>).
    int32_t getSniffingMode() const noexcept { return m_sniffingMode; }
    void setSniffingMode(int32_t mode) noexcept { m_sniffingMode = mode; }
    // Line end of the first line (kLineEnd*).
    int32_t getFirstLineEnd() const noexcept { return m_firstLineEnd; }

    // ---- writing (filestorew_write.cpp) ----

    // Takes one piece of a file being written; false stops the writing.
    using PieceSink = std::function<bool(const char *bytes, qsizetype size)>;

    // Options of writing.
    static constexpr uint32_t kWriteUtf16Le = 0x1;
    static constexpr uint32_t kWriteAnsi = 0x2;
    static constexpr uint32_t kWriteAppend = 0x4;        // "ab"; never a mark
    static constexpr uint32_t kWriteUtf8 = 0x8;
    static constexpr uint32_t kWriteUtf16Be = 0x10;
    static constexpr uint32_t kWriteAnsiAsUtf8 = 0x20;
    static constexpr uint32_t kWriteAnsiAsUtf16Le = 0x40;
    static constexpr uint32_t kWriteDeleteLines = 0x80;  // delete the lines afterwards
    static constexpr uint32_t kWriteNoMark = 0x100;
    static constexpr uint32_t kWriteAnsiAsUtf8NoMark = 0x200;
    // The file gets mode 0600 (an existing one is narrowed to it): for files
    // that may hold credentials, such as target lists with web requests.
    static constexpr uint32_t kWritePrivate = 0x10000;

    // Writes every line followed by separator (null: "\r\n") to stream in
    // the code page (-1: the store's); mark -1 takes the store's flag, any
    // other value replaces it (0 off). kWriteAppend turns the mark off.
    // Returns 0, or -1 when the stream reports a write error. Raises
    // JyxException "FileStoreW::writeFileEx(): line is NULL" at an empty
    // slot (the lines before it stay written).
    int writeFileEx(std::FILE *stream, int32_t codePage, int mark, const char16_t *separator, uint32_t options);
    // Chooses the code page and mark from the store and the options
    // (kWrite*), then writeFileEx.
    int writeToStream(std::FILE *stream, const char16_t *separator, uint32_t options);
    // Writes the store to a file (kWriteAppend: appends, one try; otherwise
    // the whole file through a temporary file, up to kOpenTries tries).
    // Returns writeFileEx's result, or -1 with kErrorWriteOpenRetried stored.
    int writeToFile(const char16_t *fileName, int32_t codePage, int mark, const char16_t *separator,
                    uint32_t options);
    // One try, code page and mark chosen as writeToStream does. Returns 0,
    // -1 with kErrorWriteOpen stored, or -2 when the writing failed.
    int writeFile(const char16_t *fileName, const char16_t *separator, uint32_t options);
    // The byte-order-mark kind a code page is written with: 1200 -> 4,
    // 1201 -> 2, 65001 -> 1, others 0.
    static void codePageToFileEncoding(int32_t codePage, int32_t *kind);

    // ---- text cursor (textcursor.cpp) ----
    // The cursor is (line L from 1, column C from 1; C -1 is the start of
    // the line). The current character is unit max(C - 1, 0) of line L, the
    // terminator at the end of the line. White space is the C library's
    // (isCWhiteSpace). Operations marked "option 1" do nothing without it.

    // Option of several scanning operations: do the work (callers pass it).
    static constexpr uint32_t kScan = 0x1;
    // matchesAt: skip white space first / move behind a match.
    static constexpr uint32_t kMatchSkipWhiteSpace = 0x1;
    static constexpr uint32_t kMatchMove = 0x2;
    // peekNextChar: the first character after the current one that is not
    // white space.
    static constexpr uint32_t kPeekSkipWhiteSpace = 0x1;
    // readUntilTextEx: collapse white space / go on across lines.
    static constexpr uint32_t kUntilCollapse = 0x2;
    static constexpr uint32_t kUntilAcrossLines = 0x4;
    // readToken modes.
    static constexpr int kTokenWord = 0;
    static constexpr int kTokenXmlName = 1;

    int32_t getCursorLine() const noexcept { return m_cursorLine; }
    int32_t getCursorColumn() const noexcept { return m_cursorColumn; }
    // Values of 1 or more replace the line, the column.
    void setCursor(int32_t line, int32_t column) noexcept;
    // Makes the pointed character of the current line current.
    void setCursorToPointer(const char16_t *position);
    // The current character; 0 without a current line.
    char16_t currentChar() const noexcept;
    // The current character within its line; null without a current line.
    const char16_t *currentText() const;
    // The character after the current one (kPeekSkipWhiteSpace: the first
    // one that is not white space on the line); 0 at the end of the line.
    char16_t peekNextChar(uint32_t options) const noexcept;
    // Below the last line: false; beyond it: true; on it: whether the
    // current character is the terminator.
    bool isAtEnd() const noexcept;
    // Skips white space across lines to the next other character. 1 when the
    // lines run out first (the cursor does not move), else 0.
    int skipWhiteSpace() noexcept;
    // Whether the current line continues with text (kMatchSkipWhiteSpace:
    // after white space on the line); kMatchMove moves behind a match.
    bool matchesAt(const char16_t *text, uint32_t options) noexcept;
    // Option 1: whether ch / text occurs on the line after the current
    // character. The cursor does not move.
    bool charAheadOnLine(char16_t ch, uint32_t options) const noexcept;
    bool textAheadOnLine(const char16_t *text, uint32_t options) const noexcept;
    // Reads the next token into target after white space across lines: a
    // quoted value (without quotes; line breaks inside become one space),
    // one of / < = >, or a name (kTokenXmlName: an XML name, or the single
    // character that cannot start one; kTokenWord: any first character and
    // the letters, digits and '-' after it). The cursor moves behind it.
    // Empty at the end of the text.
    void readToken(StrStoreW &target, int mode);
    // Option 1: the text from the current character up to the next ch after
    // it on this line; the cursor moves onto ch. False when there is none
    // (the cursor then stands at the start of the line).
    bool readUntilCharOnLine(StrStoreExW &target, char16_t ch, uint32_t options);
    // Option 1: the text from the current character up to text, on this line
    // (kUntilAcrossLines: across lines, each line break as one space);
    // kUntilCollapse collapses white space. The cursor moves behind text.
    // Returns 1 found, 0 not found (target emptied), -2 for a null text.
    int readUntilTextEx(StrStoreExW &target, const char16_t *text, uint32_t options);
    // Option 1: the text from the current character up to ch across lines
    // into target (when given; cleared first) as lines, the last one left
    // open, each decoded by kLinesUnescapeBasic or kLinesDecodeReferences
    // in options (line breaks the decoding makes stay in their line). The
    // cursor stops on ch or at the end. Returns 0.
    int readUntilChar(FileStoreW *target, char16_t ch, uint32_t options);
    // The same up to text; the cursor moves behind it. Returns 0, -1 without
    // a target, -2 for a null text, -3 when the lines run out first.
    int readUntilText(FileStoreW *target, const char16_t *text, uint32_t options);

    // ---- document kind tests (documentkind.cpp) ----

    // The first line that decides looksLikeCSSLine decides; false when none.
    bool looksLikeCSS() const;
    // Some line holds "<!doctype" or "<html" (case ignored).
    bool containsHTMLMarkup() const;
    // The first line starting with "function" (true) or holding '<' or '{'
    // (false) decides; false when none.
    bool looksLikeJavaScript() const;
    // The first non-blank line begins with "<?xml" after its white space.
    bool beginsWithXmlDeclaration() const;

private:
    // Opens a native path for reading (fdopen with mode). Directories are
    // refused (EISDIR), a FIFO does not block the open, and a write mode
    // fails instead of truncating. Null with errno set on failure.
    static std::FILE *openForReading(const char16_t *fileName, const char *mode);
    // Reads the whole open file in one read and decodes it. Returns 1 or
    // kJyxFailure with the error stored.
    int loadWholeFile(std::FILE *file, int32_t codePage, uint32_t options);
    // Decodes size bytes by the rules of setStringFromCodePage; truncated: a
    // prefix of a longer file (a sequence cut at its end is dropped).
    int decodeBytes(const char *bytes, size_t size, int32_t codePage, uint32_t options, bool truncated);
    // The encoding check for ANSI (no NUL bytes) and UTF-8 (well-formed);
    // false with the error stored.
    bool passesEncodingCheck(const char *bytes, size_t size, int32_t codePage);
    // Decodes into the text with the code page; false when the conversion
    // failed.
    bool convertBytes(const char *bytes, size_t size, int32_t codePage);
    void clearState(uint32_t options, bool keepSniffingMode);
    // Appends a piece of a line, decoded by options (kLinesDecodeReferences,
    // kLinesUnescapeBasic), as one line or to the open last line; line breaks
    // the decoding makes stay inside the line, so the text survives writing
    // (which writes them as references) and reading again.
    void addDecodedLine(std::u16string_view text, uint32_t options, bool leaveOpen);
    // Appends one piece of text without line ends as a line (or to the open
    // last line).
    void appendPiece(std::u16string_view piece, bool continueOpen, bool spaceOnContinue);
    // The text to change: the lines still read from it are made first.
    StrStoreExW &textStore();
    // A load keeps its lines as spans of the text until some member needs
    // them as strings (the cursor reads the spans): a node file is read
    // without a string per line. Makes the strings of pending spans.
    void makeLines() const;
    // The number of lines, and line index (from 0, below the number) as
    // text; hasLine: the slot is not null.
    inline uint32_t lineTotal() const noexcept;
    inline std::u16string_view lineAt(uint32_t index) const noexcept;
    inline bool hasLine(uint32_t index) const noexcept;
    // Whether the cursor stands on a line, and that line's text (empty when
    // none).
    inline bool hasCursorLine() const noexcept;
    inline std::u16string_view cursorLine() const noexcept;
    // getLine for the cursor's line; a pending line stays a span.
    void fetchCursorLine();
    // Index of the current character in the cursor's line.
    inline uint32_t cursorIndex() const noexcept;
    // Puts the cursor on unit index of line (1-based).
    void moveCursor(int32_t line, uint32_t index) noexcept;
    // Shared walk of readUntilChar and readUntilText.
    int readUntilAcrossLines(FileStoreW *target, std::u16string_view pattern, uint32_t options, bool moveBehind);
    // A negative code page to write with becomes the store's, else ANSI.
    int32_t resolveWriteCodePage(int32_t codePage) const noexcept;
    // Applies a mark argument to the flag; whether a mark is written.
    bool resolveWriteMark(int mark, uint32_t options) noexcept;
    // The code page and mark writeToStream chooses for the options.
    void chooseStreamEncoding(uint32_t options, int32_t *codePage, int *mark) const noexcept;
    // Appends the bytes of the lines (each followed by the separator) in the
    // code page to out, after a mark when asked and the code page has one.
    // False for a code page that cannot be written. Raises at a NULL slot,
    // the bytes before it left in out.
    bool encodeLines(QByteArray &out, int32_t codePage, bool mark, const char16_t *separator) const;
    // The same bytes handed to put in pieces of some tens of kilobytes, so a
    // large file is written without holding all of it; false also when put
    // refuses a piece.
    bool encodeLinesInPieces(int32_t codePage, bool mark, const char16_t *separator, const PieceSink &put) const;

    // Where one pending line stands in the text.
    struct LineSpan {
        uint32_t start;
        uint32_t length;
    };

    // What only a loaded store has (made on first use): a store is also the
    // part of each multi-line text node, and a tree holds many.
    struct LoadedParts {
        StrStoreW_NoPreAlloc fileName;
        std::vector<LineSpan> lineSpans;     // the lines not made yet (m_linesPending)
        std::unique_ptr<ErrorStoreW> errors; // created on the first error
        std::unique_ptr<StrStoreExW> text;   // the text of the last load, made on first use
    };
    LoadedParts &loadedParts();
    // Drops every line, the ones not made yet included.
    void clearLines();

    mutable PointerArrayManagerT<StrStoreW> m_lines; // owned lines, without line ends
    mutable const char16_t *m_currentLine = nullptr; // the line last fetched, not owned
    mutable std::unique_ptr<LoadedParts> m_parts;
    int32_t m_loadedLength = -1;                     // state entry 0
    int32_t m_lastFetchedLine = -1;                  // state entry 1
    bool m_lastLineOpen = false;                     // state entry 2
    bool m_byteOrderMark = true;
    mutable bool m_linesPending = false;             // the lines are m_parts->lineSpans
    mutable bool m_currentLinePending = false;       // fetched while its line was a span
    int32_t m_cursorPosition = -1;             // copied into location records
    int32_t m_cursorLine = -1;
    int32_t m_cursorColumn = -1;
    int32_t m_codePage = 0;
    int32_t m_sniffingMode = 0;
    int32_t m_firstLineEnd = kLineEndNone;
};

// ---- the lines as the cursor reads them (hot: inline) ----

inline uint32_t FileStoreW::lineTotal() const noexcept
{
    return m_linesPending ? uint32_t(m_parts->lineSpans.size()) : m_lines.inarray;
}

inline std::u16string_view FileStoreW::lineAt(uint32_t index) const noexcept
{
    if (m_linesPending) {
        const LineSpan &span = m_parts->lineSpans[index];
        return {m_parts->text->getString() + span.start, span.length};
    }
    const StrStoreW *line = m_lines.items[index];
    return line ? line->view() : std::u16string_view();
}

inline bool FileStoreW::hasLine(uint32_t index) const noexcept
{
    return m_linesPending || m_lines.items[index];
}

inline bool FileStoreW::hasCursorLine() const noexcept
{
    return m_cursorLine >= 1 && uint32_t(m_cursorLine) <= lineTotal() && hasLine(uint32_t(m_cursorLine - 1));
}

inline std::u16string_view FileStoreW::cursorLine() const noexcept
{
    return hasCursorLine() ? lineAt(uint32_t(m_cursorLine - 1)) : std::u16string_view();
}

inline uint32_t FileStoreW::cursorIndex() const noexcept
{
    const std::u16string_view line = cursorLine();
    const uint32_t index = m_cursorColumn > 1 ? uint32_t(m_cursorColumn - 1) : 0;
    return std::min(index, uint32_t(line.size()));
}

// Sorts the strings by their units (Case) or by folded units (NoCase), with
// PointerArrayManagerT::sortArray.
void sortStringArrayAscendingCase(PointerArrayManagerT<StrStoreW> &array);
void sortStringArrayDescendingCase(PointerArrayManagerT<StrStoreW> &array);
void sortStringArrayAscendingNoCase(PointerArrayManagerT<StrStoreW> &array);
void sortStringArrayDescendingNoCase(PointerArrayManagerT<StrStoreW> &array);
// Trims C white space at both ends of every string.
void trimStringArrayItems(PointerArrayManagerT<StrStoreW> &array);
// Whether some string equals text (same length and case), searched from the
// end.
bool stringArrayContains(const PointerArrayManagerT<StrStoreW> &array, std::u16string_view text);
