/*
 * StrStoreW: the program's string type. A growable, owned, NUL-terminated
 * UTF-16 text whose length and capacity are held beside it, so appending and
 * measuring never scan. Surrogate pairs are two units; nothing here treats
 * them as one.
 *
 * Invariant: when the buffer exists, length < capacity and buffer[length] is
 * NUL. A string without a buffer (length 0, capacity 0) reads as the empty
 * text; its first write allocates. Growth by append takes slack that grows
 * with the text; every other setter grows exactly to what it needs.
 *
 * Allocation failures raise EOutOfMemoryError whose message is the failing
 * member's signature. Members of further concerns (code pages, encoders,
 * search, trimming, text tests, words) are declared in their own sections of
 * the class and defined in strstorew_<concern>.cpp.
 */
#pragma once

#include "support/jyxexception.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class StrStoreW {
public:
    // Constructor flag word; only bit 0 has a meaning.
    using flags_t = uint32_t;
    // Capacity exactly length + 1 instead of the default rule.
    static constexpr flags_t kExact = 1;
    // Capacity of a default-built string and the floor of the text
    // constructors.
    static constexpr uint32_t kDefaultCapacity = 32;

    // Empty, capacity 32.
    StrStoreW();
    // The text (null = empty) in a buffer of `size` units (0 taken as 1),
    // grown exactly when the text needs more.
    StrStoreW(size_t size, const char16_t *text);
    // Empty with capacity `size` (0 taken as 1); the int is ignored.
    StrStoreW(int unused, size_t size);
    // An ANSI text (Windows-1252) converted to UTF-16; capacity 32, grown as
    // needed.
    explicit StrStoreW(const char *text);
    // Copy of the text (null = empty); capacity length + 1, at least 32.
    StrStoreW(const char16_t *text);
    // As above; with kExact the capacity is exactly length + 1.
    StrStoreW(const char16_t *text, flags_t flags);
    // Units start..end inclusive (empty when end < start), cut at the first
    // NUL inside the range; capacity count + 1 (at least 32 unless kExact).
    StrStoreW(const char16_t *start, const char16_t *end, flags_t flags);
    // The value as "%lf" would format it (C locale).
    explicit StrStoreW(double value);
    // The one character.
    explicit StrStoreW(char16_t ch);
    // The value formatted "%d".
    explicit StrStoreW(int32_t value);
    // The value formatted "%u".
    explicit StrStoreW(uint32_t value);
    // Copy of *source (null = empty, capacity 32). Capacity: exact with
    // kExact, else the source's; a source without a buffer gives none.
    StrStoreW(const StrStoreW *source, flags_t flags);
    // Copy; keeps the source's capacity unless that is more than twice the
    // length (then exactly length + 1). No source buffer: no buffer.
    StrStoreW(const StrStoreW &source);
    // Copy of a Qt string; capacity length + 1.
    explicit StrStoreW(const QString &text);
    // Copy; kExact makes the capacity exactly length + 1.
    StrStoreW(const StrStoreW &source, flags_t flags);
    // Takes the source's buffer; the source is left without a buffer.
    StrStoreW(StrStoreW &&source) noexcept;
    ~StrStoreW();

    // Copies the source's text into this buffer when it fits, else sets it
    // with setStringAndStringLength. Self-assignment does nothing.
    StrStoreW &operator=(const StrStoreW &source);
    // Swaps with the source (which keeps this string's old buffer).
    StrStoreW &operator=(StrStoreW &&source) noexcept;

    // ---- reading ----

    // The text; never null (the empty text when there is no buffer). Valid
    // until the next change of the string.
    const char16_t *getString() const noexcept { return buffer ? buffer : u""; }
    // The buffer itself, null when there is none.
    char16_t *getBuffer() noexcept { return buffer; }
    const char16_t *getBuffer() const noexcept { return buffer; }
    uint32_t getStringLength() const noexcept { return length; }
    uint32_t getCapacity() const noexcept { return capacity; }
    bool isEmpty() const noexcept { return length == 0; }
    bool hasBuffer() const noexcept { return buffer != nullptr; }

    // Views without copying, valid until the next change of the string.
    std::u16string_view view() const noexcept { return {getString(), length}; }
    QStringView toQStringView() const noexcept { return QStringView(getString(), qsizetype(length)); }
    // A Qt copy of the text.
    QString toQString() const { return toQStringView().toString(); }

    // ---- setters ----

    // The text up to its NUL; null sets the empty text; the own buffer does
    // nothing. Raises EOutOfMemoryError "StrStoreW::setString()".
    StrStoreW &setString(const char16_t *text);
    // Sets the text of a Qt string or view.
    StrStoreW &setQString(QStringView text);
    // The text of n units (n < 0: measured), terminated right after them:
    // copies n + 1 units. Null sets the empty text; the own buffer with n -1
    // or the current length does nothing. A short text in a large buffer lets
    // it fall back to 1024 units.
    StrStoreW &setStringAndStringLength(const char16_t *text, int n);
    // Exactly n units of a text that need not be terminated there. On an
    // allocation failure the string is left empty without a buffer.
    StrStoreW &setStringAndStringLength_NoTerminatingNull(const char16_t *text, uint32_t n);
    // Units start..end inclusive, trailing NULs of the range dropped; empty
    // for end < start, a null start or a start on a NUL.
    StrStoreW &setStringFromRange(const char16_t *start, const char16_t *end);
    // Takes ownership of a block from qx::support::jyxMalloc holding a
    // terminated text of `len` units; capacity becomes len + 1. Null only
    // clears the string.
    StrStoreW &adoptBuffer(char16_t *block, uint32_t len);
    // Writes NUL at 0 and sets the length to 0; keeps the capacity.
    void clear() noexcept;
    // Swaps buffer, length and capacity with another string (how operations
    // that rebuild a text take over their result).
    void swap(StrStoreW &other) noexcept;

    // ---- appending ----

    // Appends n units of text (n < 0: up to its NUL). Nothing for a null
    // text, a NUL first unit or n 0. With dropTrailingNulls, NULs at the end
    // of the counted range are left out. The text may lie inside this string.
    // Raises EOutOfMemoryError "StrStoreW::append()", string unchanged.
    StrStoreW &append(const char16_t *text, int n, bool dropTrailingNulls = false)
    {
        // The common case inline: a counted text that fits in place.
        if (!dropTrailingNulls && n > 0 && text && text[0] && uint64_t(length) + uint32_t(n) < capacity) {
            std::memmove(buffer + length, text, size_t(n) * sizeof(char16_t));
            length += uint32_t(n);
            buffer[length] = 0;
            return *this;
        }
        return appendGeneral(text, n, dropTrailingNulls);
    }
    StrStoreW &append(const char16_t *text) { return append(text, -1); }
    StrStoreW &append(char16_t ch)
    {
        if (ch && length + 1 < capacity) {
            buffer[length++] = ch;
            buffer[length] = 0;
            return *this;
        }
        return appendGeneral(&ch, 1, false);
    }
    StrStoreW &append(const StrStoreW &other);
    StrStoreW &operator+=(const char16_t *text) { return append(text, -1); }
    StrStoreW &operator+=(char16_t ch) { return append(&ch, 1); }
    StrStoreW &operator+=(const StrStoreW &other) { return append(other); }
    // Appends an ANSI text (appendA).
    StrStoreW &operator+=(const char *text);
    // Puts the text in front; new capacity text length + old length + 32.
    // Null does nothing.
    StrStoreW &prepend(const char16_t *text);
    // Appends ", " (unless empty or already ending with ", ") and the item;
    // nothing for an empty item.
    StrStoreW &appendCommaSeparated(const StrStoreW &item);
    // Appends count copies of ch; count < 1 does nothing.
    StrStoreW &appendRepeatedChar(char16_t ch, int count);
    // Appends the exception's class name, ": " and its message.
    StrStoreW &appendExceptionText(const JyxException &e);

    // ---- capacity and length ----

    // n is the new length plus one (0 does nothing). Grows exactly to n when
    // needed; the first n - 1 units keep what the buffer held, unit n - 1
    // becomes NUL. Raises EOutOfMemoryError "StrStoreW::setStringLength()".
    StrStoreW &setStringLength(uint32_t n);
    // As above, the first n - 1 units set to fill.
    StrStoreW &setStringLength(uint32_t n, char16_t fill);
    // Room for `more` units after the text, the text unchanged: what they
    // need and, when the buffer must grow, half the length again, up to
    // maxCapacity units. For callers that build a long text in many small
    // appends, whose own slack stops growing at 100000 units. Nothing when
    // even the need is beyond what a text can hold (the appends say so).
    void reserveGrowingByHalf(uint32_t more, uint64_t maxCapacity);
    // When the capacity exceeds 1024 and needed is below 128, reallocates to
    // exactly 1024 units and empties the text. On a failure the string is
    // left empty without a buffer and EOutOfMemoryError is raised.
    void unAllocate(uint32_t needed);
    // Reallocates the buffer to exactly length + 1 units.
    StrStoreW &shrinkToFit();
    // Cuts the last n units (n <= 0: nothing; n >= length: empties).
    StrStoreW &removeLastChars(int n);

protected:
    // Leaves the buffer absent (StrStoreW_NoPreAlloc).
    struct NoAllocation {};
    explicit StrStoreW(NoAllocation) noexcept {}

    char16_t *buffer = nullptr;  // owned; may be absent
    uint32_t length = 0;         // units before the terminator
    uint32_t capacity = 0;       // units in the buffer, terminator included

private:
    // The setter behind setString and setStringAndStringLength (n < 0:
    // measure); failMessage names the public member.
    void assign(const char16_t *text, int64_t n, const char16_t *failMessage);
    // append() beyond its inline fast path.
    StrStoreW &appendGeneral(const char16_t *text, int n, bool dropTrailingNulls);
    // Appends n units (n > 0, text[0] not NUL already checked).
    void appendUnits(const char16_t *text, uint32_t n);
    // Reallocates to exactly newCapacity units keeping the units that fit;
    // raises EOutOfMemoryError(failMessage) and leaves the string unchanged on
    // failure. Does not touch length or the terminator.
    void reallocExact(uint64_t newCapacity, const char16_t *failMessage);
    // Frees the buffer and leaves the string without one.
    void release() noexcept;
    // Initialises an unallocated string with count units of text in a buffer
    // of newCapacity units; on failure raises EOutOfMemoryError(failMessage)
    // with length and capacity 0.
    void initFrom(const char16_t *text, uint32_t count, uint64_t newCapacity, const char16_t *failMessage);
    // Sets a number's decimal form (ASCII) into a 32-unit buffer, or larger.
    void initFromAscii(std::string_view ascii, const char16_t *failMessage);
    // The append growth path: reallocates to needed + slack (slack chosen by
    // the current length). Raises EOutOfMemoryError "StrStoreW::append()".
    void growForAppend(uint64_t needed);

public:
    // ---- code pages, UTF-8 and numbers (strstorew_codepages.cpp) ----
    // Option of setStringFromCodePage: append instead of replacing.
    static constexpr uint32_t kAppendConverted = 1;
    // Normalisation forms of normalizeUnicode (the platform's numbering).
    static constexpr int kNormFormC = 1;
    static constexpr int kNormFormD = 2;
    static constexpr int kNormFormKC = 5;
    static constexpr int kNormFormKD = 6;

    // Converts an ANSI (Windows-1252) text of n bytes (n < 0: to its NUL) and
    // sets it, cut at its first NUL; null or empty sets the empty text.
    StrStoreW &setStringAndStringLength(const char *text, int n);
    // Converts an ANSI text of n bytes (n < 0: to its NUL), cut at its first
    // NUL, and appends it; null does nothing.
    StrStoreW &appendA(const char *text, int n = -1);
    // Clears the string, then converts the ANSI bytes start..end inclusive
    // (end null: to the NUL of start) and appends them. End before start, or
    // a null start, leaves it empty (a large buffer falls back to 1024 units).
    StrStoreW &setStringFromRangeA(const char *start, const char *end);
    // Sets the text from count bytes of a code page (0 = ANSI; 65001 UTF-8,
    // see codepages.h); with kAppendConverted appends it instead. NUL bytes
    // stay in the text as NUL units (when replacing). Returns the length
    // after the call, 0 for null bytes or count 0 (the string is emptied,
    // unless appending), -1 on failure: an unsupported code page (string
    // emptied unless appending) or a failed conversion (the bytes are read as
    // ANSI instead). Raises EOutOfMemoryError
    // "StrStoreW::setStringFromCodePage()".
    int64_t setStringFromCodePage(const char *bytes, int64_t count, int32_t codePage, uint32_t options = 0);
    // The text in the code page as a NUL-terminated 8-bit text held in the
    // caller's slot: the slot's previous text is freed (std::free) and the
    // slot takes the new one, unless it already holds the same bytes, which
    // are then returned. The caller frees the slot's text when done. The
    // empty string returns a static "" and leaves the slot alone. Raises
    // EOutOfMemoryError "StrStoreW::getStringA(): can't allocate memory" or
    // JyxException "StrStoreW::getStringA(): WideCharToMultiByte() failed"
    // (unsupported code page); the slot is unchanged then.
    const char *getStringA(char *&slot, int32_t codePage) const;
    // Sets this string to source (may be this string) in a Unicode
    // normalisation form (kNormFormC ...). Returns false, with this string
    // empty, for an unknown form or a failed normalisation.
    bool normalizeUnicode(const StrStoreW &source, int form);
    // Sets the string to the charset name that follows "charset=" (found
    // without regard to case) in text: the letters, digits, '-' and '_' after
    // it. Empty when there is none. Returns the string's text.
    const char16_t *setCharsetFromText(const char16_t *text);
    // Sets the string to value formatted with a printf format in the "C"
    // locale ("%.15g"; rules of qx::support::formatDouble). Returns false,
    // with the string empty, for a format that is not one floating-point
    // conversion.
    bool setFormattedDouble(double value, const char16_t *format);


    // ---- encoders (strstorew_encoders.cpp) ----
    // Free functions that go with these: support/encoders.h.

    // This string becomes source with '&' written "&amp;" (always), '<'
    // "&lt;" (unless option 2 without option 8), '>' "&gt;" (unless option 2)
    // and '"' "&quot;" (unless option 4). *count (when given) receives the
    // number of replacements. Returns this string.
    StrStoreW &setHtmlEscaped(const StrStoreW &source, uint32_t *count, uint32_t options);
    // Replaces character references by their characters, in place. Option 2:
    // returns the number left undecoded; option 16: the number decoded;
    // otherwise 1 when the text holds no reference, else 0. Option 8: a
    // reference to U+00A0 gives a space; option 32: only the five XML names.
    int decodeCharacterReferences(uint32_t options);
    // Options of setNumericReferences.
    static constexpr uint32_t kRefNonAsciiOnly = 1;   // units below 128 copied (NUL dropped)
    static constexpr uint32_t kRefPerCodePoint = 2;   // a surrogate pair gives one reference
    static constexpr uint32_t kRefKeepLineBreaks = 4; // CR and LF copied
    // This string becomes source (length units, < 0: to its NUL) written as
    // "&#n;" per UTF-16 unit, or per code point with kRefPerCodePoint (a lone
    // surrogate still gives its unit). *count (when given): the references
    // written.
    StrStoreW &setNumericReferences(const char16_t *source, int length, uint32_t *count, uint32_t options);
    // Appends this text to target (cleared first unless keep); with link, as
    // <a href="address">text</a> where the address is the text or, for a
    // local path (drive letter or "/..."), its file URL with spaces as "%20".
    // The text is not escaped here.
    void appendHtmlLink(StrStoreW &target, bool link, bool keep) const;
    // Escapes in place for a JSON string (option 1: a C string: BEL as \a,
    // '"' and '/' left alone).
    StrStoreW &escapeJsonString(uint32_t options);
    // Parses one JSON string literal at text (after iswspace white space)
    // into target (may be null: check only). Returns 1 with *next behind the
    // closing quote, or 0 with *next at the offending character and *errors
    // bit 1 (a character that may not stand unescaped, or the end of the
    // text) or bit 2 (a bad escape, when checking only). A text not starting
    // with '"' fails with no error bit and *next null. next and errors may be
    // null.
    static int parseJsonString(StrStoreW *target, const char16_t *text, const char16_t **next, uint32_t *errors);
    // Replaces backslash pairs in place: \" \' \\ \a \b \f \n \r \t; with
    // onlyQuoteAndBackslash only \' and \\. Other pairs stay.
    StrStoreW &unescapeBackslashSequences(bool onlyQuoteAndBackslash);
    // When source holds '"', this string becomes source with every '"'
    // doubled and is returned; otherwise source is returned unchanged.
    const StrStoreW &escapeQuotesByDoubling(const StrStoreW &source);
    // Decodes percent escapes in place as UTF-8. Option 1: '+' stays; 2:
    // returns the number of escapes decoded; 4: strict (returns 0, string
    // unchanged, on a unit above U+00FF or a bad escape; 1 on success); 8:
    // every decoded byte must be a base64 character; 16 (with 8): or ASCII
    // white space. Without 2 the result is 1 on success.
    int urlDecode(uint32_t options);
    // The number of '%' not followed by two hexadecimal digits.
    int countBadPercentEscapes() const;
    // Sets this string to source percent-encoded as UTF-8 (unreserved
    // characters kept; a space as '+', or "%20" with option 1).
    StrStoreW &setUrlEncoded(const char16_t *source, uint32_t options);
    // In place: '\' becomes '/' and "file:///" goes in front; a POSIX
    // absolute path just gets "file://" in front.
    StrStoreW &toFileUrl();
    // target receives the scrambled stored form of this text.
    void scrambleStoredString(StrStoreW &target) const;
    // target receives the plain text of this stored value; a value that is
    // not scrambled or does not check out is passed through unchanged.
    void unscrambleStoredString(StrStoreW &target) const;

    // UTF-8 of length units of source (-1: to its NUL) and a NUL into
    // *buffer (a new[] block the caller frees with delete[]); a missing or
    // smaller block than 4 x length + 1 bytes is replaced (exactly that size
    // with flag 1, else 1024 bytes more) and *bufferSize updated. Returns the
    // bytes written with the NUL, -1 for a null source.
    static int convertUnicodeToUtf8(const char16_t *source, char **buffer, uint32_t *bufferSize, int length,
                                    uint32_t flags);
    // The same for a code page: returns the bytes converted, -4 for a
    // negative code page, -1 for a null source; a missing or too small block
    // is replaced by one of needed + 2 bytes (flag 1) or needed + 1026.
    static int convertWideCharToMultiByte(const char16_t *source, char **buffer, int32_t codePage,
                                          uint32_t *bufferSize, int length, uint32_t flags);

    // Whether the text equals one of the texts of a list ended by null (or
    // an empty text), ignoring case; false for a null list. Comparison
    // failures are raised wrapped with "2011041293: ".
    bool isInTextListNoCase(const char16_t *const *list) const;


    // ---- search, compare and replace (strstorew_search.cpp) ----
    // Options of replaceEx and replaceFrom: stop after the first / second
    // replacement.
    static constexpr uint32_t kReplaceOnce = 1;
    static constexpr uint32_t kReplaceTwice = 2;
    // Option of findInCommaList: compare with each whole element.
    static constexpr uint32_t kCommaListElement = 1;

    // Index of the last occurrence of ch, or -1 (also for the empty string).
    int findLastCharIndex(char16_t ch) const noexcept;
    // Whether ch occurs in the string.
    bool containsChar(char16_t ch) const noexcept;
    // findTextEx (textsearch.h) on the string: options kFindTextAsSuffix,
    // kFindTextNoCase. -1 when none or pattern is null.
    int findEx(const char16_t *pattern, uint32_t options) const;
    // With kCommaListElement and a non-empty string: the index in list where
    // an element equal to this string (without regard to case, elements not
    // trimmed) begins; otherwise, or when none, -1.
    int findInCommaList(const StrStoreW &list, uint32_t options) const;
    // Same length and equal without regard to case. Exceptions are wrapped
    // with the tag "2011041295: ".
    bool equalsNoCase(const StrStoreW &other) const;
    // Equal to text without regard to case; false for null. Exceptions are
    // wrapped with the tag "2011041294: ".
    bool equalsNoCase(const char16_t *text) const;
    // Whether the string ends with text, case-sensitively / without regard to
    // case; false for null.
    bool endsWith(const char16_t *text) const;
    bool endsWithNoCase(const char16_t *text) const;

    // Replaces every ch by newCh; returns the number replaced.
    int replaceChar(char16_t ch, char16_t newCh) noexcept;
    // Replaces every occurrence of pattern, case-sensitively, left to right
    // without overlap; returns the number made. 0 for an empty string or a
    // null or empty pattern. A null replacement removes the occurrences.
    int replaceAll(const char16_t *pattern, const char16_t *replacement);
    // As replaceAll, case-sensitive or not; kReplaceOnce / kReplaceTwice stop
    // after the first / second replacement.
    int replaceEx(const char16_t *pattern, const char16_t *replacement, bool caseSensitive, uint32_t options);
    // As replaceEx without options, but -1 (the text unchanged, little work
    // done) when the replacements would make the text longer than maxLength.
    int replaceExWithin(const char16_t *pattern, const char16_t *replacement, bool caseSensitive, uint64_t maxLength);
    // As replaceEx, searching from start on; the text before it is kept. 0
    // when start is at or beyond the length.
    int replaceFrom(const StrStoreW &pattern, const StrStoreW &replacement, bool caseSensitive, int start,
                    uint32_t options);
    // Replaces the last occurrence of pattern (found without regard to case)
    // by replacement (null: removes it). 1 replaced, 0 for an empty string or
    // no occurrence, -1 for a null or empty pattern.
    int replaceLast(const char16_t *pattern, const char16_t *replacement);
    // Replaces the first case-sensitive occurrence: 1 replaced, 0 not found.
    int replaceFirst(const char16_t *pattern, const char16_t *replacement);


    // ---- trimming, case, filters and cutting (strstorew_trim.cpp) ----
    // Modes of trim and trimAsciiWhiteSpace.
    static constexpr int kTrimBothEnds = 0;
    static constexpr int kTrimLeading = 1;
    // Options of collapseWhiteSpace: keep quoted parts / remove the runs.
    static constexpr uint32_t kCollapseKeepQuoted = 1;
    static constexpr uint32_t kCollapseRemove = 2;
    // Options of removeLeadingOrTrailingChars, tried in the order 2, 4, 1.
    static constexpr uint32_t kRemoveTrailing = 1;
    static constexpr uint32_t kRemoveLeadingSpacesAndBars = 2;
    static constexpr uint32_t kRemoveLeading = 4;
    // Options of removeLastPathPart: the separator.
    static constexpr uint32_t kPathBackslash = 1;
    static constexpr uint32_t kPathSlash = 2;
    // Kinds of getSubStringByLength: drop line breaks / line breaks as spaces.
    static constexpr int kSubStringNoLineBreaks = 1;
    static constexpr int kSubStringLineBreaksAsSpaces = 2;

    // Removes C white space (iswspace) at both ends or, with kTrimLeading, at
    // the start only. Removing leading white space rebuilds the text with
    // exact capacity; trailing white space is cut in place.
    void trim(int mode = kTrimBothEnds);
    // Removes ASCII white space (tab, LF, FF, CR, space) at both ends or at
    // the start only; returns whether anything was removed.
    bool trimAsciiWhiteSpace(int mode = kTrimBothEnds);
    // Removes trailing C white space.
    void trimRight();
    // Removes trailing ASCII white space; returns whether anything was removed.
    bool trimRightAscii();
    // Trims C white space at an end that begins with ASCII white space; then,
    // when the text holds a run of two or more ASCII white-space characters,
    // turns every run into one space (a single tab stays a tab otherwise).
    StrStoreW &normalizeWhiteSpace();
    // Turns every run of ASCII white space into one space.
    StrStoreW &collapseAsciiWhiteSpace();
    // Turns every run of C white space into one space (kCollapseRemove:
    // removes it); with kCollapseKeepQuoted text between single or double
    // quotes (quotes included; an unclosed quote to the end) is kept as is.
    void collapseWhiteSpace(uint32_t options = 0);
    // The last character that is not C white space; 0 when none.
    char16_t getLastNonWhiteSpaceChar() const noexcept;

    // Lower-cases the text; returns the number of upper-case letters it had.
    int toLowerCase() noexcept;
    // Upper-cases the text; returns the number of lower-case letters it had.
    int toUpperCase() noexcept;
    // Swaps the case of every letter; returns the number changed.
    int invertCase() noexcept;
    // In each word (separated by C white space) that begins with a letter:
    // that letter to upper case, the word's other letters to lower case.
    StrStoreW &capitalizeWords() noexcept;

    // Keeps only printable characters (no controls, no line or paragraph
    // separators). Returns true.
    bool removeControlChars() noexcept;
    // Keeps only letters and U+00C0-U+017F. Returns true.
    bool keepLetters() noexcept;
    // Keeps only letters, '0'-'9' and U+00C0-U+017F. Returns true.
    bool keepLettersAndDigits() noexcept;

    // Cuts the text at the first ch; returns its index, or -1 (unchanged).
    int truncateAtChar(char16_t ch) noexcept;
    // Removes the last character when it is ch; returns whether it did.
    bool removeTrailingChar(char16_t ch) noexcept;
    // Removes a suffix equal to text without regard to case; returns the
    // number of units removed, 0 when none (also for null or empty text).
    int removeSuffixNoCase(const char16_t *text) noexcept;
    int removeSuffixStoreNoCase(const StrStoreW &suffix) noexcept;
    // When n >= 1 and the last n units equal the first n units of text
    // without regard to case, removes them and returns n; else 0.
    int removeSuffixOfLengthNoCase(const char16_t *text, int n) noexcept;
    // kRemoveLeadingSpacesAndBars: removes leading spaces and '|' (a text of
    // only those is left alone) and returns the number removed; else
    // kRemoveLeading / kRemoveTrailing remove the first / last n units
    // (n < 1: nothing) and return n, or the old length when the text was
    // emptied; 0 when nothing was done.
    int removeLeadingOrTrailingChars(int n, uint32_t options) noexcept;
    // A text longer than one unit that begins with '"' and holds a second
    // '"' keeps only what lies between the two. Returns whether it did.
    bool removeSurroundingQuotes() noexcept;
    // Cuts the text before its last '#'; fragment (when given) receives the
    // part from that '#' on. Returns the number of units removed, 0 when none.
    int removeFragment(StrStoreW *fragment = nullptr);
    // Cuts, in the part after the last '/', the text at its last '?'.
    // Returns the number of units removed, 0 when none.
    int removeQueryString() noexcept;
    // Trims C white space and one trailing separator (kPathSlash '/',
    // kPathBackslash '\'), then cuts before the last separator unless that
    // would cut into the first doubled separator ("//" after a scheme).
    // Returns 1 cut, 0 not cut, -1 without an option.
    int removeLastPathPart(uint32_t options);
    // Cuts the text behind its last '\\' (kTruncateDropBackslash of textcut.h:
    // before it).
    // Returns false when there is no backslash.
    bool truncateAtLastBackslash(uint32_t options = 0) noexcept;
    // Shortens to |n| units when longer: n > 0 keeps the start and ends with
    // "...", n < 0 begins with "..." and keeps the end (no "..." for |n| < 4).
    StrStoreW &shortenWithEllipsis(int n) noexcept;
    // Removes every markup tag, '<' to the next '>' outside quotes (an
    // unclosed tag to the end). Returns the number of tags removed.
    int removeTags() noexcept;

    // Sets this string to source's units first..last inclusive (last -1: to
    // the end). Source may be this string.
    StrStoreW &getSubString(const StrStoreW &source, int first, int last);
    // Sets target (emptied first; may be this string) to count units from
    // start (count -1: to the end; a negative start shortens the count by as
    // much and starts at 0). kind: kSubStringNoLineBreaks or
    // kSubStringLineBreaksAsSpaces (CR LF, CR and LF each become one space).
    void getSubStringByLength(StrStoreW &target, int start, int count, int kind = 0) const;
    // getSubString into target, then removeControlChars on it.
    void getPrintableSubString(StrStoreW &target, int first, int last) const;
    // Sets target to up to 40 units before position, " [[[ ", the span of
    // spanLength units, " ]]] " and up to 40 units after it, line breaks as
    // spaces and control characters removed.
    void getMarkedExcerpt(StrStoreW &target, int position, int spanLength) const;


    // ---- text tests (strstorew_tests.cpp) ----
    // Options of matchesWildcardPattern.
    static constexpr uint32_t kWildcardCaseSensitive = 1;
    static constexpr uint32_t kWildcardWhole = 2;  // a pattern without '*' must equal the text
    // Options of matchesRegEx.
    static constexpr uint32_t kRegExIgnoreCase = 1;
    static constexpr uint32_t kRegExMultiLine = 2;   // '^' and '$' match at line ends
    static constexpr uint32_t kRegExSingleLine = 4;  // '.' also matches a line end
    // Options of hasWhiteSpace.
    static constexpr uint32_t kFirstIsAsciiWhiteSpace = 1;
    static constexpr uint32_t kLastIsAsciiWhiteSpace = 2;
    static constexpr uint32_t kHoldsSpace = 4;
    static constexpr uint32_t kHoldsCWhiteSpace = 8;

    // Whether the string matches pattern (patternLength units; 0: to its
    // NUL), without regard to case unless kWildcardCaseSensitive. A '*' is a
    // wildcard only as the pattern's first or last unit: "*x" ends with x,
    // "x*" begins with it, "*x*" contains it, "*" (or an empty core) matches
    // everything. Without stars the pattern must be contained in the text,
    // or equal it with kWildcardWhole. A null or empty pattern matches only
    // the empty text.
    bool matchesWildcardPattern(const char16_t *pattern, int patternLength = 0, uint32_t options = 0) const;
    // Whether the regular expression (PCRE2, kRegEx* options) finds a match
    // anywhere in the string; false for an invalid pattern or a match that
    // exceeds the matcher's limits.
    bool matchesRegEx(const StrStoreW &pattern, uint32_t options = 0) const;
    // True when any test chosen by options holds (kFirstIsAsciiWhiteSpace ...).
    bool hasWhiteSpace(uint32_t options) const noexcept;
    // kind 1: the first unit is ASCII white space; 2: the last is; 3: holds a
    // space; 4: holds ASCII white space; 5: holds two or more words
    // separated by ASCII white space. Other kinds: false.
    bool checkWhiteSpace(int kind) const noexcept;
    // Whether the string holds '"', '&', '<' or '>'.
    bool hasHtmlSpecialChars() const noexcept;


    // ---- words, command-line options, tag attributes and file names (strstorew_words.cpp) ----
    //   (members added here)
    // Options of takeFirstWord.
    static constexpr uint32_t kWordLeaveRest = 1;  // the source keeps only what follows the word
    static constexpr uint32_t kWordQuoted = 2;     // a '"' opens a part in which spaces do not end the word
    static constexpr uint32_t kWordUnquote = 4;    // then removeSurroundingQuotes on the word
    // Option of takeCommandLineOption: skip the white space after the value.
    static constexpr uint32_t kOptionSkipWhiteSpace = 1;
    // Option of removeCommandLineOption: the option takes no value.
    static constexpr uint32_t kOptionWithoutValue = 1;

    // Called on the target: clears it, trims source (C white space, both
    // ends, in place) and sets the target to source's first word (up to C
    // white space; kWordQuoted: a quoted part up to its closing '"', which is
    // included, keeps spaces). kWordLeaveRest leaves in source only what
    // follows the word.
    void takeFirstWord(StrStoreW &source, uint32_t options);
    // Called on a command line. After leading white space the line must be
    // '-' and one of the names of optionList (compared without regard to
    // case, as a prefix of what follows '-'; the list ends with an empty text
    // or null); else 0, line unchanged. name receives the listed name, value
    // the following word or quoted text without its quotes (readWordOrQuoted)
    // and the line keeps what follows the value (kOptionSkipWhiteSpace:
    // without the white space after it). Returns 1. Both targets are cleared
    // first.
    int takeCommandLineOption(StrStoreW &name, StrStoreW &value, const char16_t *const *optionList,
                              uint32_t options);
    // Removes option (found anywhere without regard to case; a '"' right
    // before it belongs to it) up to white space, the white space behind it
    // and, unless kOptionWithoutValue, the value after it (a double-quoted
    // text or a word). The white space after the removed part goes too when
    // what is kept before it is empty or ends in white space. Returns 1 when
    // the option is not found (line unchanged), 2 when removed.
    int removeCommandLineOption(const char16_t *option, uint32_t options);

};

// The same string, but nothing is allocated until it is first written: an
// element that is never written costs no allocation.
class StrStoreW_NoPreAlloc : public StrStoreW {
public:
    StrStoreW_NoPreAlloc() noexcept : StrStoreW(NoAllocation{}) {}
    StrStoreW_NoPreAlloc(const StrStoreW_NoPreAlloc &source) = default;
    StrStoreW_NoPreAlloc &operator=(const StrStoreW_NoPreAlloc &source) = default;
    using StrStoreW::operator=;
};
