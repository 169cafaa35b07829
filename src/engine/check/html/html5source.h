/*
 * The bytes the HTML standard's parser reads for a document, and the way
 * back from their offsets to the document's text. gumbo spends most of its
 * time on the runs of plain text and phrasing markup (span, code, a...)
 * that fill a page's paragraphs and list items, where a clean page has
 * nothing to report. The skeleton replaces each such run, when its markup
 * is clean (balanced, known attributes without a value rule, valid
 * references), by one empty placeholder element: the parser's state after
 * it is the one the run would have left. Whether the run really stood where
 * its markup needs no word (in a body, not in a table, a select, foreign
 * content or a template, no link inside a link, and so on) is told by the
 * parse itself: a placeholder that meets an error or a context where the
 * run could have one sends the check back to the whole text.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

class Html5Source {
public:
    /// A run of the text that the parser reads as "<br>" at offset: one
    /// token of a void element, where an element with an end tag took two.
    struct Placeholder {
        uint32_t offset;     ///< of "<br>" in bytes()
        uint16_t formatting; ///< bits of kFormattingElements the run opens
        bool hasLink;        ///< the run holds an "a" element
    };
    static constexpr std::string_view kPlaceholder = "<br>";

    /// The text as UTF-8 (NUL and lone surrogates as U+FFFD), runs kept.
    static Html5Source whole(std::u16string_view text);
    /// The text with its clean runs of phrasing content as placeholders;
    /// cut short, and not to be parsed, once budget (may be null) is gone.
    static Html5Source skeleton(std::u16string_view text, CheckBudget *budget = nullptr);

    std::string_view bytes() const { return bytes_; }
    const std::vector<Placeholder> &placeholders() const { return placeholders_; }
    /// The placeholder whose "<br>" starts at offset, or null.
    const Placeholder *placeholderAt(size_t offset) const;
    /// The placeholder whose bytes hold offset, or null.
    const Placeholder *placeholderHolding(size_t offset) const;

    /// The text's UTF-16 offset of a byte of bytes() (a placeholder's bytes
    /// all stand at the start of its run).
    size_t unitOf(size_t offset) const;
    /// The byte offset in the whole text's UTF-8 of a byte of bytes().
    size_t wholeByteOf(size_t offset) const;

    /// Formatting elements whose nesting the placeholder's bits record.
    static constexpr std::string_view kFormattingElements[] = {
        "a", "b", "code", "em", "i", "s", "small", "strong", "u"};

    Html5Source(Html5Source &&) = default;
    Html5Source &operator=(Html5Source &&) = default;

private:
    friend class SkeletonBuilder;
    Html5Source() = default;

    /// Where a stretch of bytes() starts: bytes up to the next segment come
    /// from the text one for one, or stand for a placeholder's run.
    struct Segment {
        uint32_t byte;
        uint32_t unit;
        uint32_t wholeByte;
        bool placeholder;
    };
    const Segment &segmentOf(size_t offset) const;

    std::string bytes_;
    std::vector<Segment> segments_;
    std::vector<Placeholder> placeholders_;
};

} // namespace qx::engine
