/*
 * A light, linear scan of markup as written: start and end tags with their
 * attributes (raw values and offsets), and the raw text of script, style
 * and the other raw-text elements. It keeps views into the scanned text,
 * so the text must outlive the scan. Used for links, element statistics,
 * embedded CSS/script checks and message spans; libtidy does the real parse.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/memory/largeallocator.h"

#include "support/asciitext.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

/// An attribute as scanned, in 16 bytes: a tag may hold millions.
struct ScannedAttribute {
    uint32_t nameBegin = 0;
    uint32_t valueBegin = 0, valueEnd = 0; ///< raw value without quotes
    uint32_t nameLength : 31 = 0;
    uint32_t hasValue : 1 = 0;
};
static_assert(sizeof(ScannedAttribute) == 16);

/// A tag as scanned. Packed into 16 bytes, as a dense page holds a tag every
/// few bytes: what follows from the next tag (the attribute count, where raw
/// text ends) is asked of the scan.
struct ScannedTag {
    uint32_t begin = 0, end = 0; ///< "<" up to after ">" (or the end of the text)
    uint32_t firstAttribute = 0;
    uint32_t nameLength : 29 = 0; ///< the name starts after "<" or "</"
    uint32_t isEnd : 1 = 0;
    uint32_t selfClosing : 1 = 0;
    uint32_t hasRawText : 1 = 0; ///< a raw-text element's start tag: its contents follow
};
static_assert(sizeof(ScannedTag) == 16);

class MarkupScan {
public:
    using Tags = std::vector<ScannedTag, LargeAllocator<ScannedTag>>;
    static constexpr size_t npos = static_cast<size_t>(-1);

    /// Scans text; the views returned below point into it. A scan ends
    /// early, with the tags before, once budget (may be null) is gone.
    explicit MarkupScan(std::u16string_view text, CheckBudget *budget = nullptr);

    /// Also measures the shape of the markup (maxDepth(), maxAttributes(),
    /// startTags(), firstTagOver()). Without keepTags no tag is kept, so the
    /// scan takes little memory while the parser runs, and the scan ends at
    /// the first element nested deeper than depthLimit: the rest would not
    /// change what the markup is found to be.
    struct Measure {
        size_t attributeLimit; ///< firstTagOver() finds the first tag with more attributes
        bool keepTags = false;
        size_t depthLimit = npos;
    };
    MarkupScan(std::u16string_view text, Measure measure, CheckBudget *budget = nullptr);

    const Tags &tags() const { return tags_; }
    // The accessors every walk of the tags calls, inline: out of line, their
    // calls cost more than what they do.
    std::u16string_view name(const ScannedTag &tag) const { return text_.substr(nameBegin(tag), tag.nameLength); }
    std::u16string_view attributeName(const ScannedAttribute &attribute) const
    {
        return text_.substr(attribute.nameBegin, attribute.nameLength);
    }
    std::u16string_view attributeValue(const ScannedAttribute &attribute) const
    {
        return text_.substr(attribute.valueBegin, attribute.valueEnd - attribute.valueBegin);
    }
    /// Contents of a raw-text element after its start tag (both 0 for any other tag).
    size_t rawTextBegin(const ScannedTag &tag) const { return tag.hasRawText ? tag.end : 0; }
    size_t rawTextEnd(const ScannedTag &tag) const;
    std::u16string_view rawText(const ScannedTag &tag) const;
    /// The tag's attributes; tag is one of tags().
    const ScannedAttribute *attributesBegin(const ScannedTag &tag) const
    {
        return attributes_.data() + tag.firstAttribute;
    }
    const ScannedAttribute *attributesEnd(const ScannedTag &tag) const
    {
        const ScannedTag *after = next(tag);
        return attributes_.data() + (after ? after->firstAttribute : attributes_.size());
    }
    /// First attribute named name (ASCII case-insensitive), or null.
    const ScannedAttribute *find(const ScannedTag &tag, std::u16string_view name) const;
    /// The tag that starts at offset, or null.
    const ScannedTag *tagAt(size_t offset) const;
    /// Deepest nesting of elements that need an end tag, counted as a parser
    /// nests them (stray end tags close nothing); measuring scans only.
    int maxDepth() const { return maxDepth_; }
    /// Offset of the first start tag with more attributes than the limit,
    /// or npos; measuring scans only.
    size_t firstTagOver() const { return firstTagOver_; }
    /// Most attributes on one start tag.
    size_t maxAttributes() const { return maxAttributes_; }
    /// Start tags in the document.
    size_t startTags() const { return startTags_; }

private:
    class OpenElements;

    void scan(bool keepTags, bool measure, CheckBudget *budget);

    /// The tag after tag in tags(), or null.
    const ScannedTag *next(const ScannedTag &tag) const
    {
        const size_t index = static_cast<size_t>(&tag - tags_.data()) + 1;
        return index < tags_.size() ? &tags_[index] : nullptr;
    }
    size_t nameBegin(const ScannedTag &tag) const { return tag.begin + (tag.isEnd ? 2 : 1); }
    /// Scans the start tag at at; returns where it ends and its attribute count.
    size_t scanTag(size_t at, size_t &attributeCount);
    size_t scanEndTag(size_t at);
    size_t skipRawText(size_t index);

    std::u16string_view text_;
    Tags tags_;
    std::vector<ScannedAttribute, LargeAllocator<ScannedAttribute>> attributes_;
    int maxDepth_ = 0;
    size_t maxAttributes_ = 0;
    size_t startTags_ = 0;
    bool keepTags_ = true;
    size_t attributeLimit_ = npos;
    size_t depthLimit_ = npos;
    size_t firstTagOver_ = npos;
};

// The names of markup fold ASCII letters only (support/asciitext.h).
using qx::support::ascii::equalsNoCase;
using qx::support::ascii::lowerAscii;
using qx::support::ascii::startsWithNoCase;
using qx::support::ascii::trimAscii;
using qx::support::isAsciiWhiteSpace;
/// Hash and equality of markup names without ASCII case, for maps keyed by them.
struct NameHashNoCase {
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const
    {
        size_t hash = 14695981039346656037ull;
        for (const char16_t c : name)
            hash = (hash ^ lowerAscii(c)) * 1099511628211ull;
        return hash;
    }
};
struct NameEqualNoCase {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const { return equalsNoCase(a, b); }
};

/// A short ASCII name lowered into one integer (a byte per unit), 0 for any
/// other: equal keys are the same name without ASCII case.
inline uint64_t packNameNoCase(std::u16string_view name)
{
    if (name.empty() || name.size() > 8)
        return 0;
    uint64_t key = 0;
    for (const char16_t c : name) {
        if (c == 0 || c >= 0x80)
            return 0;
        key = key << 8 | lowerAscii(c);
    }
    return key;
}

/// Decodes character references (numeric, and the common named ones);
/// sources, when given, receives each decoded unit's offset in text.
std::u16string decodeReferences(std::u16string_view text, std::vector<uint32_t> *sources = nullptr);
/// Collapses runs of white space to one space and trims.
std::u16string collapseSpace(std::u16string_view text);

} // namespace qx::engine
