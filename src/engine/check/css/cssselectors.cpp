/*
 * Reads a CSS selector list and returns the first fault found: an empty selector, a misplaced
 * combinator, an unknown pseudo name or a bad :nth-*() argument. One loop takes the text piece by
 * piece and hands each colon to the pseudo reader, which looks the name up in sorted tables and
 * calls the loop again for arguments that are selectors themselves. Nested calls get index ranges
 * of the same text, so a fault deep inside still has its position in the whole selector. The first
 * fault ends all the levels, and the caller reads it from the reader.
 */
#include "engine/check/css/cssselectors.h"

#include "engine/check/css/csschars.h"

#include "support/asciitext.h"

#include <algorithm>
#include <span>

namespace qx::engine {

namespace {

using support::ascii::equalsNoCase;

// The tables are split by form, with or without arguments. A name that has both, such as "host" or
// "heading", must stand in both tables.
constexpr std::u16string_view kPseudoClasses[] = {u"active", u"active-view-transition", u"any-link", u"autofill",
    u"blank", u"buffering", u"checked", u"closed", u"current", u"default", u"defined", u"disabled", u"empty",
    u"enabled", u"first-child", u"first-of-type", u"focus", u"focus-visible", u"focus-within", u"fullscreen",
    u"future", u"has-slotted", u"heading", u"host", u"hover", u"in-range", u"indeterminate", u"invalid",
    u"last-child", u"last-of-type", u"link", u"local-link", u"modal", u"muted", u"only-child", u"only-of-type",
    u"open", u"optional", u"out-of-range", u"past", u"paused", u"picture-in-picture", u"placeholder-shown",
    u"playing", u"popover-open", u"read-only", u"read-write", u"required", u"root", u"scope", u"seeking",
    u"stalled", u"target", u"target-current", u"target-within", u"user-invalid", u"user-valid", u"valid",
    u"visited", u"volume-locked"};
constexpr std::u16string_view kFunctionalClasses[] = {u"active-view-transition-type", u"current", u"dir", u"has",
    u"heading", u"host", u"host-context", u"is", u"lang", u"not", u"nth-child", u"nth-col", u"nth-last-child",
    u"nth-last-col", u"nth-last-of-type", u"nth-of-type", u"state", u"where"};
constexpr std::u16string_view kPseudoElements[] = {u"after", u"backdrop", u"before", u"checkmark", u"column",
    u"cue", u"cue-region", u"details-content", u"file-selector-button", u"first-letter", u"first-line",
    u"grammar-error", u"marker", u"picker-icon", u"placeholder", u"scroll-marker", u"scroll-marker-group",
    u"search-text", u"selection", u"spelling-error", u"target-text", u"view-transition"};
constexpr std::u16string_view kFunctionalElements[] = {u"cue", u"cue-region", u"highlight", u"part", u"picker",
    u"scroll-button", u"slotted", u"view-transition-group", u"view-transition-image-pair", u"view-transition-new",
    u"view-transition-old"};
// The pseudo-elements of CSS 2, which one colon names too.
constexpr std::u16string_view kLegacyElements[] = {u"after", u"before", u"first-letter", u"first-line"};

// isIn() searches by halves, so a name out of order could be missed; this stops the build instead.
// "-" sorts before the letters.
static_assert(std::ranges::is_sorted(kPseudoClasses) && std::ranges::is_sorted(kFunctionalClasses) &&
    std::ranges::is_sorted(kPseudoElements) && std::ranges::is_sorted(kFunctionalElements) &&
    std::ranges::is_sorted(kLegacyElements));

// names: sorted, lower case. Every style rule asks, so no name is copied to the heap.
bool isIn(std::span<const std::u16string_view> names, std::u16string_view name)
{
    // Must hold the longest table name, now the 27 characters of "active-view-transition-type". A
    // longer entry than the buffer would never be found.
    char16_t lower[32];
    if (name.size() > std::size(lower))
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        lower[i] = name[i] >= u'A' && name[i] <= u'Z' ? char16_t(name[i] + 32) : name[i];
    return std::binary_search(names.begin(), names.end(), std::u16string_view(lower, name.size()));
}

using css::isDigit;
using css::isNameChar;
using css::isSpace;

// Holds one selector text and the state of one reading. Make a new reader for each selector, since
// fault and vendor_ are not reset.
class SelectorReader {
public:
    explicit SelectorReader(std::u16string_view text)
        : t_(text)
    {
    }

    /// The selector list in [at, end); false at its first fault.
    bool list(size_t at, size_t end, bool relative)
    {
        // compound: a selector piece was read since the last comma. combinator: the last piece was
        // a combinator. comma: the list has had one. Spaces and comments change none of them, so
        // "a b" needs no case of its own.
        bool compound = false, combinator = false, comma = false;
        for (size_t i = at; i < end;) {
            const char16_t c = t_[i];
            if (c != u':')
                vendor_ = false;
            if (isSpace(c)) {
                ++i;
            } else if (c == u'/' && i + 1 < end && t_[i + 1] == u'*') {
                const size_t close = t_.find(u"*/", i + 2);
                i = close == std::u16string_view::npos ? end : std::min(close + 2, end);
            } else if (c == u',') {
                // In "a > , b" both flags are set at the comma, so the combinator gets the blame;
                // in "a,,b" compound is false at the second comma.
                if (!compound || combinator)
                    return structure(i, 1, combinator ? u"A combinator has no selector after it." :
                                                        u"An empty selector stands before this comma.");
                compound = combinator = false;
                comma = true;
                ++i;
            } else if (c == u'>' || c == u'+' || c == u'~') {
                if (combinator)
                    return structure(i, 1, u"Two combinators stand with no selector between them.");
                // compound is cleared at each comma, so this holds for every selector of the list:
                // "a, > b" fails at index 3 unless relative is set.
                if (!compound && !relative)
                    return structure(i, 1, u"The selector begins with a combinator, which only a nested rule may.");
                combinator = true;
                ++i;
            } else if (c == u':') {
                if (!pseudo(i, end))
                    return false;
                compound = true;
                combinator = false;
            } else {
                // Moves at least one character on, whatever stands there, which is what lets the
                // loop end.
                i = skipSimple(i, end);
                compound = true;
                combinator = false;
            }
        }
        if (combinator)
            return structure(end, 0, u"A combinator has no selector after it.");
        // Without a comma an empty list passes, so ":is()" is no fault, while "a," is one.
        if (comma && !compound)
            return structure(end, 0, u"An empty selector follows the last comma.");
        return true;
    }

    // Keeps its default value until a fault is found.
    SelectorFault fault;

private:
    // Always returns false, so a caller can record the fault and leave in one statement.
    bool structure(size_t at, size_t length, std::u16string_view why)
    {
        fault = {SelectorFault::Structure, at, length, std::u16string(why)};
        return false;
    }

    /// The index after the bracket block that t_[at] opens, strings and escapes inside skipped.
    size_t blockEnd(size_t at, size_t end) const
    {
        // Nested brackets of the same kind are counted: "(a(b)c)" goes to depth 2 and back, and
        // gives 7. An unclosed block gives end.
        const char16_t open = t_[at], close = open == u'[' ? u']' : u')';
        size_t depth = 0;
        for (size_t i = at; i < end; ++i) {
            const char16_t c = t_[i];
            if (c == u'\\') {
                ++i;
            } else if (c == u'"' || c == u'\'') {
                // The loop's own ++i then lands on the character after the string.
                i = skipString(i, end) - 1;
            } else if (c == open) {
                ++depth;
            } else if (c == close && --depth == 0) {
                return i + 1;
            }
        }
        return end;
    }

    size_t skipString(size_t at, size_t end) const
    {
        for (size_t i = at + 1; i < end; ++i) {
            if (t_[i] == u'\\')
                ++i;
            else if (t_[i] == t_[at])
                return i + 1;
        }
        return end;
    }

    /// Past one piece of a compound selector that is not a pseudo: a name, a
    /// class, an id, "*", "&", an attribute selector.
    size_t skipSimple(size_t at, size_t end) const
    {
        const char16_t c = t_[at];
        if (c == u'[' || c == u'(')
            return blockEnd(at, end);
        if (c == u'"' || c == u'\'')
            return skipString(at, end);
        if (c == u'\\')
            return std::min(at + 2, end);
        // The first character is taken unseen, so ".item" or "#top" goes in one step with its
        // mark.
        size_t i = at + 1;
        while (i < end && (isNameChar(t_[i]) || t_[i] == u'\\'))
            i += t_[i] == u'\\' ? 2 : 1;
        // A backslash as the last character moves i one past end.
        return std::min(i, end);
    }

    /// The pseudo-class or pseudo-element at t_[at] (its first colon); at
    /// moves past it and its arguments.
    bool pseudo(size_t &at, size_t end)
    {
        const size_t start = at;
        const bool element = at + 1 < end && t_[at + 1] == u':';
        size_t i = at + (element ? 2 : 1);
        const size_t nameAt = i;
        bool escaped = false;
        while (i < end && (isNameChar(t_[i]) || t_[i] == u'\\')) {
            escaped = escaped || t_[i] == u'\\';
            i += t_[i] == u'\\' ? 2 : 1;
        }
        i = std::min(i, end);
        const std::u16string_view name = t_.substr(nameAt, i - nameAt);
        const bool function = i < end && t_[i] == u'(';
        const size_t argsEnd = function ? blockEnd(i, end) : i;
        // Set before any return, so that the caller goes on after the arguments even when they are
        // accepted unread.
        at = argsEnd;
        if (name.empty())
            return structure(start, i - start, u"A colon has no pseudo-class name after it.");
        // The empty name has returned above, so front() is valid here. In
        // "::-webkit-scrollbar:horizontal" the first part sets vendor_, and the second passes
        // because of it.
        if (escaped || name.front() == u'-' || vendor_) {
            // A vendor's own, or a name the checks do not read; the states
            // after a vendor's pseudo-element (":horizontal") are its own too.
            vendor_ = vendor_ || (element && !escaped);
            return true;
        }
        using Names = std::span<const std::u16string_view>;
        // The form must match too: ":not" without parentheses is unknown. ":before" passes through
        // the legacy names.
        const bool known = element ? isIn(function ? Names(kFunctionalElements) : Names(kPseudoElements), name)
                                   : isIn(function ? Names(kFunctionalClasses) : Names(kPseudoClasses), name) ||
                (!function && isIn(kLegacyElements, name));
        if (!known && !element && !function && isIn(kPseudoElements, name))
            return structure(start, i - start, u"\u201C:" + std::u16string(name) +
                    u"\u201D is a pseudo-element: it takes two colons.");
        if (!known) {
            // The range covers the colons and the name but not the arguments: 4 characters for
            // ":foo(1)".
            fault = {SelectorFault::UnknownPseudo, start, i - start, {}};
            return false;
        }
        if (!function || element)
            return true;
        // Leaves out the closing parenthesis, if there is one. For ":is(a)" i is 3 and argsEnd 6,
        // so the list read is [4, 5).
        const size_t argsClose = argsEnd > i + 1 && t_[argsEnd - 1] == u')' ? argsEnd - 1 : argsEnd;
        if (name.size() > 4 && equalsNoCase(name.substr(0, 4), u"nth-"))
            return nth(i + 1, argsClose, equalsNoCase(name, u"nth-child") || equalsNoCase(name, u"nth-last-child"));
        const bool has = equalsNoCase(name, u"has");
        // The arguments of the other functions, such as :lang() or :dir(), are accepted unread.
        if (!has && !equalsNoCase(name, u"is") && !equalsNoCase(name, u"where") && !equalsNoCase(name, u"not"))
            return true;
        if (depth_ == kMaxDepth)
            return true; // a hostile nest: its depths are not read
        ++depth_;
        // Only :has() may begin its selectors with a combinator, as in ":has(> img)".
        const bool ok = list(i + 1, argsClose, has);
        --depth_;
        return ok;
    }

    size_t skipSpace(size_t at, size_t end) const
    {
        while (at < end && isSpace(t_[at]))
            ++at;
        return at;
    }

    size_t skipDigits(size_t at, size_t end) const
    {
        while (at < end && isDigit(t_[at]))
            ++at;
        return at;
    }

    /// The argument [at, end) of an :nth-*() pseudo-class: "odd", "even" or
    /// An+B ("2n + 1", "-n+3", "4"), then, for the child ones, "of" and
    /// selectors.
    bool nth(size_t at, size_t end, bool takesOf)
    {
        const size_t from = skipSpace(at, end);
        size_t i = from;
        if (t_.substr(i, 3).size() == 3 && equalsNoCase(t_.substr(i, 3), u"odd"))
            i += 3;
        else if (t_.substr(i, 4).size() == 4 && equalsNoCase(t_.substr(i, 4), u"even"))
            i += 4;
        else if (!anPlusB(i, end))
            return structure(from, end - from, u"The argument of an :nth- pseudo-class is \u201Codd\u201D, "
                                               u"\u201Ceven\u201D or of the form An+B, such as \u201C2n+1\u201D.");
        // Anything left after "odd", "even" or An+B must be the "of" part, so "odd x" fails below.
        i = skipSpace(i, end);
        if (i == end)
            return true;
        // The space after "of" is required, and i + 2 < end keeps its test inside the argument.
        const bool of = takesOf && i + 2 < end && equalsNoCase(t_.substr(i, 2), u"of") && isSpace(t_[i + 2]);
        if (!of)
            return structure(i, end - i, u"Only \u201Cof\u201D and selectors may follow An+B, in :nth-child() "
                                         u"and :nth-last-child().");
        if (depth_ == kMaxDepth)
            return true;
        ++depth_;
        // Starts after "of" and its space. The depth is shared with pseudo(), so both kinds of
        // nesting count towards one limit.
        const bool ok = list(i + 3, end, false);
        --depth_;
        return ok;
    }

    /// An+B at i: i moves past it.
    bool anPlusB(size_t &i, size_t end) const
    {
        if (i < end && (t_[i] == u'+' || t_[i] == u'-'))
            ++i;
        const size_t digits = i;
        i = skipDigits(i, end);
        // No "n" follows, so at least one digit is needed and no name may run on: "4" passes, "+"
        // and "4px" do not.
        if (i == end || (t_[i] != u'n' && t_[i] != u'N'))
            return i > digits && (i == end || !isNameChar(t_[i])); // B alone
        ++i;
        const size_t afterN = i;
        i = skipSpace(i, end);
        if (i == end || (t_[i] != u'+' && t_[i] != u'-')) {
            // No sign follows, so i goes back to just after the "n". That lets "2n of a" pass and
            // leaves " of a" to nth(), while "2nof" fails on the "o".
            i = afterN;
            return i == end || !isNameChar(t_[i]);
        }
        i = skipSpace(i + 1, end);
        const size_t b = i;
        i = skipDigits(i, end);
        // In "2n + 1" the sign is at 3 and B at 5, so i ends at 6. A sign with no digits after it,
        // as in "2n+", fails.
        return i > b && (i == end || !isNameChar(t_[i]));
    }

    // Sixteen nested argument lists are read; a deeper one is accepted as it stands, which bounds
    // the recursion.
    static constexpr int kMaxDepth = 16;
    std::u16string_view t_;
    int depth_ = 0;
    bool vendor_ = false; ///< the compound holds a vendor's pseudo-element
};

} // namespace

// The result of list() is not needed, because the fault itself tells the outcome. Its position
// counts from the start of selector; relative lets the selectors begin with a combinator.
SelectorFault selectorFault(std::u16string_view selector, bool relative)
{
    SelectorReader reader(selector);
    reader.list(0, selector.size(), relative);
    return reader.fault;
}

} // namespace qx::engine
