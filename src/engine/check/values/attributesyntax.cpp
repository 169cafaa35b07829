/*
 * Checks attribute values that have a small grammar of their own and answers with a sentence
 * saying what is wrong, empty when nothing is. A language tag is first compared with the tags
 * registered whole; LanguageTag then splits it, tests the shape of its subtags and reads them in
 * order with one moving index. Numbers and coordinates are read from left to right by
 * digitsFrom(), and unexpected() words the place where reading stopped. Values made of tokens go
 * through forEachToken(). The role tables are searched by halves and have to stay sorted. Nothing
 * is kept between calls.
 */
#include "engine/check/values/attributesyntax.h"

#include "engine/check/textmap.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace qx::engine {

namespace {

constexpr char16_t kOpen = u'\u201C', kClose = u'\u201D';

std::u16string quoted(std::string_view text)
{
    return kOpen + utf8ToUtf16(text) + kClose;
}

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAlnum(char c)
{
    return isAlpha(c) || isDigit(c);
}

// True for an empty text, so a caller that needs at least one character must test the size too, as
// is() does with sizeIn().
bool allOf(std::string_view text, bool (*kind)(char))
{
    return std::all_of(text.begin(), text.end(), kind);
}

bool sizeIn(std::string_view text, size_t least, size_t most)
{
    return text.size() >= least && text.size() <= most;
}

// Changes ASCII letters only, whatever the locale: "A" (0x41) becomes "a" (0x61), while the bytes
// of a longer UTF-8 sequence stay as they are.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // The sizes must be compared first: this form of std::equal reads b for as long as a lasts and
    // would run past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return lower(x) == lower(y);
    });
}

// Tags registered whole before the subtag grammar, well formed as they stand.
constexpr std::string_view kGrandfathered[] = {"art-lojban", "cel-gaulish", "en-gb-oed", "i-ami", "i-bnn",
    "i-default", "i-enochian", "i-hak", "i-klingon", "i-lux", "i-mingo", "i-navajo", "i-pwn", "i-tao", "i-tay",
    "i-tsu", "no-bok", "no-nyn", "sgn-be-fr", "sgn-be-nl", "sgn-ch-de", "zh-guoyu", "zh-hakka", "zh-min",
    "zh-min-nan", "zh-xiang"};

// One language and the extended language subtags that may follow it. subtags is read in steps of
// four bytes, three letters and one separator, so in "abc def" the entries stand at 0 and 4. A
// double space would shift every entry after it.
struct ExtlangRow {
    std::string_view prefix, subtags;
};
// Turns each row of the included table into one array element; the comma at the end of the macro
// separates the elements.
#define QX_EXTLANGS(prefix, subtags) ExtlangRow{prefix, subtags},
constexpr ExtlangRow kExtlangs[] = {
#include "engine/check/values/extlang_table.inc"
};
#undef QX_EXTLANGS

/// The language a registered extended language subtag follows; empty for a subtag the registry does not have.
std::string_view extlangPrefix(std::string_view subtag)
{
    // Reads three characters without a size test, so the subtag must have that many; fault() gets
    // here only after is(3, 3, isAlpha). The copy is in lower case because the comparison with the
    // table is exact.
    const std::string lowered{lower(subtag[0]), lower(subtag[1]), lower(subtag[2])};
    for (const ExtlangRow &row : kExtlangs)
        for (size_t at = 0; at < row.subtags.size(); at += 4)
            if (row.subtags.substr(at, 3) == lowered)
                return row.prefix;
    return {};
}

/// Reads a language tag's subtags in the order the grammar allows them.
class LanguageTag {
public:
    // Splits at hyphens and keeps empty pieces for shapeFault() to report: "en--US" gives "en", ""
    // and "US". The loop still runs when at equals the size, so an empty value gives one empty
    // subtag and subtags_ never stays empty. The pieces are views, so the text must outlive this
    // object.
    explicit LanguageTag(std::string_view value)
    {
        for (size_t at = 0; at <= value.size();) {
            const size_t end = std::min(value.find('-', at), value.size());
            subtags_.push_back(value.substr(at, end - at));
            at = end + 1;
        }
    }

    // Moves at_ forward over each part the grammar allows and leaves it in place when an optional
    // part is absent. "zh-Hant-TW" is read as language, script and region, and is then done.
    // shapeFault() must have found nothing before this runs, because next()[0] is read without a
    // test for an empty subtag. The call uses up at_, so an object serves for one call.
    std::u16string fault()
    {
        // A tag that starts with "x" is private as a whole. This returns in both cases: with a
        // reason when nothing follows the "x", or with an empty one once privateUse() has moved to
        // the end.
        if (std::u16string why = privateUse(); !why.empty() || done())
            return why;
        if (!allOf(next(), isAlpha) || !sizeIn(next(), 2, 8))
            return u"The language subtag " + quoted(next()) + u" must be 2 to 8 letters.";
        const std::string_view language = next();
        ++at_;
        // Three letters after a language of two or three letters can only be an extended language
        // subtag, since a script has four letters and a region two letters or three digits. A
        // wrong one is therefore explained here and not by the general message at the end.
        if (language.size() <= 3 && !done() && is(3, 3, isAlpha)) {
            if (std::u16string why = extlangFault(language); !why.empty())
                return why;
            ++at_;
        }
        if (!done() && is(4, 4, isAlpha))
            ++at_; // script
        if (!done() && (is(2, 2, isAlpha) || is(3, 3, isDigit)))
            ++at_; // region
        // A four-character variant must start with a digit, which keeps it apart from a script:
        // "1996" is taken here, but the "Latn" of "de-DE-Latn" is not and ends at the last
        // message.
        while (!done() && (is(5, 8, isAlnum) || (next().size() == 4 && isDigit(next()[0]) && allOf(next(), isAlnum))))
            ++at_; // variants
        // Any single character but "x" opens an extension, which needs at least one longer subtag.
        // In "en-u-co-phonebk" the inner loop takes "co" and "phonebk"; in "en-a-b" the "b" is too
        // short, so the "a" is reported.
        while (!done() && next().size() == 1 && lower(next()[0]) != 'x') {
            const std::string_view singleton = next();
            ++at_;
            if (done() || !is(2, 8, isAlnum))
                return u"The extension " + quoted(singleton) + u" must be followed by subtags of 2 to 8 letters or "
                                                               u"digits.";
            while (!done() && is(2, 8, isAlnum))
                ++at_;
        }
        // Private subtags come last, after all other parts. What is still unread after them stands
        // out of order or once too often, such as the "GB" of "en-US-GB".
        if (std::u16string why = privateUse(); !why.empty() || done())
            return why;
        return u"The subtag " + quoted(next()) + u" cannot stand at this place in a language tag.";
    }

    /// Subtags that no place of the grammar takes whatever their order: why.
    std::u16string shapeFault() const
    {
        // The empty subtag has to be caught first, because allOf() accepts it. fault() relies on
        // all three tests when it looks at first characters and lengths.
        for (const std::string_view subtag : subtags_) {
            if (subtag.empty())
                return u"A language tag must not hold an empty subtag.";
            if (!allOf(subtag, isAlnum))
                return u"The subtag " + quoted(subtag) + u" may hold only ASCII letters and digits.";
            if (subtag.size() > 8)
                return u"The subtag " + quoted(subtag) + u" is longer than 8 characters.";
        }
        return {};
    }

private:
    /// The registry's extended language subtags each follow one language, and a tag holds one at most.
    std::u16string extlangFault(std::string_view language) const
    {
        const std::string_view prefix = extlangPrefix(next());
        if (prefix.empty())
            return u"The subtag " + quoted(next()) + u" stands where an extended language subtag goes, and the "
                                                      u"registry has none of that name.";
        if (!equalsNoCase(prefix, language))
            return u"The extended language subtag " + quoted(next()) + u" follows the language " + quoted(prefix) +
                u", not " + quoted(language) + u".";
        // Looks one subtag ahead, hence the test against the size. fault() steps over one extended
        // subtag only, so without this a second one would get the general message.
        if (at_ + 1 < subtags_.size() && sizeIn(subtags_[at_ + 1], 3, 3) && allOf(subtags_[at_ + 1], isAlpha))
            return u"A language tag holds one extended language subtag at most, and " + quoted(subtags_[at_ + 1]) +
                u" is a second.";
        return {};
    }

    // next() and is() index subtags_ without a test, so done() must be known to be false before
    // either is called.
    bool done() const { return at_ == subtags_.size(); }
    std::string_view next() const { return subtags_[at_]; }
    bool is(size_t least, size_t most, bool (*kind)(char)) const
    {
        return sizeIn(next(), least, most) && allOf(next(), kind);
    }

    /// "x" and the private subtags after it, which end the tag.
    std::u16string privateUse()
    {
        if (done() || !equalsNoCase(next(), "x"))
            return {};
        // The step past "x" and the test are one: landing on the end means that no private subtag
        // follows.
        if (++at_ == subtags_.size())
            return u"The private-use subtag \u201Cx\u201D must be followed by at least one subtag.";
        at_ = subtags_.size(); // each is 1 to 8 letters or digits, as shapeFault() found
        return {};
    }

    std::vector<std::string_view> subtags_;
    // Index of the first unread subtag. It only grows, and equals subtags_.size() when all are
    // read.
    size_t at_ = 0;
};

// The roles of WAI-ARIA (not the abstract ones), its Digital Publishing
// module and its Graphics module, sorted. "generic" is left out: it is the
// role browsers give elements without one, not one for authors.
constexpr std::string_view kRoles[] = {"alert", "alertdialog", "application", "article", "banner", "blockquote",
    "button", "caption", "cell", "checkbox", "code", "columnheader", "combobox", "complementary", "contentinfo",
    "definition", "deletion", "dialog", "directory", "doc-abstract", "doc-acknowledgments", "doc-afterword",
    "doc-appendix", "doc-backlink", "doc-biblioentry", "doc-bibliography", "doc-biblioref", "doc-chapter",
    "doc-colophon", "doc-conclusion", "doc-cover", "doc-credit", "doc-credits", "doc-dedication", "doc-endnote",
    "doc-endnotes", "doc-epigraph", "doc-epilogue", "doc-errata", "doc-example", "doc-footnote", "doc-foreword",
    "doc-glossary", "doc-glossref", "doc-index", "doc-introduction", "doc-noteref", "doc-notice", "doc-pagebreak",
    "doc-pagefooter", "doc-pageheader", "doc-pagelist", "doc-part", "doc-preface", "doc-prologue", "doc-pullquote",
    "doc-qna", "doc-subtitle", "doc-tip", "doc-toc", "document", "emphasis", "feed", "figure", "form",
    "graphics-document", "graphics-object", "graphics-symbol", "grid", "gridcell", "group", "heading", "image", "img",
    "insertion", "link", "list", "listbox", "listitem", "log", "main", "marquee", "math", "menu", "menubar",
    "menuitem", "menuitemcheckbox", "menuitemradio", "meter", "navigation", "none", "note", "option", "paragraph",
    "presentation", "progressbar", "radio", "radiogroup", "region", "row", "rowgroup", "rowheader", "scrollbar",
    "search", "searchbox", "separator", "slider", "spinbutton", "status", "strong", "subscript", "superscript",
    "switch", "tab", "table", "tablist", "tabpanel", "term", "textbox", "time", "timer", "toolbar", "tooltip", "tree",
    "treegrid", "treeitem"};

// isRole() uses a binary search, which can miss entries of an unsorted table. A role added at the
// wrong place stops the build here.
static_assert(std::is_sorted(std::begin(kRoles), std::end(kRoles)));

bool isRole(std::string_view token)
{
    return std::binary_search(std::begin(kRoles), std::end(kRoles), token);
}

// A role and the one attribute it needs. The table has room for a single attribute per role, as
// attributeRoleNeeds() returns the first row it finds.
struct RoleNeed {
    std::string_view role, attribute;
};

// The states and properties a role cannot go without, sorted by role.
constexpr RoleNeed kRoleNeeds[] = {{"checkbox", "aria-checked"}, {"combobox", "aria-expanded"},
    {"heading", "aria-level"}, {"menuitemcheckbox", "aria-checked"}, {"menuitemradio", "aria-checked"},
    {"meter", "aria-valuenow"}, {"radio", "aria-checked"}, {"scrollbar", "aria-valuenow"},
    {"slider", "aria-valuenow"}, {"switch", "aria-checked"}};

// Compares by role alone, the same order that the search in attributeRoleNeeds() uses; the two
// must agree.
static_assert(std::is_sorted(std::begin(kRoleNeeds), std::end(kRoleNeeds),
    [](const RoleNeed &a, const RoleNeed &b) { return a.role < b.role; }));

/// Whether value is one of the "|"-separated words of list.
bool inList(std::string_view list, std::string_view value)
{
    // Compares whole words, so "tru" does not match "true|false". The loop still runs when at
    // equals the size, so a list that ends in "|" also holds the empty word, and an empty list
    // holds nothing else.
    for (size_t at = 0; at <= list.size();) {
        const size_t end = std::min(list.find('|', at), list.size());
        if (list.substr(at, end - at) == value)
            return true;
        at = end + 1;
    }
    return false;
}

// Counts the digits that stand at position at and returns 0 when there are none or when at is the
// end. Callers add the count to their own position.
size_t digitsFrom(std::string_view value, size_t at)
{
    size_t end = at;
    while (end < value.size() && isDigit(value[end]))
        ++end;
    return end - at;
}

std::u16string unexpected(std::string_view value, size_t at, std::u16string_view expected)
{
    // at may equal the size, when the value stops too early; there is no character to quote then,
    // so the sentence speaks of the end instead.
    if (at >= value.size())
        return u"The number ends where " + std::u16string(expected) + u" should follow.";
    return u"Found " + quoted(value.substr(at, 1)) + u" where " + std::u16string(expected) + u" should be.";
}

/// A name XML namespaces allow as a prefix: a letter or "_" first, then letters, digits, ".", "-" and "_".
bool isPrefixName(std::string_view name)
{
    // Any byte from 0x80 up counts as a letter, so non-ASCII names pass without being decoded. The
    // cast is needed because char may be signed, which would make those bytes negative.
    const auto start = [](char c) { return isAlpha(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80; };
    return !name.empty() && start(name[0]) && std::all_of(name.begin() + 1, name.end(), [&](char c) {
        return start(c) || isDigit(c) || c == '.' || c == '-';
    });
}

} // namespace

std::u16string languageTagFault(std::string_view value)
{
    // Hyphens at either end are tested before the split, which would otherwise report them as an
    // empty subtag and say less about where the mistake is.
    if (!value.empty() && value.front() == '-')
        return u"A language tag must not start with a hyphen.";
    if (!value.empty() && value.back() == '-')
        return u"A language tag must not end with a hyphen.";
    // These must be tried before the grammar, which refuses some of them: "i-klingon" would fail
    // because its first subtag has one letter, and "sgn-be-fr" because it has two regions.
    for (const std::string_view whole : kGrandfathered)
        if (equalsNoCase(whole, value))
            return {};
    LanguageTag tag(value);
    if (std::u16string why = tag.shapeFault(); !why.empty())
        return why;
    return tag.fault();
}

// Checks the form only and converts nothing, so a huge exponent passes. For "-1.5e3", at goes from
// 1 after the sign to 2 after the whole part, 4 after the fraction, 5 after the "e" and 6 after
// the exponent, which is the size, so the value is fine.
std::u16string floatFault(std::string_view value)
{
    size_t at = value.empty() || value[0] != '-' ? 0 : 1;
    const size_t whole = digitsFrom(value, at);
    at += whole;
    // Digits before the point are optional but digits after it are not: ".5" passes and "5."
    // fails. Without a point the whole part must have a digit, which also refuses the empty value
    // and "+1".
    if (at < value.size() && value[at] == '.') {
        const size_t fraction = digitsFrom(value, at + 1);
        if (fraction == 0)
            return u"A number must not end with its decimal point.";
        at += 1 + fraction;
    } else if (whole == 0) {
        return unexpected(value, at, u"a digit or a minus sign");
    }
    // Once the "e" is read there is no way back: "1e" and "1e+" fail because a digit must follow.
    if (at < value.size() && (value[at] == 'e' || value[at] == 'E')) {
        ++at;
        if (at < value.size() && (value[at] == '-' || value[at] == '+'))
            ++at;
        const size_t exponent = digitsFrom(value, at);
        if (exponent == 0)
            return unexpected(value, at, u"a digit of the exponent");
        at += exponent;
    }
    // Whatever is left makes the value wrong, so "1px" and "1 " both fail here.
    return at == value.size() ? std::u16string() : unexpected(value, at, u"the end of the number");
}

bool isBooleanValue(std::string_view name, std::string_view value)
{
    return value.empty() || equalsNoCase(value, name);
}

AreaShape areaShapeOf(std::string_view value)
{
    // The keywords after the first of each shape are not conforming, but name the shape all the same.
    static constexpr std::pair<std::string_view, AreaShape> kShapes[] = {{"rect", AreaShape::Rectangle},
        {"circle", AreaShape::Circle}, {"poly", AreaShape::Polygon}, {"default", AreaShape::Default},
        {"rectangle", AreaShape::Rectangle}, {"circ", AreaShape::Circle}, {"polygon", AreaShape::Polygon}};
    for (const auto &[keyword, shape] : kShapes)
        if (equalsNoCase(value, keyword))
            return shape;
    // No keyword is empty, so an empty value ends here as well as a misspelt one. The rectangle
    // that stands for an absent attribute is up to the caller.
    return AreaShape::Unknown;
}

std::u16string coordinatesFault(AreaShape shape, std::string_view value)
{
    std::vector<long long> numbers;
    // The condition does not change during the loop: it only skips an empty value, which then has
    // zero numbers and is reported by the count its shape needs. Otherwise the loop ends at the
    // break after a number or at a fault.
    for (size_t at = 0; !value.empty();) {
        const size_t sign = at < value.size() && value[at] == '-' ? 1 : 0;
        const size_t digits = digitsFrom(value, at + sign);
        if (digits == 0)
            return unexpected(value, at + sign, sign ? u"a digit" : u"a digit or a minus sign");
        long long number = 0;
        // The digits are already checked, so the only failure left is a number too large for long
        // long. from_chars leaves number untouched then, so it is set to the nearest limit; a huge
        // negative radius still counts as negative.
        if (std::from_chars(value.data() + at, value.data() + at + sign + digits, number).ec != std::errc())
            number = sign ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
        numbers.push_back(number);
        at += sign + digits;
        if (at == value.size())
            break;
        if (value[at] != ',')
            return unexpected(value, at, u"a comma or a digit");
        // After a comma another number must come. For "1,2," the next round finds no digit at the
        // end and reports that the value stops too early.
        ++at;
    }
    const size_t n = numbers.size();
    switch (shape) {
    case AreaShape::Circle:
        if (n != 3)
            return u"A circle takes three integers: the x and y of its centre, then its radius.";
        if (numbers[2] < 0)
            return u"The radius of a circle, its third integer, cannot be negative.";
        return {};
    case AreaShape::Rectangle:
        if (n != 4)
            return u"A rectangle takes four integers: its left, top, right and bottom edges.";
        // Equal edges fail too: "5,0,5,9" has left 5 and right 5, an area without width.
        if (numbers[0] >= numbers[2])
            return u"The first integer, the left edge, must be less than the third, the right edge.";
        if (numbers[1] >= numbers[3])
            return u"The second integer, the top edge, must be less than the fourth, the bottom edge.";
        return {};
    case AreaShape::Polygon:
        // The minimum is tested before the parity, so five integers are told that six are needed,
        // and seven that the number must be even.
        if (n < 6)
            return u"A polygon takes at least six integers, an x and a y for each of its corners.";
        if (n % 2 != 0)
            return u"A polygon takes an even number of integers, an x and a y for each of its corners.";
        return {};
    // These shapes ask for no count, but commas and digits have been checked above all the same.
    case AreaShape::Default:
    case AreaShape::Unknown:
        return {};
    }
    return {};
}

std::u16string unknownRoles(std::string_view value, bool &known)
{
    // Set before the loop so that the caller's old value cannot survive. For "button foo bar" the
    // result names "foo" and "bar" and known is true; for a value without tokens the result is
    // empty and known stays false, which tells it from a value of good roles.
    known = false;
    std::u16string unknown;
    forEachToken(value, [&](std::string_view token) {
        if (isRole(token)) {
            known = true;
            return;
        }
        if (!unknown.empty())
            unknown += u", ";
        unknown += quoted(token);
    });
    return unknown;
}

std::string_view firstRole(std::string_view value)
{
    // Empty means not found yet, which works because forEachToken() never passes an empty token.
    // The loop cannot be left early, so later tokens are visited and ignored. The result points
    // into value and lives only as long as its text.
    std::string_view first;
    forEachToken(value, [&](std::string_view token) {
        if (first.empty() && isRole(token))
            first = token;
    });
    return first;
}

std::string_view attributeRoleNeeds(std::string_view role)
{
    // lower_bound gives the first row not less than role, which may be another role: "image" lands
    // on "menuitemcheckbox". The equality test after it is what turns that into no need.
    const auto it = std::lower_bound(std::begin(kRoleNeeds), std::end(kRoleNeeds), role,
        [](const RoleNeed &need, std::string_view name) { return need.role < name; });
    return it != std::end(kRoleNeeds) && it->role == role ? it->attribute : std::string_view();
}

bool isExactToken(std::string_view list, std::string_view value)
{
    return inList(list, value);
}

// With the list "additions|removals|text||all", the values "text additions" and "all" fit. "text
// text" fails as a repeat, "all text" because "all" must stand alone, and a value of spaces
// because it has no token.
bool isTokenSet(std::string_view list, std::string_view value)
{
    const size_t split = std::min(list.find("||"), list.size());
    const std::string_view combinable = list.substr(0, split);
    const std::string_view alone = split < list.size() ? list.substr(split + 2) : std::string_view();
    // Holds the tokens accepted so far, to find repeats. It has eight places, and a ninth
    // different token makes the value unfit, so a list with more combinable tokens needs a larger
    // array.
    std::array<std::string_view, 8> seen{};
    size_t count = 0;
    bool fits = true, aloneSeen = false;
    forEachToken(value, [&](std::string_view token) {
        aloneSeen = aloneSeen || (!alone.empty() && inList(alone, token));
        if (!inList(combinable, token) && !(!alone.empty() && inList(alone, token)))
            fits = false;
        else if (std::find(seen.begin(), seen.begin() + count, token) != seen.begin() + count || count == seen.size())
            fits = false;
        else
            seen[count++] = token;
    });
    // A token that must stand alone is counted in seen like the others, so one such token gives a
    // count of 1 and passes, and any companion raises the count and fails.
    return fits && count > 0 && !(aloneSeen && count > 1);
}

std::u16string idFault(std::string_view value)
{
    if (value.empty())
        return u"An id must not be empty.";
    if (value.find_first_of(" \t\n\f\r") != std::string_view::npos)
        return u"An id must not hold spaces.";
    return {};
}

std::u16string idReferenceFault(std::string_view value)
{
    if (value.empty())
        return u"An id reference must not be empty.";
    if (value.find_first_of(" \t\n\f\r") != std::string_view::npos)
        return u"An id reference must not hold spaces: an id has none.";
    return {};
}

std::u16string idReferencesFault(std::string_view value)
{
    bool any = false;
    // Only asks whether there is a token at all, which refuses both the empty value and one of
    // spaces. Whether the ids exist is not looked at here.
    forEachToken(value, [&](std::string_view) { any = true; });
    return any ? std::u16string() : u"A list of id references must hold at least one id.";
}

std::u16string hashNameFault(std::string_view value)
{
    if (value.empty() || value[0] != '#')
        return u"A map reference must start with \u201C#\u201D.";
    if (value.size() == 1)
        return u"A map reference must have a name after \u201C#\u201D.";
    return {};
}

std::u16string prefixMappingFault(std::string_view value)
{
    // The first fault is kept: once why is set, the remaining tokens are passed over, since the
    // loop cannot be left early.
    std::u16string why;
    std::string_view prefix; // a prefix that waits for its IRI
    forEachToken(value, [&](std::string_view token) {
        if (!why.empty())
            return;
        // Tokens take turns: while prefix is set, the next token is its IRI whatever it looks
        // like, and clearing prefix makes the one after it a prefix again. In "foaf: dc: x" the
        // "dc:" is therefore the IRI, and "x" is reported.
        if (!prefix.empty()) {
            prefix = {};
            return; // its IRI
        }
        // A lone ":" has a size of 1 and fails here, so the name passed to isPrefixName() below
        // has at least one character.
        if (token.size() < 2 || token.back() != ':')
            why = quoted(token) + u" is not a prefix and a colon, such as \u201Cfoaf:\u201D, followed by a space and "
                                  u"an IRI.";
        else if (!isPrefixName(token.substr(0, token.size() - 1)))
            why = quoted(token.substr(0, token.size() - 1)) +
                u" is not a prefix name: it starts with a letter or \u201C_\u201D and holds letters, digits, "
                u"\u201C.\u201D, \u201C-\u201D and \u201C_\u201D.";
        else
            prefix = token;
    });
    // A prefix still waiting at the end has lost its partner. An empty value sets neither variable
    // and passes.
    if (why.empty() && !prefix.empty())
        why = u"The prefix " + quoted(prefix) + u" has no IRI after it.";
    return why;
}

} // namespace qx::engine
