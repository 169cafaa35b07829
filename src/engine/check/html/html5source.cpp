/*
 * Turns a UTF-16 text into the UTF-8 bytes an HTML parser reads, either in full or as a skeleton
 * in which long stretches of clean phrasing content shrink to fixed placeholders. The builder
 * walks the text once, matching runs where its context stack allows them and stepping over other
 * markup as the tokenizer would. It copies text lazily, so output is appended in text order and
 * each chunk gets a segment. The finished source uses those ascending segments and placeholders to
 * map a skeleton offset back to a text unit, a byte of the full encoding, or the run standing
 * there.
 */
#include "engine/check/html/html5source.h"

#include "engine/check/rules/conformance.h"
#include "engine/check/html/markupscanner.h"
#include "engine/check/textmap.h"
#include "engine/check/values/urlcheck.h"
#include "engine/check/values/valuesyntaxes.h"

#include <algorithm>
#include <array>

namespace qx::engine {

namespace {

constexpr size_t kCheckpointBytes = 128; // most bytes unitOf() walks
constexpr char16_t kReplacement = 0xFFFD;

// Elements a run may hold: phrasing content whose start and end tags the
// parser handles alike in a body, without attributes it reads.
constexpr std::string_view kRunElements[] = {"a", "abbr", "b", "bdi", "br", "cite", "code", "data", "dfn", "em", "i",
    "kbd", "mark", "q", "s", "samp", "small", "span", "strong", "sub", "sup", "time", "u", "var", "wbr"};
// A void element is not pushed on the stack of open elements in matchRun(), may end in "/>", and
// has no clean end tag.
constexpr std::string_view kVoidRunElements[] = {"br", "wbr"};
constexpr size_t kRunElementCount = std::size(kRunElements);
// Elements whose contents the tokenizer reads as text up to their end tag.
constexpr std::string_view kRawTextElements[] = {
    "iframe", "noembed", "noframes", "script", "style", "textarea", "title", "xmp"};
// Named references a run may hold: the common ones, each valid with its semicolon.
constexpr std::u16string_view kNamedReferences[] = {u"amp", u"lt", u"gt", u"quot", u"apos", u"nbsp", u"copy",
    u"reg", u"trade", u"para", u"sect", u"middot", u"bull", u"hellip", u"mdash", u"ndash", u"lsquo", u"rsquo",
    u"ldquo", u"rdquo", u"laquo", u"raquo", u"times", u"deg", u"plusmn", u"euro", u"shy", u"larr", u"rarr"};
// Bounds attribute and tag names in lowerName() and reference names in cleanReference(). A longer
// attribute or reference ends the run. A longer tag name is stepped over as one without effect on
// the contexts, so a name tested in startTag() or endTag() has to fit in 16 characters.
constexpr size_t kMaxNameLength = 16;
constexpr size_t kMaxRunDepth = 16;

template <typename T, size_t N> int indexIn(const T (&list)[N], std::string_view name)
{
    const auto it = std::find(std::begin(list), std::end(list), name);
    return it == std::end(list) ? -1 : static_cast<int>(it - std::begin(list));
}

bool isHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}
bool isLetter(char16_t c)
{
    // Setting bit 0x20 folds upper case onto lower case. Units beyond ASCII keep their high bits
    // and fall outside the range, so this is an ASCII test for the full 16-bit input.
    return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
}
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool isHexDigit(char16_t c)
{
    return isDigit(c) || ((c | 0x20) >= u'a' && (c | 0x20) <= u'f');
}

/// A code point the tokenizer takes without a parse error.
bool plainCodePoint(uint32_t c)
{
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
    if ((c >= 0x7F && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF))
        return false;
    // The last two code points of each plane are noncharacters: 0x1FFFE & 0xFFFE gives 0xFFFE and
    // is refused.
    return (c & 0xFFFE) != 0xFFFE && c <= 0x10FFFF;
}

/// Units of the plain character at at (2 for a surrogate pair), 0 if it is not plain.
size_t plainUnits(std::u16string_view t, size_t at)
{
    const char16_t c = t[at];
    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its
    // partner drops to the line below, where plainCodePoint() refuses it.
    if (isHigh(c) && at + 1 < t.size() && isLow(t[at + 1]))
        return plainCodePoint(0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(t[at + 1]) - 0xDC00)) ? 2 : 0;
    return plainCodePoint(c) ? 1 : 0;
}

/// Units of the character at at: a surrogate pair is never split.
size_t charUnits(std::u16string_view t, size_t at)
{
    return isHigh(t[at]) && at + 1 < t.size() && isLow(t[at + 1]) ? 2 : 1;
}

/// UTF-8 bytes of t[begin, end) as the whole text is encoded.
size_t utf8Length(std::u16string_view t, size_t begin, size_t end)
{
    // The count has to agree with what copyUpTo() writes, or wholeByteOf() drifts after a
    // placeholder. That is why a NUL and a lone surrogate count three bytes: both are written as
    // U+FFFD.
    size_t bytes = 0;
    const std::u16string_view upToEnd = t.substr(0, end);
    for (size_t i = begin; i < end; ++i) {
        const size_t ascii = asciiRun(upToEnd, i, 1); // one byte each
        bytes += ascii;
        i += ascii;
        if (i >= end)
            break;
        const char16_t c = t[i];
        if (c < 0x80)
            bytes += c == 0 ? 3 : 1;
        else if (c < 0x800)
            bytes += 2;
        else if (isHigh(c) && i + 1 < end && isLow(t[i + 1]))
            bytes += 4, ++i;
        else
            bytes += 3;
    }
    return bytes;
}

/// A lower-case ASCII name of up to 8 characters in one integer, 0 for any other.
constexpr uint64_t packName(std::string_view name)
{
    // Eight characters fill the 64 bits exactly. 0 is free to mean "no key" because a name of one
    // to eight letters packs to something else: "br" becomes 0x6272.
    if (name.empty() || name.size() > 8)
        return 0;
    uint64_t packed = 0;
    for (const char c : name)
        packed = packed << 8 | static_cast<unsigned char>(c);
    return packed;
}

template <size_t N> constexpr std::array<bool, N> voidFlags(const std::string_view (&names)[N])
{
    std::array<bool, N> flags{};
    for (size_t i = 0; i < N; ++i)
        flags[i] = std::find(std::begin(kVoidRunElements), std::end(kVoidRunElements), names[i]) !=
            std::end(kVoidRunElements);
    return flags;
}

// Gives each run element its index in Html5Source::kFormattingElements, or -1. matchRun() uses the
// index as a bit number in Run::formatting, and index 0 is taken to be "a" wherever links are told
// apart.
template <size_t N> constexpr std::array<int, N> formattingIndexes(const std::string_view (&names)[N])
{
    std::array<int, N> indexes{};
    for (size_t i = 0; i < N; ++i) {
        const auto &kinds = Html5Source::kFormattingElements;
        const auto it = std::find(std::begin(kinds), std::end(kinds), names[i]);
        indexes[i] = it == std::end(kinds) ? -1 : static_cast<int>(it - std::begin(kinds));
    }
    return indexes;
}

constexpr auto kRunElementIsVoid = voidFlags(kRunElements);
constexpr auto kRunElementFormatting = formattingIndexes(kRunElements);

/// The run elements by packName(), by open addressing: a page's every
/// phrasing tag is looked up, and a walk of the list took more than the rest
/// of the tag's check.
class RunElementTable {
public:
    // Filled at compile time with linear probing. A key of 0 marks a free slot, so each run
    // element must have a name packName() can pack, at most eight characters long.
    constexpr RunElementTable()
    {
        for (size_t i = 0; i < kRunElementCount; ++i) {
            const uint64_t key = packName(kRunElements[i]);
            size_t slot = slotOf(key);
            while (keys_[slot] != 0)
                slot = (slot + 1) % kSlots;
            keys_[slot] = key;
            elements_[slot] = static_cast<int8_t>(i);
        }
    }
    /// The element packed as key (not 0), or -1.
    int find(uint64_t key) const
    {
        // The probe ends because at least half of the slots are free: an unknown key meets a 0
        // sooner or later.
        for (size_t slot = slotOf(key);; slot = (slot + 1) % kSlots) {
            if (keys_[slot] == key)
                return elements_[slot];
            if (keys_[slot] == 0)
                return -1;
        }
    }

private:
    static constexpr size_t kSlots = 64; // at most half full
    static_assert(2 * kRunElementCount <= kSlots);
    // The shift by 58 keeps the top six bits of the product, which gives slots 0 to 63. Changing
    // kSlots means changing the shift with it.
    static constexpr size_t slotOf(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 58); }
    std::array<uint64_t, kSlots> keys_{};
    std::array<int8_t, kSlots> elements_{};
};
constexpr RunElementTable kRunElementTable;

/// The index of a run element by its name as written (ASCII case ignored), or -1.
int runElement(std::u16string_view name)
{
    const uint64_t key = packNameNoCase(name); // a lower-case name packs as packName() packs it
    return key == 0 ? -1 : kRunElementTable.find(key);
}

/// Lower-cases the ASCII name t[begin, end) into out; false if it is not plain ASCII or too long.
bool lowerName(std::u16string_view t, size_t begin, size_t end, std::string &out)
{
    // On failure out is not a usable name: it is untouched when the name is too long, and partly
    // filled when a character beyond ASCII turns up.
    if (end - begin > kMaxNameLength)
        return false;
    out.resize(end - begin);
    for (size_t i = begin; i < end; ++i) {
        const char16_t c = t[i];
        if (c >= 0x80)
            return false;
        out[i - begin] = static_cast<char>(c >= u'A' && c <= u'Z' ? c | 0x20 : c);
    }
    return true;
}

/// Whether name stands in names, a list of names each after and before a NUL.
bool listedIn(const std::string &names, const std::string &name)
{
    // The NUL on both sides makes the match a whole name. Looking for "href" in a list holding
    // "hreflang" finds the letters, but the next character is "l", so the search goes on.
    for (size_t at = names.find(name); at != std::string::npos; at = names.find(name, at + 1))
        if (at > 0 && names[at - 1] == '\0' && at + name.size() < names.size() && names[at + name.size()] == '\0')
            return true;
    return false;
}

bool startsWithNoCase(std::u16string_view t, size_t at, std::string_view lowered)
{
    // The subtraction is unsigned, so at must not lie beyond the end of t. rawTextEnd() passes the
    // position just after a "</" it has found, which is at most the end.
    if (t.size() - at < lowered.size())
        return false;
    for (size_t i = 0; i < lowered.size(); ++i) {
        const char16_t c = t[at + i];
        if ((c >= u'A' && c <= u'Z' ? c | 0x20 : c) != static_cast<unsigned char>(lowered[i]))
            return false;
    }
    return true;
}

} // namespace

/// Builds an Html5Source: copies the text as UTF-8 and, unless whole,
/// replaces its clean runs by placeholders while it follows the markup far
/// enough to know where runs may stand.
class SkeletonBuilder {
public:
    SkeletonBuilder(std::u16string_view text, bool runs, CheckBudget *budget = nullptr)
        : t_(text)
        , runs_(runs)
        , budget_(budget)
    {
        // A whole copy reserves its exact size. For a skeleton, half the text's units is only a
        // starting guess, and the string grows if more is needed.
        source_.bytes_.reserve(runs ? text.size() / 2 : utf8Length(text, 0, text.size()));
    }

    /// False when the text holds markup the skeleton cannot stand for (a frameset).
    bool build();
    // Moves the result out, so the builder is done with after this call.
    Html5Source take() { return std::move(source_); }

private:
    // The places where text is not simply body content. They nest on contexts_, innermost last,
    // and only the innermost one decides whether a run may stand.
    enum class Context : uint8_t { Table, Cell, Select, Foreign, Template, NoScript };
    // What a placeholder must still tell about the text it replaced. In formatting, bit n stands
    // for kFormattingElements[n], so a 16-bit mask holds indexes up to 15.
    struct Run {
        uint16_t formatting = 0;
        bool hasLink = false;
        size_t bytes = 0; ///< UTF-8 bytes of the run in the whole text
    };

    void copyUpTo(size_t end);
    void placeholder(size_t begin, size_t end, const Run &run);
    bool runsAllowed() const { return contexts_.empty() || contexts_.back() == Context::Cell; }
    size_t matchRun(size_t at, Run &run) const;
    bool cleanStartTag(size_t at, size_t &end, int &element) const;
    bool cleanEndTag(size_t at, size_t &end, int &element) const;
    bool cleanAttributeValue(size_t &i) const;
    bool cleanReference(size_t at, size_t &end) const;
    size_t skipReference(size_t at) const;
    size_t skipMarkup(size_t at);
    size_t tagEnd(size_t i, bool &selfClosing) const;
    size_t commentEnd(size_t at) const;
    size_t find(size_t from, char16_t c) const;
    size_t rawTextEnd(size_t from, std::string_view name) const;
    void startTag(std::string_view name, bool selfClosing);
    void endTag(std::string_view name);
    /// What the walk asks of an attribute of a run element, remembered: a page repeats a few pairs thousands of times.
    struct AttributeRules {
        bool hasRule = false;         ///< attributeHasRule()
        bool outOfPlaceWith = false;  ///< linkAttributeOutOfPlace() on an "a" with an "href"
        bool outOfPlaceWithout = false; ///< and without one
    };
    // A direct-mapped cache: attribute and element together choose one of 64 entries, and a
    // colliding pair overwrites the older one. Comparing both stored values keeps a collision from
    // giving a wrong answer. Names longer than eight characters have key 0 and are looked up each
    // time.
    AttributeRules rulesOf(int element, const std::string &attribute) const
    {
        const uint64_t key = packName(attribute);
        const RuleMemo &memo = ruleMemo_[((key ^ static_cast<uint64_t>(element)) * 0x9E3779B97F4A7C15ull) >> 58];
        return key != 0 && memo.attribute == key && memo.element == element ? memo.rules
                                                                           : lookUpRules(element, attribute, key);
    }
    AttributeRules lookUpRules(int element, const std::string &attribute, uint64_t key) const;
    void popThrough(Context kind);

    std::u16string_view t_;
    bool runs_;
    CheckBudget *budget_;
    // Set by startTag() on a frameset; build() then stops and returns false.
    bool aborted_ = false;
    Html5Source source_;
    size_t copied_ = 0;     ///< the text before this is in source_
    size_t wholeBytes_ = 0; ///< UTF-8 bytes of the text before copied_
    std::vector<Context> contexts_;
    // Scratch strings kept to reuse their memory, mutable because const matchers write them. A
    // view into name_ holds until the next lowerName() into it, and one builder must not be used
    // from two threads.
    mutable std::string name_, attribute_;
    mutable std::string seen_;
    struct RuleMemo {
        uint64_t attribute = 0; ///< packName() of the attribute
        int element = -1;
        AttributeRules rules;
    };
    mutable std::array<RuleMemo, 64> ruleMemo_{};
};

SkeletonBuilder::AttributeRules SkeletonBuilder::lookUpRules(int element, const std::string &attribute,
    uint64_t key) const
{
    const bool link = kRunElementFormatting[element] == 0; // an "a"
    // Both cases are asked at once because the tag's "href" may come after this attribute. The
    // answer then depends only on the pair and can be cached.
    const AttributeRules rules{attributeHasRule(kRunElements[element], attribute),
        link && linkAttributeOutOfPlace(attribute, true), link && linkAttributeOutOfPlace(attribute, false)};
    if (key != 0)
        ruleMemo_[((key ^ static_cast<uint64_t>(element)) * 0x9E3779B97F4A7C15ull) >> 58] = {key, element, rules};
    return rules;
}

// Appends t_[copied_, end) to the output in chunks, each opened by a segment that ties together
// the output byte, the text unit and the byte in the whole encoding. end should fall between
// characters: a surrogate pair cut by it would become replacement characters.
void SkeletonBuilder::copyUpTo(size_t end)
{
    std::string &out = source_.bytes_;
    for (size_t i = copied_; i < end;) {
        // A checkpoint at least every kCheckpointBytes, so that unitOf() walks few bytes.
        source_.segments_.push_back({static_cast<uint32_t>(out.size()), static_cast<uint32_t>(i),
            static_cast<uint32_t>(wholeBytes_), false});
        const size_t before = out.size();
        const size_t asciiEnd = std::min(end, i + kCheckpointBytes);
        size_t ascii = i;
        // NUL is ASCII but ends the sweep, because it is written as U+FFFD by the loop further
        // down.
        while (ascii < asciiEnd && t_[ascii] < 0x80 && t_[ascii] != 0)
            ++ascii;
        // Grows the string first and then narrows the units into place, which is right only
        // because each unit here is below 0x80 and takes one byte.
        out.append(ascii - i, '\0');
        std::copy(t_.begin() + static_cast<ptrdiff_t>(i), t_.begin() + static_cast<ptrdiff_t>(ascii),
            out.begin() + static_cast<ptrdiff_t>(before));
        i = ascii;
        // The size is tested before each character, so a chunk may run up to three bytes past
        // kCheckpointBytes rather than split a character. A chunk starting with such a character
        // writes at least that one, so the outer loop moves on.
        while (i < end && out.size() - before < kCheckpointBytes && (t_[i] >= 0x80 || t_[i] == 0)) {
            const char16_t c = t_[i];
            uint32_t cp = c;
            size_t units = 1;
            if (isHigh(c) && i + 1 < end && isLow(t_[i + 1])) {
                cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(t_[i + 1]) - 0xDC00);
                units = 2;
            } else if (c == 0 || isHigh(c) || isLow(c)) {
                cp = kReplacement;
            }
            // ASCII does not reach this point, so two bytes is the shortest form. U+00E9 gives
            // 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            if (cp < 0x800) {
                out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            } else if (cp < 0x10000) {
                out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            } else {
                out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
                out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            }
            i += units;
        }
        // Copied text has the same length in the skeleton and in the whole encoding; the two
        // counts part only in placeholder().
        wholeBytes_ += out.size() - before;
    }
    copied_ = std::max(copied_, end);
}

void SkeletonBuilder::placeholder(size_t begin, size_t end, const Run &run)
{
    // The text before the run goes first, because the segment and the placeholder both record the
    // output size as their offset.
    copyUpTo(begin);
    std::string &out = source_.bytes_;
    source_.segments_.push_back({static_cast<uint32_t>(out.size()), static_cast<uint32_t>(begin),
        static_cast<uint32_t>(wholeBytes_), true});
    source_.placeholders_.push_back({static_cast<uint32_t>(out.size()), run.formatting, run.hasLink});
    out.append(Html5Source::kPlaceholder);
    // Advances by the length of the replaced run, not of the placeholder, so later segments still
    // name bytes of the whole text. Moving copied_ to end is what leaves the run's own text out.
    wholeBytes_ += run.bytes;
    copied_ = end;
}

// Accepts a reference at "&" that gives no parse error and sets end just past it. A refusal ends
// the run before the "&", and end is then not to be used.
bool SkeletonBuilder::cleanReference(size_t at, size_t &end) const
{
    const size_t n = t_.size();
    size_t i = at + 1;
    if (i >= n || (!isLetter(t_[i]) && !isDigit(t_[i]) && t_[i] != u'#')) {
        end = i; // not a reference: a plain "&"
        return true;
    }
    if (t_[i] == u'#') {
        const bool hex = i + 1 < n && (t_[i + 1] | 0x20) == u'x';
        i += hex ? 2 : 1;
        uint32_t value = 0;
        const size_t digits = i;
        // Seven digits at most keep value within 32 bits, since seven hex digits reach 0xFFFFFFF.
        // An eighth digit is left standing where the semicolon must be, and the reference is
        // refused.
        for (; i < n && (hex ? isHexDigit(t_[i]) : isDigit(t_[i])) && i - digits < 7; ++i)
            value = value * (hex ? 16 : 10) + (isDigit(t_[i]) ? t_[i] - u'0' : (t_[i] | 0x20) - u'a' + 10);
        // A carriage return passes plainCodePoint() as a character but is a parse error when
        // written as a reference, hence its own test. "&#x41;" gives 0x41 and passes, while "&#0;"
        // and "&#;" do not.
        if (i == digits || i >= n || t_[i] != u';' || value == u'\r' || !plainCodePoint(value))
            return false;
        end = i + 1;
        return true;
    }
    const size_t name = i;
    while (i < n && (isLetter(t_[i]) || isDigit(t_[i])) && i - name <= kMaxNameLength)
        ++i;
    // A name without its semicolon is refused even if the parser would know it: the "&T" of "AT&T"
    // is left to the parser.
    if (i >= n || t_[i] != u';')
        return false;
    const std::u16string_view written = t_.substr(name, i - name);
    if (std::find(std::begin(kNamedReferences), std::end(kNamedReferences), written) == std::end(kNamedReferences))
        return false;
    end = i + 1;
    return true;
}

// A reference the run could not take stays whole where it stands, so that
// the parser reads it as the text wrote it.
size_t SkeletonBuilder::skipReference(size_t at) const
{
    // For "&foo;bar" the result lies after the semicolon, so "bar" may begin the next run.
    // Stopping right after the "&" would let a placeholder take the place of "foo;" and change
    // what the reference says.
    size_t i = at + 1;
    if (i < t_.size() && t_[i] == u'#')
        ++i;
    while (i < t_.size() && (isLetter(t_[i]) || isDigit(t_[i])))
        ++i;
    return i < t_.size() && t_[i] == u';' ? i + 1 : i;
}

// On entry i is at the first unit of the value, the quote included; on success it is just past the
// value and its closing quote. On failure i has moved and the caller gives up on the tag.
bool SkeletonBuilder::cleanAttributeValue(size_t &i) const
{
    const size_t n = t_.size();
    const char16_t quote = t_[i];
    if (quote == u'"' || quote == u'\'') {
        for (++i; i < n && t_[i] != quote;) {
            const char16_t c = t_[i];
            if (c >= 0x20 && c < 0x7F && c != u'&') {
                i += 1 + plainTextRun(t_, i + 1, quote);
                continue;
            }
            size_t end = 0;
            if (t_[i] == u'&') {
                if (!cleanReference(i, end))
                    return false;
                i = end;
                continue;
            }
            const size_t units = plainUnits(t_, i);
            if (units == 0)
                return false;
            i += units;
        }
        // The text ended before the closing quote.
        if (i >= n)
            return false;
        ++i;
        return true;
    }
    const size_t begin = i;
    // Unquoted values pass by a short list of characters, which leaves out quotes, "=", "&" and
    // anything beyond ASCII. An empty value is refused, and so is a space after the equals sign,
    // as in href= "x".
    for (; i < n && !isSpace(t_[i]) && t_[i] != u'>'; ++i) {
        const char16_t c = t_[i];
        if (!isLetter(c) && !isDigit(c) && c != u'-' && c != u'_' && c != u'.' && c != u':' && c != u'/' &&
            c != u'#' && c != u'%' && c != u'+' && c != u'?')
            return false;
    }
    return i > begin;
}

// Accepts a start tag only if neither the parser nor the later checks would have anything to
// report on it, since once inside a run it is not seen by the parser. Sets end just past the tag
// and element to its index in kRunElements.
bool SkeletonBuilder::cleanStartTag(size_t at, size_t &end, int &element) const
{
    const size_t n = t_.size();
    size_t i = at + 1;
    while (i < n && (isLetter(t_[i]) || isDigit(t_[i])))
        ++i;
    if ((element = runElement(t_.substr(at + 1, i - at - 1))) < 0)
        return false;
    const bool isVoid = kRunElementIsVoid[element];
    const bool link = kRunElementFormatting[element] == 0; // an "a"
    // What an "a" may not have with an "href" and without one: the walk has a word on either.
    bool href = false, outOfPlaceWith = false, outOfPlaceWithout = false;
    seen_.assign(1, '\0'); // the names so far, each ended by a NUL
    while (i < n) {
        const char16_t c = t_[i];
        if (c == u'>') {
            end = i + 1;
            // The verdict on a link's attributes waits for the end of the tag, because an "href"
            // may follow the attributes it bears on.
            return href ? !outOfPlaceWith : !outOfPlaceWithout;
        }
        if (c == u'/') {
            // A slash is taken only as the "/>" of a void element. Those are not links, so the
            // out-of-place flags need no look here.
            if (!isVoid || i + 1 >= n || t_[i + 1] != u'>')
                return false;
            end = i + 2;
            return true;
        }
        // This also refuses longer tag names such as "b-x": the name scan stops at the hyphen
        // after reading "b", and no space follows.
        if (!isSpace(c))
            return false; // attributes run together
        while (i < n && isSpace(t_[i]))
            ++i;
        // Hands ">" and "/" back to the top of the loop, which decides on them. At the end of the
        // text the loop ends and the tag is refused.
        if (i >= n || t_[i] == u'>' || t_[i] == u'/')
            continue;
        const size_t nameBegin = i;
        if (!isLetter(t_[i]) && t_[i] != u'_' && t_[i] != u':')
            return false;
        while (i < n && (isLetter(t_[i]) || isDigit(t_[i]) || t_[i] == u'_' || t_[i] == u':' || t_[i] == u'.' ||
                            t_[i] == u'-'))
            ++i;
        // A repeated attribute is a parse error, so the tag is left to the parser.
        if (!lowerName(t_, nameBegin, i, attribute_) || listedIn(seen_, attribute_))
            return false;
        const AttributeRules rules = rulesOf(element, attribute_);
        const bool ruled = rules.hasRule;
        href = href || (link && attribute_ == "href");
        outOfPlaceWith = outOfPlaceWith || rules.outOfPlaceWith;
        outOfPlaceWithout = outOfPlaceWithout || rules.outOfPlaceWithout;
        seen_.append(attribute_).push_back('\0');
        // The range stays empty for an attribute without "=". Otherwise it takes in the quotes, so
        // for class="x" the checks below get three characters, not one.
        size_t valueBegin = i, valueEnd = i;
        if (i < n && t_[i] == u'=') {
            valueBegin = ++i;
            if (i >= n || !cleanAttributeValue(i))
                return false;
            valueEnd = i;
        }
        if (ruled && !(valueEnd > valueBegin && isPlainValue(attribute_, t_.substr(valueBegin, valueEnd - valueBegin))))
            return false;
        // A URL stays in the run only when the walk would have nothing to say of it.
        const UrlNeed url = urlNeedInRun(kRunElements[element], attribute_);
        if (url != UrlNeed::None && !urlTextIsClean(t_.substr(valueBegin, valueEnd - valueBegin), url))
            return false;
    }
    // The text ended inside the tag.
    return false;
}

bool SkeletonBuilder::cleanEndTag(size_t at, size_t &end, int &element) const
{
    const size_t n = t_.size();
    size_t i = at + 2;
    while (i < n && (isLetter(t_[i]) || isDigit(t_[i])))
        ++i;
    // An end tag of a void element is refused because "</br>" is an error that the parser turns
    // into an element.
    if ((element = runElement(t_.substr(at + 2, i - at - 2))) < 0 || kRunElementIsVoid[element])
        return false;
    while (i < n && isSpace(t_[i]))
        ++i;
    if (i >= n || t_[i] != u'>')
        return false;
    end = i + 1;
    return true;
}

// The longest run from at that leaves no element of its own open; at when
// there is none.
size_t SkeletonBuilder::matchRun(size_t at, Run &run) const
{
    // Works token by token: text, end tag, start tag, reference, or a single other character. The
    // first token that is not clean ends the walk, and whatever was read since the last balanced
    // point is given back to the caller.
    const size_t n = t_.size();
    std::array<int, kMaxRunDepth> open{};
    size_t depth = 0, balanced = at, i = at;
    Run current;
    while (i < n) {
        const char16_t c = t_[i];
        size_t end = 0;
        int element = -1;
        if (c >= 0x20 && c < 0x7F && c != u'<' && c != u'&') {
            // Text, most of a run: printable ASCII in one sweep.
            end = i + 1 + plainTextRun(t_, i + 1);
            current.bytes += end - i;
        } else if (c == u'<' && i + 1 < n && t_[i + 1] == u'/') {
            // Only the innermost open element may be closed. Misnested tags such as "<b><i></b>"
            // are left to the parser's own repair rules. The depth test comes before the index,
            // which would otherwise wrap below zero.
            if (!cleanEndTag(i, end, element) || depth == 0 || open[depth - 1] != element)
                break;
            --depth;
            current.bytes += end - i;
        } else if (c == u'<') {
            if (!cleanStartTag(i, end, element))
                break;
            if (!kRunElementIsVoid[element]) {
                const int formatting = kRunElementFormatting[element];
                // The parser handles a formatting element inside one of its
                // kind with its own rules: such a run is left to it.
                if (depth == kMaxRunDepth ||
                    (formatting >= 0 && std::find(open.begin(), open.begin() + depth, element) != open.begin() + depth))
                    break;
                // The depth test above keeps this write inside the array.
                open[depth++] = element;
                if (formatting >= 0)
                    current.formatting |= static_cast<uint16_t>(1u << formatting);
                current.hasLink |= formatting == 0;
            }
            // Attribute values may hold characters beyond ASCII, so the bytes are counted. End
            // tags and references are pure ASCII, where units and bytes are the same number.
            current.bytes += utf8Length(t_, i, end);
        } else if (c == u'&') {
            if (!cleanReference(i, end))
                break;
            current.bytes += end - i;
        } else {
            const size_t units = plainUnits(t_, i);
            if (units == 0)
                break;
            end = i + units;
            current.bytes += utf8Length(t_, i, end);
        }
        i = end;
        // Only a point with nothing open is kept. In "a <b>c</b> <i>d" the last one is after the
        // space at 10, so the result is 11, and run holds the bytes and the "b" bit but nothing of
        // the open "i".
        if (depth == 0) {
            balanced = i;
            run = current;
        }
    }
    return balanced;
}

size_t SkeletonBuilder::find(size_t from, char16_t c) const
{
    const size_t at = findUnit(t_, from, c);
    // Reports a miss as the end of the text, so that callers can add one and clamp with std::min.
    return at == std::u16string_view::npos ? t_.size() : at;
}

// Returns the position after the ">" that ends a tag, or the end of the text. A ">" inside a
// quoted value does not count, which is why attributes are followed at all.
size_t SkeletonBuilder::tagEnd(size_t i, bool &selfClosing) const
{
    const size_t n = t_.size();
    selfClosing = false;
    for (;;) {
        while (i < n && (isSpace(t_[i]) || t_[i] == u'/')) {
            // The last character before ">" decides: "/>" is self-closing, "/ >" is not.
            selfClosing = t_[i] == u'/';
            ++i;
        }
        if (i >= n)
            return n;
        if (t_[i] == u'>')
            return i + 1;
        selfClosing = false;
        ++i; // an attribute name, whose first character may be anything
        while (i < n && !isSpace(t_[i]) && t_[i] != u'/' && t_[i] != u'>' && t_[i] != u'=')
            ++i;
        while (i < n && isSpace(t_[i]))
            ++i;
        if (i >= n || t_[i] != u'=')
            continue;
        ++i;
        while (i < n && isSpace(t_[i]))
            ++i;
        if (i < n && (t_[i] == u'"' || t_[i] == u'\'')) {
            i = find(i + 1, t_[i]);
            // An unclosed quote makes find() return n, and the clamp keeps i there, so the tag
            // takes the rest of the text.
            i = std::min(i + 1, n);
            continue;
        }
        // A slash belongs to an unquoted value, so "<svg a=b/>" is not self-closing.
        while (i < n && !isSpace(t_[i]) && t_[i] != u'>')
            ++i;
    }
}

size_t SkeletonBuilder::commentEnd(size_t at) const
{
    const size_t n = t_.size();
    const size_t body = at + 4; // after "<!--"
    // The tokenizer ends the short forms "<!-->" and "<!--->" at once; without these two tests the
    // search would run on to a later "-->".
    if (body < n && t_[body] == u'>')
        return body + 1;
    if (body + 1 < n && t_[body] == u'-' && t_[body + 1] == u'>')
        return body + 2;
    // After a miss the search moves on by one unit, not two, so that "--->" is found: its first
    // two hyphens are followed by a hyphen, its second and third by ">".
    for (size_t i = body; i + 2 < n; ++i) {
        i = t_.find(u"--", i);
        if (i == std::u16string_view::npos || i + 2 >= n)
            break;
        if (t_[i + 2] == u'>')
            return i + 3;
        if (t_[i + 2] == u'!' && i + 3 < n && t_[i + 3] == u'>')
            return i + 4;
    }
    return n;
}

size_t SkeletonBuilder::rawTextEnd(size_t from, std::string_view name) const
{
    const size_t n = t_.size();
    for (size_t i = from; i < n; ++i) {
        i = t_.find(u"</", i);
        if (i == std::u16string_view::npos)
            return n;
        // The character after the name must end it, so "</scripts>" does not close a script. The
        // result is the position of the "</" itself, and build() then handles that end tag like
        // other markup.
        const size_t after = i + 2 + name.size();
        if (startsWithNoCase(t_, i + 2, name) && (after >= n || isSpace(t_[after]) || t_[after] == u'/' ||
                                                    t_[after] == u'>'))
            return i;
    }
    return n;
}

void SkeletonBuilder::popThrough(Context kind)
{
    // Drops the nearest context of this kind with everything opened inside it, so [Table, Cell,
    // Select] becomes empty for Table. An end tag with no matching context changes nothing.
    const auto it = std::find(contexts_.rbegin(), contexts_.rend(), kind);
    if (it != contexts_.rend())
        contexts_.erase(std::prev(it.base()), contexts_.end());
}

void SkeletonBuilder::startTag(std::string_view name, bool selfClosing)
{
    const auto popCells = [&] {
        while (!contexts_.empty() && contexts_.back() == Context::Cell)
            contexts_.pop_back();
    };
    if (name == "frameset") {
        aborted_ = true; // a frameset replaces the body the runs stood in
    } else if (name == "table") {
        contexts_.push_back(Context::Table);
    } else if (name == "td" || name == "th" || name == "caption") {
        // The end tag of a cell may be omitted, so a new cell closes the one before. In
        // "<table><td>a<td>b" the stack goes [Table], [Table, Cell], [Table], [Table, Cell].
        popCells();
        contexts_.push_back(Context::Cell);
    } else if (name == "tr" || name == "tbody" || name == "thead" || name == "tfoot") {
        // Back on the table level no run may stand until the next cell: the parser moves text
        // found there to a place before the table.
        popCells();
    } else if (selfClosing) {
        // Tested after the table tags, on which a slash changes nothing in HTML. A self-closing
        // "svg" or "math" has no content, so it must not leave a context open.
        return;
    } else if (name == "select") {
        contexts_.push_back(Context::Select);
    } else if (name == "svg" || name == "math") {
        contexts_.push_back(Context::Foreign);
    } else if (name == "template") {
        contexts_.push_back(Context::Template);
    } else if (name == "noscript") {
        contexts_.push_back(Context::NoScript);
    }
}

void SkeletonBuilder::endTag(std::string_view name)
{
    if (name == "table") {
        popThrough(Context::Table);
    } else if (name == "td" || name == "th" || name == "caption" || name == "tr" || name == "tbody" ||
        name == "thead" || name == "tfoot") {
        // Closes cells only when they are innermost; a select or template opened inside the cell
        // keeps its context.
        while (!contexts_.empty() && contexts_.back() == Context::Cell)
            contexts_.pop_back();
    } else if (name == "select") {
        popThrough(Context::Select);
    } else if (name == "svg" || name == "math") {
        popThrough(Context::Foreign);
    } else if (name == "template") {
        popThrough(Context::Template);
    } else if (name == "noscript") {
        popThrough(Context::NoScript);
    }
}

// Markup at "<" that no run takes, copied as written; follows tables,
// selects, foreign content and raw text far enough to know where runs may stand.
size_t SkeletonBuilder::skipMarkup(size_t at)
{
    // Returns where the walk goes on, which is beyond at, so build() makes progress with each
    // call.
    const size_t n = t_.size();
    if (at + 1 >= n)
        return n;
    const char16_t next = t_[at + 1];
    if (next == u'!') {
        if (t_.substr(at, 4) == u"<!--")
            return commentEnd(at);
        // CDATA sections exist only in foreign content. Elsewhere the parser reads one as a bogus
        // comment ending at the first ">", as the line further down does.
        if (!contexts_.empty() && contexts_.back() == Context::Foreign && t_.substr(at, 9) == u"<![CDATA[") {
            const size_t close = t_.find(u"]]>", at + 9);
            return close == std::u16string_view::npos ? n : close + 3;
        }
        return std::min(find(at + 2, u'>') + 1, n);
    }
    if (next == u'?')
        return std::min(find(at + 2, u'>') + 1, n);
    const bool isEnd = next == u'/';
    const size_t nameBegin = at + (isEnd ? 2 : 1);
    if (nameBegin >= n || !isLetter(t_[nameBegin])) {
        // "</>" ends right there, while "</" before any other character that is not a letter is a
        // bogus comment up to the next ">".
        if (isEnd)
            return nameBegin < n && t_[nameBegin] == u'>' ? nameBegin + 1 : std::min(find(nameBegin, u'>') + 1, n);
        // A "<" in text: the parser reports the character after it, then reads that one again.
        return at + 1 + (next < 0x80 && next != u'<' && next != u'&' ? 1 : 0);
    }
    size_t nameEnd = nameBegin;
    while (nameEnd < n && !isSpace(t_[nameEnd]) && t_[nameEnd] != u'/' && t_[nameEnd] != u'>')
        ++nameEnd;
    bool selfClosing = false;
    const size_t end = tagEnd(nameEnd, selfClosing);
    if (!lowerName(t_, nameBegin, nameEnd, name_))
        return end; // no name of interest
    const std::string_view name = name_;
    if (isEnd) {
        endTag(name);
        return end;
    }
    startTag(name, selfClosing);
    // Nothing ends plaintext, so the rest of the text is copied as it stands.
    if (name == "plaintext")
        return n;
    if (indexIn(kRawTextElements, name) >= 0)
        return rawTextEnd(end, name);
    return end;
}

bool SkeletonBuilder::build()
{
    const size_t n = t_.size();
    // For a whole copy the loop is skipped and the final copyUpTo() does all the work.
    size_t i = runs_ ? 0 : n;
    size_t spent = i; // the text before this is paid for
    while (i < n && !aborted_) {
        // Charges the text walked in the last round plus a fixed amount, so that many tiny steps
        // also count. Stopping here leaves the source incomplete.
        if (budgetSpent(budget_, i - spent + CheckBudget::kTagUnits))
            return false;
        spent = i;
        if (runsAllowed()) {
            // Leading white space stays outside the run and is copied as written; in HTML it does
            // not open the body as other text does.
            while (i < n && isSpace(t_[i]))
                ++i;
            Run run;
            const size_t end = matchRun(i, run);
            // A run no longer than the placeholder would gain nothing. It needs no action here,
            // because copied_ has not moved and a later copyUpTo() takes it along.
            if (end - i > Html5Source::kPlaceholder.size())
                placeholder(i, end, run);
            i = end;
            if (i >= n)
                break;
            // What the run stopped at, as written.
            if (t_[i] == u'<')
                i = skipMarkup(i);
            else if (t_[i] == u'&')
                i = skipReference(i);
            else
                i += charUnits(t_, i);
            continue;
        }
        // Where no run may stand, only markup can change the context, so the text up to the next
        // "<" is passed over and copied later.
        i = find(i, u'<');
        if (i < n)
            i = skipMarkup(i);
    }
    if (aborted_)
        return false;
    copyUpTo(n);
    return true;
}

Html5Source Html5Source::whole(std::u16string_view text)
{
    SkeletonBuilder builder(text, false);
    builder.build();
    return builder.take();
}

Html5Source Html5Source::skeleton(std::u16string_view text, CheckBudget *budget)
{
    SkeletonBuilder builder(text, true, budget);
    // build() fails for two reasons. After a frameset the text is encoded again in full; with the
    // budget used up the partial skeleton is returned, so the caller has to look at the budget
    // before relying on it.
    if (!builder.build() && !(budget && budget->exhausted()))
        return whole(text);
    return builder.take();
}

const Html5Source::Segment &Html5Source::segmentOf(size_t offset) const
{
    static const Segment kStart{0, 0, 0, false};
    // Finds the last segment starting at or before offset. The search needs ascending offsets,
    // which holds because segments are only appended as the output grows.
    const auto it = std::upper_bound(segments_.begin(), segments_.end(), offset,
        [](size_t value, const Segment &segment) { return value < segment.byte; });
    return it == segments_.begin() ? kStart : *std::prev(it);
}

size_t Html5Source::unitOf(size_t offset) const
{
    const Segment &segment = segmentOf(offset);
    // An offset anywhere in a placeholder maps to the first unit of its run.
    if (segment.placeholder)
        return segment.unit;
    size_t unit = segment.unit;
    for (size_t i = segment.byte; i < offset && i < bytes_.size();) {
        const auto lead = static_cast<unsigned char>(bytes_[i]);
        // The lead byte gives the length, which relies on the well-formed UTF-8 that copyUpTo()
        // writes. Four bytes stand for a surrogate pair: with U+00E9 and U+1F600 in one segment,
        // byte offset 6 is unit 1 + 2 = 3. An offset inside a character yields the unit after it.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        unit += length == 4 ? 2 : 1;
        i += length;
    }
    return unit;
}

size_t Html5Source::wholeByteOf(size_t offset) const
{
    const Segment &segment = segmentOf(offset);
    // Within copied text both encodings advance together: a segment at byte 50 with wholeByte 300
    // maps offset 57 to 307. Inside a placeholder there is no such match, so the start of the run
    // is given.
    return segment.placeholder ? segment.wholeByte : segment.wholeByte + (offset - segment.byte);
}

const Html5Source::Placeholder *Html5Source::placeholderHolding(size_t offset) const
{
    const auto it = std::upper_bound(placeholders_.begin(), placeholders_.end(), offset,
        [](size_t value, const Placeholder &p) { return value < p.offset; });
    if (it == placeholders_.begin())
        return nullptr;
    const Placeholder &p = *std::prev(it);
    // The end is exclusive: an offset just past the placeholder belongs to the text after it and
    // gives null.
    return offset < p.offset + kPlaceholder.size() ? &p : nullptr;
}

const Html5Source::Placeholder *Html5Source::placeholderAt(size_t offset) const
{
    // Unlike placeholderHolding(), this answers only for the placeholder's first byte.
    const Placeholder *p = placeholderHolding(offset);
    return p && p->offset == offset ? p : nullptr;
}

} // namespace qx::engine
