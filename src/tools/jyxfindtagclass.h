/*
 * JyxFindTagClass: the small tag scanner behind Find Matching Tag and the
 * auto end tag. It walks the document's own text (the editor's UTF-8 bytes,
 * read in place, never copied) backwards or forwards from a position and
 * knows tags, attribute quotes and comments, not the document type: what
 * it finds are possible tags. Line breaks are characters like any other, so
 * a walk crosses lines and a tag at the first column of a line is found as
 * well as any other.
 *
 * Positions are byte indexes into the text; -1 lies before its start.
 * A tag name is the run after "<" or "</" of letters, digits, ":" and "-"
 * (letters of any script in the Basic Multilingual Plane). Names compare
 * without case and must have the same length (namesMatch).
 */
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

class JyxFindTagClass {
public:
    using Pos = std::ptrdiff_t;

    // flags bits.
    static constexpr uint32_t kEndTag = 0x2;
    static constexpr uint32_t kSelfClosing = 0x4;

    // namesMatch against one name, for the many names a search passes.
    class NameMatcher {
    public:
        explicit NameMatcher(std::string_view name);
        bool operator()(std::string_view other) const;
        // False when the name beginning at `at` cannot be this one (a
        // cheap look at its first character).
        bool mayStartAt(std::string_view text, std::ptrdiff_t at) const;

    private:
        std::string_view m_name;
        bool m_ascii;
    };

    // text: UTF-8, valid while the scanner is used. start: where the first
    // walk begins; past the end counts as the last character.
    JyxFindTagClass(std::string_view text, Pos start);

    // From the position backwards to the nearest "<" followed by a letter or
    // "/". Mode 0 passes anything; mode 1 stops with false at a ">" met
    // first (the start is not inside a tag). Success records tagColumn, the
    // end-tag flag, the name and nameEndColumn and leaves the position after
    // the "<" or "</"; failure leaves the position as it was.
    bool findTagAtCaret(int mode);
    // The nearest tag before (and at) the position, passing comments and
    // what lies inside quotes of a tag; a start tag ending in "/>" gets the
    // self-closing flag. Leaves the position just before the tag's "<".
    // False at the start of the text.
    bool findPreviousTag();
    // The nearest tag at or after the position, passing comments; leaves
    // the position just after the tag's "<". False at the end of the text.
    bool findNextTag();
    // The same, passing every tag whose name is not the wanted one.
    bool findNextTag(const NameMatcher &wanted);
    // From nameEndColumn, the ">" that closes the tag found at the caret,
    // outside single and double quotes; records tagEndColumn and the
    // self-closing flag. False at the end of the text.
    bool findTagEnd();

    // The last tag found.
    std::string_view name() const { return m_text.substr(size_t(nameStart), size_t(nameEnd - nameStart)); }
    QString tagName() const { return QString::fromUtf8(name().data(), qsizetype(name().size())); }
    bool isEndTag() const { return flags & kEndTag; }
    bool isSelfClosing() const { return flags & kSelfClosing; }
    std::string_view text() const { return m_text; }

    // Whether two tag names are the same name.
    static bool namesMatch(std::string_view a, std::string_view b);

    Pos position = 0;
    Pos nameStart = 0;
    Pos nameEnd = 0;
    // Of the tag found at the caret: its "<", the ">" closing it and the end
    // of its name.
    Pos tagColumn = -1;
    Pos tagEndColumn = -1;
    Pos nameEndColumn = -1;
    uint32_t flags = 0;

private:
    Pos size() const { return Pos(m_text.size()); }
    // The end of the name that begins at from.
    Pos readName(Pos from) const;
    // findNextTag without reading the name (nameEnd = nameStart).
    bool nextTagStart();
    void takeName(Pos from, bool endTag);

    std::string_view m_text;
};
