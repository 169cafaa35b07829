/*
 * Walks markup once from front to back and turns it into flat lists of tags and attributes that
 * refer to the text by offset. The main loop in scan() looks for the next "<", picks a branch by
 * the character after it and continues from the offset the branch hands back. A start tag goes
 * through scanTag() and, for a raw-text element, on through skipRawText(), which also takes in the
 * matching end tag. A tag stores only where its attributes begin, so their end, and the end of raw
 * text, come from the next tag in the list. Element ids and nesting live in OpenElements for the
 * length of a scan, while decodeReferences() and collapseSpace() work on any text without one.
 */
#include "engine/check/html/markupscanner.h"

#include "engine/check/textmap.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <unordered_map>

namespace qx::engine {

namespace {

// Markup inside these elements is not scanned for tags, so a "<" in a script starts none. Entries
// must be lower case: inList() folds only the first letter of the name it is given before
// comparing it with the entry's.
constexpr std::array<std::u16string_view, 9> kRawTextElements{
    u"script", u"style", u"xmp", u"iframe", u"noembed", u"noframes", u"textarea", u"title", u"plaintext"};

// Elements that never nest deeper: void elements and those whose end tag
// is usually left out.
constexpr std::array<std::u16string_view, 33> kFlatElements{u"area", u"base", u"basefont", u"bgsound", u"br", u"col",
    u"embed", u"frame", u"hr", u"img", u"input", u"isindex", u"keygen", u"link", u"meta", u"param", u"source", u"track",
    u"wbr", u"p", u"li", u"dt", u"dd", u"tr", u"td", u"th", u"option", u"optgroup", u"thead", u"tbody", u"tfoot",
    u"colgroup", u"rt"};

/// A name's length as a tag keeps it; no real name comes near the cap.
uint32_t clampedNameLength(size_t length)
{
    // The largest value the 29-bit nameLength field holds; a longer length would lose its upper
    // bits when stored.
    constexpr size_t kMax = (size_t(1) << 29) - 1;
    return static_cast<uint32_t>(std::min(length, kMax));
}

template <size_t N> bool inList(const std::array<std::u16string_view, N> &list, std::u16string_view name)
{
    // Needed before name[0] is read below.
    if (name.empty())
        return false;
    // Comparing length and first letter rejects nearly all entries before the full comparison.
    const char16_t first = lowerAscii(name[0]);
    return std::any_of(list.begin(), list.end(), [&](std::u16string_view item) {
        return item.size() == name.size() && item[0] == first && equalsNoCase(item, name);
    });
}

// Names are matched with their case, since "auml" and "Auml" stand for different letters. The
// value is one UTF-16 unit, so a character above 0xFFFF can't be listed here.
struct NamedReference {
    std::u16string_view name;
    char16_t value;
};

// The references that matter in titles, descriptions and URLs.
constexpr NamedReference kNamedReferences[] = {
    {u"amp", u'&'},
    {u"lt", u'<'},
    {u"gt", u'>'},
    {u"quot", u'"'},
    {u"apos", u'\''},
    {u"nbsp", 0xA0},
    {u"copy", 0xA9},
    {u"reg", 0xAE},
    {u"trade", 0x2122},
    {u"ndash", 0x2013},
    {u"mdash", 0x2014},
    {u"lsquo", 0x2018},
    {u"rsquo", 0x2019},
    {u"ldquo", 0x201C},
    {u"rdquo", 0x201D},
    {u"bull", 0x2022},
    {u"hellip", 0x2026},
    {u"euro", 0x20AC},
    {u"pound", 0xA3},
    {u"yen", 0xA5},
    {u"cent", 0xA2},
    {u"sect", 0xA7},
    {u"para", 0xB6},
    {u"middot", 0xB7},
    {u"deg", 0xB0},
    {u"plusmn", 0xB1},
    {u"times", 0xD7},
    {u"divide", 0xF7},
    {u"laquo", 0xAB},
    {u"raquo", 0xBB},
    {u"auml", 0xE4},
    {u"ouml", 0xF6},
    {u"uuml", 0xFC},
    {u"Auml", 0xC4},
    {u"Ouml", 0xD6},
    {u"Uuml", 0xDC},
    {u"szlig", 0xDF},
    {u"eacute", 0xE9},
    {u"egrave", 0xE8},
    {u"ecirc", 0xEA},
    {u"aacute", 0xE1},
    {u"agrave", 0xE0},
    {u"acirc", 0xE2},
    {u"iacute", 0xED},
    {u"oacute", 0xF3},
    {u"uacute", 0xFA},
    {u"ntilde", 0xF1},
    {u"ccedil", 0xE7},
    {u"Eacute", 0xC9},
    {u"shy", 0xAD},
    {u"thinsp", 0x2009},
    {u"ensp", 0x2002},
    {u"emsp", 0x2003},
    {u"zwj", 0x200D},
    {u"zwnj", 0x200C},
};

void appendCodePoint(std::u16string &out, uint32_t cp)
{
    // Zero, surrogate halves and values beyond Unicode become the replacement character, so a
    // numeric reference can't put an unpaired surrogate into the output.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out.push_back(0xFFFD);
    } else if (cp >= 0x10000) {
        // Builds a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
        // 0xD83D and whose lower ten bits 0x200 give 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

/// Decodes the reference at text[at] == '&'; returns the units consumed, 0 if none.
size_t decodeReferenceAt(std::u16string_view text, size_t at, std::u16string &out)
{
    size_t i = at + 1;
    if (i < text.size() && text[i] == u'#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
        if (hex)
            ++i;
        uint32_t value = 0;
        const size_t digits = i;
        for (; i < text.size(); ++i) {
            const char16_t c = text[i];
            uint32_t d;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (hex && lowerAscii(c) >= u'a' && lowerAscii(c) <= u'f')
                d = lowerAscii(c) - u'a' + 10;
            else
                break;
            // The cap is one above the last code point, so a number with too many digits stays
            // there and decodes to the replacement character. It also keeps the multiplication
            // within 32 bits: 0x110000 * 16 + 15 still fits.
            value = std::min<uint32_t>(value * (hex ? 16 : 10) + d, 0x110000);
        }
        // "&#;" and "&#x" without digits are no references; nothing has been written to out yet,
        // so the caller copies the "&" as it stands.
        if (i == digits)
            return 0;
        // The semicolon is optional after a number: "&#65 " yields "A" and consumes four units.
        if (i < text.size() && text[i] == u';')
            ++i;
        appendCodePoint(out, value);
        return i - at;
    }
    size_t end = i;
    // The limit of ten units bounds the work per "&"; the longest name in the table has six.
    while (end < text.size() && end - i < 10 && (qx::support::isAsciiLetter(text[end]) || (text[end] >= u'0' && text[end] <= u'9')))
        ++end;
    // A named reference needs its semicolon, unlike a numeric one, so "?a=1&copy=2" in a URL keeps
    // its "&copy".
    if (end >= text.size() || text[end] != u';')
        return 0;
    const std::u16string_view name = text.substr(i, end - i);
    for (const auto &ref : kNamedReferences) {
        if (ref.name == name) {
            out.push_back(ref.value);
            return end + 1 - at;
        }
    }
    return 0;
}

} // namespace

std::u16string decodeReferences(std::u16string_view text, std::vector<uint32_t> *sources)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == u'&') {
            if (const size_t used = decodeReferenceAt(text, i, out)) {
                // Adds one entry per unit just written, so both halves of a surrogate pair point
                // to the same "&". As the size is set to that of out, sources must be empty at the
                // start. "a&amp;b" gives "a&b" with the offsets 0, 1 and 6.
                if (sources)
                    sources->resize(out.size(), static_cast<uint32_t>(i));
                i += used;
                continue;
            }
        }
        // Ordinary units come here, and also an "&" that starts no known reference.
        if (sources)
            sources->push_back(static_cast<uint32_t>(i));
        out.push_back(text[i++]);
    }
    return out;
}

std::u16string collapseSpace(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    bool space = false;
    for (char16_t c : text) {
        if (isAsciiWhiteSpace(c) || c == 0xA0) {
            // A space is only noted here and written before the next visible character. Leading
            // space is dropped because out is still empty, and trailing space because nothing
            // follows it: " a \n b " becomes "a b".
            space = !out.empty();
            continue;
        }
        if (space)
            out.push_back(u' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

/// The elements left open while scanning, as a parser keeps them: an end tag
/// closes its element and whatever was opened inside it; an end tag with no
/// open element of its name is dropped and closes nothing. Names become small
/// ids (ASCII case-insensitive) that also tell whether the element nests and
/// holds raw text: one look-up per tag.
class MarkupScan::OpenElements {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Returns the id of name, giving it the next free one when it is new. The id indexes counts_,
    // flat_ and raw_, so all three must grow together.
    uint32_t idOf(std::u16string_view name)
    {
        if (const uint32_t id = find(name); id != kNone)
            return id;
        const auto id = static_cast<uint32_t>(counts_.size());
        ids_.emplace(lowerAscii(name), id);
        counts_.push_back(0);
        flat_.push_back(inList(kFlatElements, name));
        raw_.push_back(inList(kRawTextElements, name));
        remember(packed(name), id);
        return id;
    }
    // Looks in recent_ first, then in the map, and returns kNone for a name without an id. It is
    // const yet refreshes recent_, which is why that member is mutable.
    uint32_t find(std::u16string_view name) const
    {
        const uint64_t key = packed(name);
        // Key 0 stands both for an unused slot and for a name that doesn't pack, such as one over
        // eight units; such names go to the map.
        if (key != 0 && recent_[slotOf(key)].key == key)
            return recent_[slotOf(key)].id;
        const auto it = ids_.find(name);
        if (it == ids_.end())
            return kNone;
        remember(key, it->second);
        return it->second;
    }
    bool flat(uint32_t id) const { return flat_[id]; }
    bool raw(uint32_t id) const { return raw_[id]; }

    void open(uint32_t id)
    {
        ++counts_[id];
        stack_.push_back(id);
    }

    void close(uint32_t id)
    {
        // The count shows that id is on the stack, so the loop below finds it before the stack
        // runs empty.
        if (id == kNone || counts_[id] == 0)
            return;
        // With div, b and i open, closing b pops i and then b, and leaves div.
        for (bool found = false; !found;) {
            found = stack_.back() == id;
            --counts_[stack_.back()];
            stack_.pop_back();
        }
    }

    size_t depth() const { return stack_.size(); }

private:
    // Names as small ids: a page may leave a million elements open.
    std::vector<uint32_t, LargeAllocator<uint32_t>> stack_;
    std::vector<size_t> counts_; ///< open elements per id
    std::vector<bool> flat_, raw_;
    std::unordered_map<std::u16string, uint32_t, NameHashNoCase, NameEqualNoCase> ids_;
    // The names seen last, in front of ids_: a page uses a few dozen names, each thousands of times.
    struct Recent {
        uint64_t key = 0;
        uint32_t id = kNone;
    };
    mutable std::array<Recent, 64> recent_{};

    static uint64_t packed(std::u16string_view name) { return packNameNoCase(name); }
    // Keeps the top six bits of the product, a slot from 0 to 63 to suit the 64 entries of
    // recent_. Names sharing a slot replace each other, which costs a map look-up but can't give a
    // wrong id, as find() compares the whole key.
    static size_t slotOf(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 58); }
    void remember(uint64_t key, uint32_t id) const
    {
        if (key != 0)
            recent_[slotOf(key)] = {key, id};
    }
};

MarkupScan::MarkupScan(std::u16string_view text, CheckBudget *budget)
    : text_(text)
{
    // Without measuring, no element is put on the open stack, so maxDepth() stays 0; start tags
    // and attributes are still counted.
    scan(true, false, budget);
}

MarkupScan::MarkupScan(std::u16string_view text, Measure measure, CheckBudget *budget)
    : text_(text)
    , attributeLimit_(measure.attributeLimit)
    , depthLimit_(measure.keepTags ? npos : measure.depthLimit)
{
    scan(measure.keepTags, true, budget);
}

void MarkupScan::scan(bool keepTags, bool measure, CheckBudget *budget)
{
    if (budget && budget->exhausted())
        return;
    if (keepTags) {
        // Sized up front: growing vectors of millions of tags copies them
        // again and again and doubles the peak memory.
        const auto [lessThans, equals] = countUnits(text_, u'<', u'=');
        // Each kept tag starts at its own "<", so this is an upper bound and tags_ doesn't
        // reallocate.
        tags_.reserve(lessThans);
        // Only an estimate: attributes without a value have no "=", so the vector may still grow.
        attributes_.reserve(equals);
    }
    // scanTag() reads this member, so it must be set before the loop.
    keepTags_ = keepTags;
    const std::u16string_view text = text_;
    OpenElements open;
    size_t i = 0;
    size_t spent = 0; // the text before this is paid for
    const size_t n = text.size();
    while (i < n) {
        // Charges the text passed over in the previous round plus a fixed amount per round, so
        // that densely packed tags cost budget too. The check sits between rounds, so a raw-text
        // start tag is not separated from its end tag when the budget runs out.
        if (budgetSpent(budget, i - spent + CheckBudget::kTagUnits))
            break;
        spent = i;
        const size_t lt = findUnit(text, i, u'<');
        if (lt == std::u16string_view::npos || lt + 1 >= n)
            break;
        const char16_t c = text[lt + 1];
        if (c == u'!') {
            // Comments and CDATA sections are tested before other "<!" constructs because they may
            // contain ">". Left unclosed, any of them swallows the rest of the text.
            if (text.substr(lt, 4) == u"<!--") {
                const size_t close = text.find(u"-->", lt + 4);
                i = close == std::u16string_view::npos ? n : close + 3;
            } else if (text.substr(lt, 9) == u"<![CDATA[") {
                const size_t close = text.find(u"]]>", lt + 9);
                i = close == std::u16string_view::npos ? n : close + 3;
            } else {
                const size_t close = text.find(u'>', lt + 2);
                i = close == std::u16string_view::npos ? n : close + 1;
            }
        } else if (c == u'?') {
            const size_t close = text.find(u'>', lt + 2);
            i = close == std::u16string_view::npos ? n : close + 1;
        } else if (c == u'/') {
            if (lt + 2 < n && qx::support::isAsciiLetter(text[lt + 2])) {
                i = scanEndTag(lt);
                // Uses find() rather than idOf(): a name without an id was never opened, so there
                // is nothing to close. The tag can be read from tags_ even when tags aren't kept,
                // as the list is cleared only at the end of the round.
                const uint32_t id = measure ? open.find(name(tags_.back())) : OpenElements::kNone;
                if (id != OpenElements::kNone && !open.flat(id))
                    open.close(id);
            } else {
                const size_t close = text.find(u'>', lt + 2);
                i = close == std::u16string_view::npos ? n : close + 1;
            }
        } else if (qx::support::isAsciiLetter(c)) {
            size_t attributeCount = 0;
            i = scanTag(lt, attributeCount);
            // Kept as an index because skipRawText() may append to tags_ and move its elements;
            // the reference below must not be used after that call.
            const size_t index = tags_.size() - 1;
            const ScannedTag &tag = tags_.back();
            ++startTags_;
            maxAttributes_ = std::max(maxAttributes_, attributeCount);
            if (attributeCount > attributeLimit_ && firstTagOver_ == npos)
                firstTagOver_ = tag.begin;
            // Needed even when not measuring, since the id tells whether raw text follows.
            const uint32_t id = open.idOf(name(tag));
            const bool nests = measure && !tag.selfClosing && !open.flat(id);
            if (nests) {
                open.open(id);
                maxDepth_ = std::max(maxDepth_, static_cast<int>(std::min<size_t>(open.depth(), INT32_MAX)));
                // Depth grows by one per element, so with a limit of 100 the scan stops with
                // maxDepth() at 101.
                if (open.depth() > depthLimit_)
                    break;
            }
            if (!tag.selfClosing && open.raw(id)) {
                i = skipRawText(index);
                // A further tag means skipRawText() found the end tag. The loop won't meet that
                // tag again, so the element is closed here; without an end tag it stays open to
                // the end of the text.
                if (nests && tags_.size() > index + 1)
                    open.close(id); // the raw-text element's end tag
            }
        } else {
            // A "<" before anything else is plain text, as in "a < b".
            i = lt + 1;
        }
        // Keeps the list at two tags at most, a raw-text element's start and end tag.
        if (!keepTags)
            tags_.clear();
    }
}

size_t MarkupScan::scanEndTag(size_t at)
{
    ScannedTag tag;
    tag.begin = static_cast<uint32_t>(at);
    tag.isEnd = true;
    size_t i = at + 2;
    while (i < text_.size() && !isAsciiWhiteSpace(text_[i]) && text_[i] != u'/' && text_[i] != u'>')
        ++i;
    tag.nameLength = clampedNameLength(i - at - 2);
    const size_t close = text_.find(u'>', i);
    i = close == std::u16string_view::npos ? text_.size() : close + 1;
    tag.end = static_cast<uint32_t>(i);
    // An end tag records this too, although its attributes are skipped: attributesEnd() of the tag
    // before it reads it as its limit.
    tag.firstAttribute = static_cast<uint32_t>(attributes_.size());
    tags_.push_back(tag);
    return i;
}

size_t MarkupScan::scanTag(size_t at, size_t &attributeCount)
{
    ScannedTag tag;
    tag.begin = static_cast<uint32_t>(at);
    const size_t n = text_.size();
    size_t i = at + 1;
    while (i < n && !isAsciiWhiteSpace(text_[i]) && text_[i] != u'/' && text_[i] != u'>')
        ++i;
    tag.nameLength = clampedNameLength(i - at - 1);
    tag.firstAttribute = static_cast<uint32_t>(attributes_.size());
    size_t count = 0;
    while (i < n) {
        while (i < n && (isAsciiWhiteSpace(text_[i]) || text_[i] == u'/')) {
            // Holds for the last separator only, so "<br/>" is self-closing while "<br / >" is
            // not. An attribute after the slash resets it as well.
            tag.selfClosing = text_[i] == u'/';
            ++i;
        }
        if (i >= n)
            break;
        if (text_[i] == u'>') {
            ++i;
            break;
        }
        tag.selfClosing = false;
        ScannedAttribute attribute;
        attribute.nameBegin = static_cast<uint32_t>(i);
        // Taking the first unit unseen also guarantees that each round moves forward.
        ++i; // a name may start with '='
        while (i < n && !isAsciiWhiteSpace(text_[i]) && text_[i] != u'/' && text_[i] != u'>' && text_[i] != u'=')
            ++i;
        // The field has 31 bits, and INT32_MAX is the most it can hold.
        attribute.nameLength = static_cast<uint32_t>(std::min<size_t>(i - attribute.nameBegin, INT32_MAX));
        // Looks past white space for "=" without moving i, so in "<input disabled name=x>" the
        // first attribute ends with its name and the next round starts right after it.
        size_t j = i;
        while (j < n && isAsciiWhiteSpace(text_[j]))
            ++j;
        if (j < n && text_[j] == u'=') {
            ++j;
            while (j < n && isAsciiWhiteSpace(text_[j]))
                ++j;
            attribute.hasValue = true;
            if (j < n && (text_[j] == u'"' || text_[j] == u'\'')) {
                // Without a closing quote the value, and with it the tag, runs to the end of the
                // text.
                const size_t close = findUnit(text_, j + 1, text_[j]);
                attribute.valueBegin = static_cast<uint32_t>(j + 1);
                attribute.valueEnd = static_cast<uint32_t>(close == std::u16string_view::npos ? n : close);
                i = close == std::u16string_view::npos ? n : close + 1;
            } else {
                attribute.valueBegin = static_cast<uint32_t>(j);
                // A slash belongs to an unquoted value: "<a href=x/>" has the value "x/" and is
                // not self-closing. For "<a b=>" the value is empty, but hasValue is set.
                while (j < n && !isAsciiWhiteSpace(text_[j]) && text_[j] != u'>')
                    ++j;
                attribute.valueEnd = static_cast<uint32_t>(j);
                i = j;
            }
        }
        // Counted separately because attributes_ stays empty when tags aren't kept.
        ++count;
        if (keepTags_)
            attributes_.push_back(attribute);
    }
    tag.end = static_cast<uint32_t>(i);
    attributeCount = count;
    tags_.push_back(tag);
    return i;
}

// Marks the start tag at index as raw text and returns where scanning continues. If the end tag is
// found it is appended right behind the start tag, which is what rawTextEnd() relies on; otherwise
// nothing is appended and the contents reach the end of the text.
size_t MarkupScan::skipRawText(size_t index)
{
    ScannedTag &tag = tags_[index];
    tag.hasRawText = true;
    // Views the scanned text rather than the tag, so it doesn't depend on where tags_ keeps its
    // elements.
    const std::u16string_view tagName = name(tag);
    const size_t n = text_.size();
    // This element has no end tag; all that follows is its contents.
    if (equalsNoCase(tagName, u"plaintext"))
        return n;
    // The contents end where the element's end tag, the next tag kept, begins.
    for (size_t i = tag.end; i < n;) {
        const size_t lt = text_.find(u"</", i);
        if (lt == std::u16string_view::npos)
            break;
        // The name must be followed by a delimiter or the end of the text, so "</scripts>" doesn't
        // end a script and the search goes on behind its "</".
        const size_t after = lt + 2 + tagName.size();
        if (after <= n && equalsNoCase(text_.substr(lt + 2, tagName.size()), tagName) &&
            (after == n || isAsciiWhiteSpace(text_[after]) || text_[after] == u'/' || text_[after] == u'>'))
            return scanEndTag(lt); // invalidates tag
        i = lt + 2;
    }
    return n;
}

size_t MarkupScan::rawTextEnd(const ScannedTag &tag) const
{
    if (!tag.hasRawText)
        return 0;
    // next() works out the index from the tag's address, so tag must be the element in tags()
    // itself, not a copy.
    const ScannedTag *after = next(tag);
    return after ? after->begin : text_.size();
}

std::u16string_view MarkupScan::rawText(const ScannedTag &tag) const
{
    // For a tag without raw text both offsets are 0, which gives an empty view.
    const size_t begin = rawTextBegin(tag);
    return text_.substr(begin, rawTextEnd(tag) - begin);
}

const ScannedAttribute *MarkupScan::find(const ScannedTag &tag, std::u16string_view attributeNameWanted) const
{
    // When an attribute is repeated, the first one wins.
    for (auto *a = attributesBegin(tag), *end = attributesEnd(tag); a != end; ++a)
        if (equalsNoCase(attributeName(*a), attributeNameWanted))
            return a;
    return nullptr;
}

const ScannedTag *MarkupScan::tagAt(size_t offset) const
{
    // Binary search works because tags are appended in text order, so their begin offsets ascend.
    auto it = std::lower_bound(
        tags_.begin(), tags_.end(), offset, [](const ScannedTag &tag, size_t at) { return tag.begin < at; });
    // Only an exact start matches; an offset inside a tag gives null.
    return it != tags_.end() && it->begin == offset ? &*it : nullptr;
}

} // namespace qx::engine
