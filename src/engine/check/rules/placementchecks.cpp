/*
 * Walks the parsed tree once and reports HTML elements that stand where they may not: metadata in
 * the body, list and select parts under a wrong parent, and elements below a forbidden ancestor.
 * The walk keeps the open elements on a stack and counts them by tag; an element is checked before
 * it is pushed, so the top of the stack is its parent. The text of a style element in the body
 * goes to a small CSS scanner, which finds rules that reach beyond an "@scope". Messages carry
 * byte offsets into the page.
 */
#include "engine/check/rules/placementchecks.h"

#include "engine/check/html/gumbotree.h"
#include "engine/check/textmap.h"

#include "support/asciitext.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace qx::engine {

namespace {

using qx::support::ascii::lowerAscii;

// Link types that let a "link" stand in the body.
constexpr std::string_view kBodyLinkTypes[] = {
    "dns-prefetch", "modulepreload", "pingback", "preconnect", "prefetch", "preload", "prerender", "stylesheet"};

// Elements that hold only the children their own rule names: that rule
// reports any other child.
constexpr GumboTag kLists[] = {GUMBO_TAG_UL, GUMBO_TAG_OL, GUMBO_TAG_DL, GUMBO_TAG_MENU, GUMBO_TAG_DIR};

/// An element that must not stand inside any of the ancestors (GUMBO_TAG_LAST ends the list).
struct ForbiddenRow {
    // At most one row per element takes effect, as forbiddenAncestor() stops after the first row
    // that matches; further ancestors belong in the same row.
    GumboTag element;
    std::array<GumboTag, 5> ancestors;
    // The default message takes the element's name and the ancestor's. A row with another message
    // needs its own call in forbiddenAncestor() if its arguments differ, as for "main".
    OwnMessage message = OwnMessage::ForbiddenDescendant;
};
// Array entries a row leaves out are zero, which is itself a valid tag (GUMBO_TAG_HTML), so a row
// with fewer than five ancestors must end with this mark. A full row needs none.
constexpr GumboTag kEnd = GUMBO_TAG_LAST;
// A "dfn" inside a "dfn" has libtidy's message already.
constexpr ForbiddenRow kForbidden[] = {
    {GUMBO_TAG_HEADER, {GUMBO_TAG_HEADER, GUMBO_TAG_FOOTER, GUMBO_TAG_ADDRESS, GUMBO_TAG_TH, GUMBO_TAG_DT}},
    {GUMBO_TAG_FOOTER, {GUMBO_TAG_HEADER, GUMBO_TAG_FOOTER, GUMBO_TAG_ADDRESS, GUMBO_TAG_TH, GUMBO_TAG_DT}},
    {GUMBO_TAG_LABEL, {GUMBO_TAG_LABEL, kEnd}},
    // A term holds no heading and no sectioning content.
    {GUMBO_TAG_H1, {GUMBO_TAG_DT, kEnd}},
    {GUMBO_TAG_H2, {GUMBO_TAG_DT, kEnd}},
    {GUMBO_TAG_H3, {GUMBO_TAG_DT, kEnd}},
    {GUMBO_TAG_H4, {GUMBO_TAG_DT, kEnd}},
    {GUMBO_TAG_H5, {GUMBO_TAG_DT, kEnd}},
    {GUMBO_TAG_H6, {GUMBO_TAG_DT, kEnd}},
    {GUMBO_TAG_HGROUP, {GUMBO_TAG_DT, kEnd}},
    {GUMBO_TAG_ARTICLE, {GUMBO_TAG_DT, kEnd}},
    {GUMBO_TAG_ASIDE, {GUMBO_TAG_DT, kEnd}},
    {GUMBO_TAG_NAV, {GUMBO_TAG_DT, kEnd}},
    {GUMBO_TAG_SECTION, {GUMBO_TAG_DT, kEnd}},
    {GUMBO_TAG_ADDRESS, {GUMBO_TAG_ADDRESS, kEnd}},
    {GUMBO_TAG_MAIN, {GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE, GUMBO_TAG_FOOTER, GUMBO_TAG_HEADER, GUMBO_TAG_NAV},
        OwnMessage::MainForbiddenDescendant},
    {GUMBO_TAG_PROGRESS, {GUMBO_TAG_PROGRESS, kEnd}},
    {GUMBO_TAG_METER, {GUMBO_TAG_METER, kEnd}},
};

// At-rules whose block holds rules of the same kind as the sheet's own.
constexpr std::string_view kGroupingRules[] = {
    "media", "supports", "layer", "container", "document", "-moz-document", "starting-style"};

template <typename T, size_t N> bool among(const T (&list)[N], const T &value)
{
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The result is a view into the same characters; atRule() relies on that to compute an offset from
// its pointer.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isElement(const GumboNode *node)
{
    return node && isElementNode(node);
}

bool isHtml(const GumboNode *node, GumboTag tag)
{
    return isElement(node) && node->v.element.tag == tag && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

bool isSvgDesc(const GumboNode *node)
{
    return isElement(node) && node->v.element.tag == GUMBO_TAG_DESC &&
        node->v.element.tag_namespace == GUMBO_NAMESPACE_SVG;
}

/// An element of the HTML standard's own (not a custom one, nor foreign).
bool isKnownHtml(const GumboNode *node)
{
    return isElement(node) && node->v.element.tag != GUMBO_TAG_UNKNOWN &&
        node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

/// The element's name as a message gives it ("" when it has none to give).
std::u16string nameOf(const GumboNode *node)
{
    // The document node and null end here, and callers take the empty name as "no parent to speak
    // of".
    if (!isElement(node))
        return {};
    const GumboElement &element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return utf8ToUtf16(gumbo_normalized_tagname(element.tag));
    // The parser has no name for an unknown tag, so it is read from the source: index 1 skips the
    // "<", and "<My-Box class=a>" gives "my-box".
    std::string name;
    const GumboStringPiece &tag = element.original_tag;
    for (size_t i = 1; i < tag.length && !isSpace(tag.data[i]) && tag.data[i] != '/' && tag.data[i] != '>'; ++i)
        name.push_back(lowerAscii(tag.data[i]));
    return utf8ToUtf16(name);
}

bool hasAttribute(const GumboElement &element, const char *name)
{
    return gumbo_get_attribute(&element.attributes, name) != nullptr;
}

/// A "rel" value with one of the body's link types among its words.
bool bodyLinkType(const GumboElement &link)
{
    const GumboAttribute *rel = gumbo_get_attribute(&link.attributes, "rel");
    if (!rel || !rel->value)
        return false;
    const std::string_view value = rel->value;
    // Words are lowered before the comparison, so the list must stay in lower case: "Icon
    // STYLESHEET" yields "icon", then "stylesheet", which matches.
    for (size_t at = 0; at < value.size();) {
        while (at < value.size() && isSpace(value[at]))
            ++at;
        size_t end = at;
        std::string word;
        for (; end < value.size() && !isSpace(value[end]); ++end)
            word.push_back(lowerAscii(value[end]));
        if (among(kBodyLinkTypes, std::string_view(word)))
            return true;
        at = end;
    }
    return false;
}

/// Reads a style sheet written in the body: a rule outside an "@scope" rule
/// styles the whole document, which only a sheet in the head may do.
class BodySheet {
public:
    // base is where css starts in the page; each message adds it to an index into css, so a rule
    // at index 4 of a sheet at byte 100 is reported at 104.
    BodySheet(std::string_view css, size_t base, Html5Messages &out)
        : css_(css)
        , base_(base)
        , out_(out)
    {
    }

    // Reads the rules in [begin, end) of css. It calls itself through atRule() for the block of a
    // grouping rule, with the block's inside as the new range.
    void rules(size_t begin, size_t end);

private:
    size_t skipSpaceAndComments(size_t at, size_t end) const;
    size_t skipString(size_t at, size_t end) const;
    size_t nextUnit(size_t at, size_t end) const;
    /// The "{" or ";" that ends a rule's prelude from at (end when none).
    size_t preludeEnd(size_t at, size_t end) const;
    /// The "}" that closes the block opened at open (end when none).
    size_t blockEnd(size_t open, size_t end) const;
    void atRule(size_t at, size_t stop, size_t end, size_t &next);

    std::string_view css_;
    size_t base_;
    Html5Messages &out_;
};

size_t BodySheet::skipSpaceAndComments(size_t at, size_t end) const
{
    while (at < end) {
        if (isSpace(css_[at])) {
            ++at;
        } else if (css_.compare(at, 2, "/*") == 0) {
            const size_t close = css_.find("*/", at + 2);
            // A comment that is not closed before end swallows the rest of the range.
            at = close == std::string_view::npos || close + 2 > end ? end : close + 2;
        } else if (css_.compare(at, 4, "<!--") == 0) {
            // CSS lets these old HTML comment marks stand between rules and ignores them; what
            // lies between the two marks is still read as rules.
            at += 4;
        } else if (css_.compare(at, 3, "-->") == 0) {
            at += 3;
        } else {
            break;
        }
    }
    return std::min(at, end);
}

size_t BodySheet::skipString(size_t at, size_t end) const
{
    const char quote = css_[at++];
    // A line break ends an unclosed string, so one missing quote does not swallow the rest of the
    // sheet. A backslash takes the next character with it, which keeps an escaped quote or line
    // break inside the string.
    while (at < end && css_[at] != quote && css_[at] != '\n')
        at += css_[at] == '\\' ? 2 : 1;
    return std::min(at + 1, end);
}

// Where the unit at `at` ends: a whole string or comment, an escape, or one
// character. Brackets inside strings and comments never count.
size_t BodySheet::nextUnit(size_t at, size_t end) const
{
    const char c = css_[at];
    if (c == '"' || c == '\'')
        return skipString(at, end);
    // This also passes white space and further comments behind the first one, which is harmless
    // here: the callers look only for brackets and semicolons.
    if (css_.compare(at, 2, "/*") == 0)
        return skipSpaceAndComments(at, end);
    // An escape at the very end can step past end; the callers' loops test for "at < end" and then
    // return end itself.
    return at + (c == '\\' ? 2 : 1);
}

size_t BodySheet::preludeEnd(size_t at, size_t end) const
{
    // A "{" or ";" inside parentheses or square brackets belongs to the prelude. In "a[b={] {" the
    // first brace is met at depth 1 and passed over, and the second ends the prelude. A closing
    // bracket without an opening one is ignored, so depth never drops below zero.
    int depth = 0;
    for (; at < end; at = nextUnit(at, end)) {
        const char c = css_[at];
        if (c == '(' || c == '[')
            ++depth;
        else if ((c == ')' || c == ']') && depth > 0)
            --depth;
        else if (depth == 0 && (c == '{' || c == ';'))
            return at;
    }
    return end;
}

size_t BodySheet::blockEnd(size_t open, size_t end) const
{
    // open must be the index of a "{", so that depth is 1 after the first step. In "{a{b}c}" the
    // "}" at 4 brings depth from 2 to 1 and the one at 6 brings it to 0, so 6 is returned.
    int depth = 0;
    for (size_t at = open; at < end; at = nextUnit(at, end)) {
        const char c = css_[at];
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return at;
    }
    return end;
}

// Handles the at-rule at at, whose prelude ends at stop, and sets next to where reading goes on.
// The caller passes its own position as both at and next; at is a copy, so setting next early does
// not disturb the offsets computed here.
void BodySheet::atRule(size_t at, size_t stop, size_t end, size_t &next)
{
    size_t nameEnd = at + 1;
    std::string name;
    while (nameEnd < stop && !isSpace(css_[nameEnd]) && css_[nameEnd] != '(' && css_[nameEnd] != '{' &&
        css_[nameEnd] != ';' && css_[nameEnd] != '/')
        name.push_back(lowerAscii(css_[nameEnd++]));
    // A statement without a block. For "@import 'a.css';" at index 0, stop is 15 and the span 16,
    // the semicolon included; without a semicolon the span ends at end.
    if (stop >= end || css_[stop] == ';') {
        if (name == "import")
            out_.add(OwnMessage::StyleImportInBody, base_ + at, std::min(stop + 1, end) - at);
        next = stop + 1;
        return;
    }
    const size_t close = blockEnd(stop, end);
    // Set before the branches below, so that every at-rule with a block is passed as a whole,
    // whatever its name. When the block is not closed this lies past end, and the caller's loop
    // stops.
    next = close + 1;
    if (name == "scope") {
        // Scoped rules may stand anywhere; a scope of its own start needs a sheet in the head.
        const std::string_view start = trimmed(css_.substr(nameEnd, stop - nameEnd));
        // In "@scope (.card) to (.note)" the start reported is "(.card)". A scope with no start,
        // or with only a "to" limit, does not begin with a parenthesis and gets no message.
        if (!start.empty() && start.front() == '(') {
            const size_t closeParen = start.find(')');
            const std::string_view scopeStart = start.substr(0, closeParen == std::string_view::npos ? start.size()
                                                                                                      : closeParen + 1);
            out_.add(OwnMessage::StyleScopeStartInBody, base_ + static_cast<size_t>(scopeStart.data() - css_.data()),
                scopeStart.size(), utf8ToUtf16(scopeStart));
        }
        return;
    }
    // Blocks of other at-rules, such as "@font-face" or "@keyframes", hold no style rules of the
    // sheet's own and are skipped unread.
    if (among(kGroupingRules, std::string_view(name)))
        rules(stop + 1, close);
}

void BodySheet::rules(size_t begin, size_t end)
{
    for (size_t at = skipSpaceAndComments(begin, end); at < end; at = skipSpaceAndComments(at, end)) {
        // A stray closing brace is dropped here; otherwise it would become part of the next rule's
        // selector.
        if (css_[at] == '}') {
            ++at;
            continue;
        }
        const size_t stop = preludeEnd(at, end);
        if (css_[at] == '@') {
            atRule(at, stop, end, at);
            continue;
        }
        // Text without a block is no rule: reading goes on after its semicolon, or ends with the
        // range.
        if (stop >= end || css_[stop] == ';') {
            at = stop + 1;
            continue;
        }
        const std::string_view selector = trimmed(css_.substr(at, stop - at));
        out_.add(OwnMessage::StyleRuleInBody, base_ + at, selector.size(), utf8ToUtf16(selector));
        // The whole block is passed over, so rules nested in this one get no message of their own.
        at = blockEnd(stop, end) + 1;
    }
}

class PlacementWalk {
public:
    PlacementWalk(std::string_view bytes, Html5Messages &out)
        : bytes_(bytes)
        , out_(out)
    {
    }

    void run(const GumboNode *document, CheckBudget *budget);

private:
    struct Frame {
        const GumboNode *node;
        unsigned next;
    };

    void check(const GumboNode *node);
    void metadataInBody(const GumboNode *node);
    void contextChild(const GumboNode *node);
    void forbiddenAncestor(const GumboNode *node);
    void notAllowedAsChild(const GumboNode *node);
    void styleSheet(const GumboNode *style);
    /// A style sheet in the body comes before everything else its parent holds.
    void styleFirst(const GumboNode *style);
    // The parent of the element under check, or with 2 its grandparent; null when the stack is not
    // that deep. This holds only while the element itself is not yet on the stack.
    const GumboNode *parent(size_t generations = 1) const
    {
        return stack_.size() >= generations ? stack_[stack_.size() - generations].node : nullptr;
    }
    void enter(const GumboNode *node);
    void leave();

    std::string_view bytes_;
    Html5Messages &out_;
    std::vector<Frame> stack_;
    // Lets check() ask whether a body or template is open without searching the stack. enter() and
    // leave() must count under the same condition, or the counts drift.
    std::array<unsigned, GUMBO_TAG_LAST + 1> open_{}; ///< open HTML elements by tag
};

void PlacementWalk::notAllowedAsChild(const GumboNode *node)
{
    const GumboNode *holder = parent();
    const std::u16string holderName = nameOf(holder);
    // Nothing is said when the parent has no name, as the document has none, or when it is a list,
    // whose own rule already reports the child.
    if (holderName.empty() ||
        (holder->v.element.tag_namespace == GUMBO_NAMESPACE_HTML && among(kLists, holder->v.element.tag)))
        return;
    const GumboElement &element = node->v.element;
    out_.add(OwnMessage::ElementNotAllowedAsChild, element.start_pos.offset, element.original_tag.length,
        nameOf(node), holderName);
}

void PlacementWalk::styleSheet(const GumboNode *style)
{
    const GumboVector &children = style->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (child->type != GUMBO_NODE_TEXT && child->type != GUMBO_NODE_WHITESPACE)
            continue;
        const size_t begin = child->v.text.start_pos.offset;
        const size_t length = child->v.text.original_text.length;
        if (begin + length > bytes_.size())
            continue;
        // The sheet is cut from the page's own bytes, so an index into it plus begin is a position
        // in the page. The check above keeps substr() from starting beyond the page or coming back
        // short.
        BodySheet(bytes_.substr(begin, length), begin, out_).rules(0, length);
    }
}

void PlacementWalk::styleFirst(const GumboNode *style)
{
    const GumboNode *holder = parent();
    // A document node has no v.element to read children from.
    if (!holder || holder->type == GUMBO_NODE_DOCUMENT)
        return;
    const GumboVector &siblings = holder->v.element.children;
    for (unsigned i = 0; i < siblings.length && siblings.data[i] != style; ++i) {
        const auto *before = static_cast<const GumboNode *>(siblings.data[i]);
        // Comments and blank text may come before the sheet. The first sibling of another kind
        // gives the message, and the search ends there so that it is said once.
        if (before->type == GUMBO_NODE_COMMENT || before->type == GUMBO_NODE_WHITESPACE)
            continue;
        const GumboElement &element = style->v.element;
        out_.add(OwnMessage::StyleNotFirstChild, element.start_pos.offset, element.original_tag.length);
        return;
    }
}

void PlacementWalk::metadataInBody(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    // SVG's "desc" takes any element, those of the head among them; a style
    // sheet or a link there still acts on the whole page.
    const bool anyElement = isSvgDesc(parent());
    // Only "meta", "title" and "base" are excused by anyElement; "style" and "link" are judged
    // inside a "desc" too.
    switch (element.tag) {
    case GUMBO_TAG_STYLE:
        styleSheet(node);
        styleFirst(node);
        return;
    case GUMBO_TAG_LINK:
        // RDFa lets a link that states a property stand in the body.
        if (!hasAttribute(element, "itemprop") && !hasAttribute(element, "property") && !bodyLinkType(element))
            out_.add(OwnMessage::LinkInBody, element.start_pos.offset, element.original_tag.length);
        return;
    case GUMBO_TAG_META:
        // A "charset" one has a message of its own.
        if (!anyElement && !hasAttribute(element, "itemprop") && !hasAttribute(element, "property") &&
            !hasAttribute(element, "charset"))
            out_.add(OwnMessage::MetaInBody, element.start_pos.offset, element.original_tag.length);
        return;
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_BASE:
        if (!anyElement)
            notAllowedAsChild(node);
        return;
    default:
        return;
    }
}

void PlacementWalk::contextChild(const GumboNode *node)
{
    const GumboNode *holder = parent();
    switch (node->v.element.tag) {
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
        // A "div" holds them only as a group of a "dl".
        if (isHtml(holder, GUMBO_TAG_DIV) && !isHtml(parent(2), GUMBO_TAG_DL))
            notAllowedAsChild(node);
        return;
    case GUMBO_TAG_OPTION:
        // Under a custom or foreign parent nothing is said, since isKnownHtml() fails for both.
        if (isKnownHtml(holder) && !isHtml(holder, GUMBO_TAG_SELECT) && !isHtml(holder, GUMBO_TAG_DATALIST) &&
            !isHtml(holder, GUMBO_TAG_OPTGROUP))
            notAllowedAsChild(node);
        return;
    case GUMBO_TAG_OPTGROUP:
        if (isKnownHtml(holder) && !isHtml(holder, GUMBO_TAG_SELECT))
            notAllowedAsChild(node);
        return;
    default:
        return;
    }
}

// Looks from the innermost open element outwards and reports only the nearest forbidden ancestor:
// a "header" in a "footer" in another "header" names the "footer".
void PlacementWalk::forbiddenAncestor(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    for (const ForbiddenRow &row : kForbidden) {
        if (row.element != element.tag)
            continue;
        // For a full row find() returns the array's end, so all five tags count.
        const auto ancestorsEnd = std::find(row.ancestors.begin(), row.ancestors.end(), kEnd);
        // Index 0 is the document node, which is no element, so the loop stops at 1.
        for (size_t i = stack_.size(); i-- > 1;) {
            const GumboNode *open = stack_[i].node;
            const GumboTag tag = open->v.element.tag;
            if (open->v.element.tag_namespace != GUMBO_NAMESPACE_HTML ||
                std::find(row.ancestors.begin(), ancestorsEnd, tag) == ancestorsEnd)
                continue;
            if (row.message == OwnMessage::MainForbiddenDescendant)
                out_.add(row.message, element.start_pos.offset, element.original_tag.length, nameOf(open));
            else
                out_.add(row.message, element.start_pos.offset, element.original_tag.length, nameOf(node), nameOf(open));
            return;
        }
        return;
    }
}

void PlacementWalk::check(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    // Foreign elements are not HTML's to judge; the HTML that SVG and MathML let in is.
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML || element.original_tag.length == 0 ||
        open_[GUMBO_TAG_TEMPLATE])
        return; // put in place by the parser, or inside content the document's rules do not govern
    // The count is raised after the check, so the body element itself is not taken for something
    // in the body. For the same reason a "template" is still checked while its content is not.
    if (open_[GUMBO_TAG_BODY])
        metadataInBody(node);
    contextChild(node);
    forbiddenAncestor(node);
}

void PlacementWalk::enter(const GumboNode *node)
{
    // The check has to come before the push and the count: parent() would otherwise return the
    // element itself, and a "label" would find itself as its forbidden ancestor.
    check(node);
    const GumboElement &element = node->v.element;
    if (element.tag_namespace == GUMBO_NAMESPACE_HTML && element.tag < GUMBO_TAG_LAST)
        ++open_[element.tag];
    stack_.push_back({node, 0});
}

void PlacementWalk::leave()
{
    const GumboNode *node = stack_.back().node;
    stack_.pop_back();
    // The document was pushed by run() without being counted, so there is nothing to take back.
    if (node->type == GUMBO_NODE_DOCUMENT)
        return;
    const GumboElement &element = node->v.element;
    if (element.tag_namespace == GUMBO_NAMESPACE_HTML && element.tag < GUMBO_TAG_LAST)
        --open_[element.tag];
}

void PlacementWalk::run(const GumboNode *document, CheckBudget *budget)
{
    stack_.push_back({document, 0});
    walkElements(stack_, budget, [&](const GumboNode *element) { enter(element); }, [&] { leave(); });
}

} // namespace

void checkPlacement(const GumboNode *document, std::string_view bytes, Html5Messages &out, CheckBudget *budget)
{
    if (document)
        PlacementWalk(bytes, out).run(document, budget);
}

} // namespace qx::engine
