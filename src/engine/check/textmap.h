/*
 * Positions in a document's UTF-16 text: line starts (CR, LF and CRLF each
 * end a line, as libtidy counts them), 1-based line/character of an offset,
 * and the offset of a libtidy position, whose columns count code points.
 * Optionally builds the UTF-8 copy of the text in the same pass; libtidy
 * reads the same bytes from a Utf8Stream without a copy.
 */
#pragma once

#include "engine/engineprivate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

/// A 1-based line and character (UTF-16 units).
struct TextPosition {
    int line = -1;
    int character = -1;
};

class TextMap {
public:
    /// Indexes text; with utf8 also builds utf8() (lone surrogates and NUL
    /// become U+FFFD so that every unit keeps one libtidy column).
    TextMap(std::u16string_view text, bool utf8);

    std::u16string_view text() const { return text_; }
    const std::string &utf8() const { return utf8_; }
    /// Bytes of the text in UTF-8 as utf8() and Utf8Stream write it.
    size_t utf8Length() const { return utf8Length_; }
    int lineCount() const { return static_cast<int>(lineStarts_.size()); }

    /// Line and character of a UTF-16 offset (clamped to the text).
    TextPosition position(size_t offset) const;
    /// UTF-16 offset of a libtidy line/column (column in code points);
    /// npos when the line does not exist.
    size_t offsetOfTidyPosition(int line, int column) const;
    /// UTF-16 offset where a 1-based line starts; npos past the last line.
    size_t lineStart(int line) const;

    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    /// Line starts, surrogate pairs and the UTF-8 length, without the copy.
    void indexLines();

    std::u16string_view text_;
    std::string utf8_;
    size_t utf8Length_ = 0;
    std::vector<uint32_t> lineStarts_;
    std::vector<uint32_t> astral_; ///< offsets of surrogate pairs (high unit)
};

/// The UTF-8 bytes of a UTF-16 text as TextMap::utf8() holds them, made one
/// at a time: a large document is not copied once more for the parser.
class Utf8Stream {
public:
    static constexpr int kEnd = -1;

    explicit Utf8Stream(std::u16string_view text)
        : text_(text)
    {
    }

    /// The next byte, or kEnd.
    int get()
    {
        if (unit_ >= text_.size())
            return kEnd;
        const char16_t c = text_[unit_];
        if (c < 0x80 && c != 0) { // nearly every byte of a page
            ++unit_;
            return c;
        }
        return getEncoded();
    }
    /// Goes to the start of the character at unit.
    void seek(size_t unit)
    {
        unit_ = unit;
        byte_ = 0;
    }
    size_t unit() const { return unit_; }
    /// No byte of a character is pending.
    bool atCharacterStart() const { return byte_ == 0; }
    /// The byte get() gives next, without reading it; kEnd at the end.
    int peek() const
    {
        if (unit_ >= text_.size())
            return kEnd;
        const char16_t c = text_[unit_];
        if (byte_ == 0 && c < 0x80 && c != 0)
            return c;
        char bytes[4];
        size_t units = 1;
        encodeAt(unit_, bytes, &units);
        return static_cast<unsigned char>(bytes[byte_]);
    }
    /// Steps back one byte.
    void unget();
    bool atEnd() const { return unit_ >= text_.size(); }

private:
    int getEncoded();
    /// UTF-8 bytes of the character at unit; returns their count.
    int encodeAt(size_t unit, char *out, size_t *units) const;

    std::u16string_view text_;
    size_t unit_ = 0; ///< character being read
    int byte_ = 0;    ///< bytes of it already read
};

/// Units from offset from on that all lie in [low, 0x80): the plain ASCII
/// runs that fill a page, measured eight at a time.
size_t asciiRun(std::u16string_view text, size_t from, char16_t low);
/// Units from offset from on that are printable ASCII other than stop and
/// '&': the text between a page's markup, or (stop a quote) an attribute's value.
size_t plainTextRun(std::u16string_view text, size_t from, char16_t stop = u'<');
/// The offset of the first unit c at or after from, npos when there is none.
size_t findUnit(std::u16string_view text, size_t from, char16_t c);
/// How many units of text are a, and how many are b, in one pass.
std::array<size_t, 2> countUnits(std::u16string_view text, char16_t a, char16_t b);

/// Appends text as UTF-8 (lone surrogates become U+FFFD).
void appendUtf8(std::string &out, std::u16string_view text);
/// UTF-8 to UTF-16; bad sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

} // namespace qx::engine
