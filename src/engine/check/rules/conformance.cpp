#include "engine/check/rules/conformance.h"

#include "engine/check/html/gumbotree.h"
#include "engine/check/rules/elementneeds.h"
#include "engine/check/values/attributesyntax.h"
#include "engine/check/rules/idreferences.h"
#include "engine/check/html/markupscanner.h"
#include "engine/check/textmap.h"
#include "engine/check/values/tokenvalues.h"
#include "engine/check/values/urlcheck.h"
#include "engine/check/values/valuesyntaxes.h"
#include "support/asciitext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx::engine {

namespace {

// U: an obsolete name that is no element of HTML at all, so it is also
// reported as unknown.
enum Category : uint8_t { F = 1, P = 2, I = 4, E = 8, L = 16, U = 32 };
// PhrasingOrHeadings: phrasing content, optionally intermixed with headings
// (h1 to h6, hgroup); Text: text and no element.
enum Content : uint8_t { Phrasing, PhrasingOrHeadings, Flow, Transparent, Empty, Items, Text, Any };
enum Syntax : uint8_t {
    Integer,
    NonNegativeInteger,
    PositiveInteger,
    NonEmptyUrl,
    Boolean,
    Enumerated,
    // microsyntax_table.inc
    LanguageTag,
    XmlLang,
    AriaRole,
    Token,
    TokenSet,
    Float,
    Id,
    IdReference,
    IdReferenceList,
    HashName,
    RdfaPrefix,
    NonEmptyText,
    Exactly,
    // valuesyntax_table.inc: checked with the element at hand
    Contextual,
};

struct ElementRow {
    std::string_view name;
    unsigned categories;
    Content content;
    std::string_view parents; ///< or, for Items, the children it may hold
    std::string_view required;
    const char *obsolete; ///< UTF-8
};

struct AttributeRow {
    std::string_view element;
    std::string_view name;
    int syntax; ///< a Syntax, or -1 (Any) for an attribute only checked for being obsolete
    std::string_view values;
    const char *obsolete; ///< UTF-8
};

constexpr int Any_ = -1;

/// QX_ANCESTOR and QX_DESCENDANTS rows: an ancestor the element needs, or
/// a category it may hold one descendant of at most.
struct NestingRow {
    std::string_view element;
    std::string_view ancestor; ///< empty for a descendant limit
    unsigned category;
};

#define QX_ANCESTOR(element, ancestor)
#define QX_DESCENDANTS(element, category)
#define QX_ELEMENT(name, categories, content, parents, required, obsolete) \
    ElementRow{name, categories, content, parents, required, obsolete},
#define QX_ATTRIBUTE(element, name, syntax, values, obsolete)
constexpr ElementRow kElements[] = {
#include "engine/check/rules/html5_table.inc"
};
#undef QX_ELEMENT
#undef QX_ATTRIBUTE

#define QX_ELEMENT(name, categories, content, parents, required, obsolete)
#define QX_ATTRIBUTE(element, name, syntax, values, obsolete) AttributeRow{element, name, syntax, values, obsolete},
namespace attr {
constexpr int Any = Any_;
constexpr AttributeRow kAttributes[] = {
#include "engine/check/rules/html5_table.inc"
#include "engine/check/rules/microsyntax_table.inc"
#include "engine/check/rules/valuesyntax_table.inc"
};
} // namespace attr
#undef QX_ATTRIBUTE
#undef QX_ANCESTOR
#undef QX_DESCENDANTS

#define QX_ATTRIBUTE(element, name, syntax, values, obsolete)
#define QX_ANCESTOR(element, ancestor) NestingRow{element, ancestor, 0},
#define QX_DESCENDANTS(element, category) NestingRow{element, {}, category},
constexpr NestingRow kNesting[] = {
#include "engine/check/rules/html5_table.inc"
};
#undef QX_ELEMENT
#undef QX_ATTRIBUTE
#undef QX_ANCESTOR
#undef QX_DESCENDANTS

/// Heading content: h1 to h6 and hgroup.
bool isHeading(std::string_view name)
{
    return name == "hgroup" || (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6');
}

/// Whether word stands in a list of words separated by sep.
bool listed(std::string_view list, std::string_view word, char sep = ' ')
{
    for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(sep, at);
        if (end == std::string_view::npos)
            end = list.size();
        if (list.substr(at, end - at) == word)
            return true;
        at = end + 1;
    }
    return false;
}

const ElementRow *elementRow(std::string_view name)
{
    static const std::unordered_map<std::string_view, const ElementRow *> index = [] {
        std::unordered_map<std::string_view, const ElementRow *> map;
        for (const ElementRow &row : kElements)
            map.emplace(row.name, &row);
        return map;
    }();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

const AttributeRow *attributeRow(std::string_view element, std::string_view name)
{
    // By attribute name: a name has a few rows at most, one per element or "*".
    static const std::unordered_map<std::string_view, std::vector<const AttributeRow *>> index = [] {
        std::unordered_map<std::string_view, std::vector<const AttributeRow *>> map;
        for (const AttributeRow &row : attr::kAttributes)
            map[row.name].push_back(&row);
        return map;
    }();
    const auto it = index.find(name);
    if (it == index.end())
        return nullptr;
    const AttributeRow *any = nullptr;
    for (const AttributeRow *row : it->second) {
        if (row->element == element)
            return row;
        if (row->element == "*")
            any = row;
    }
    return any;
}

std::u16string u16(std::string_view text)
{
    return utf8ToUtf16(text);
}

std::u16string u16(const char *text)
{
    return text ? utf8ToUtf16(text) : std::u16string();
}

std::string_view trimAscii(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// Value syntaxes: an empty reason means the value is fine.

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::u16string sawInstead(const char *expected, char c)
{
    return u16(std::string("Expected ") + expected + " but saw \u201C" + std::string(1, c) + "\u201D instead.");
}

std::u16string integerFault(std::string_view value, bool sign)
{
    if (value.empty())
        return u"The empty string is not a valid integer.";
    size_t i = 0;
    if (sign && value[0] == '-')
        i = 1;
    if (i == value.size())
        return u"Expected a digit.";
    for (; i < value.size(); ++i)
        if (!isDigit(value[i]))
            return sawInstead(sign && i == 0 ? "a minus sign or a digit" : "a digit", value[i]);
    return {};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return lowerAscii(static_cast<char16_t>(x)) == lowerAscii(static_cast<char16_t>(y));
    });
}

/// Bytes of an attribute from its name to its value's end. An attribute
/// without a value has its name as its original value and no value place
/// set (its memory as the allocator left it).
size_t attributeBytes(const GumboAttribute &attribute)
{
    const bool valueless = attribute.original_value.data == attribute.original_name.data;
    const size_t end = valueless ? attribute.name_end.offset : attribute.value_end.offset;
    return end > attribute.name_start.offset ? end - attribute.name_start.offset : 0;
}

bool hasAttributeValue(const GumboElement &element, const char *name, std::string_view value)
{
    const GumboAttribute *attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute && equalsIgnoringCase(attribute->value, value);
}

/// An obsolete attribute that the standard does not let a page use at all,
/// where the others of the table are obsolete but still conforming.
bool obsoleteNotConforming(std::string_view element, std::string_view attribute)
{
    static constexpr std::pair<std::string_view, std::string_view> kNotConforming[] = {
        {"script", "language"}, {"head", "profile"}};
    return std::find(std::begin(kNotConforming), std::end(kNotConforming), std::pair(element, attribute)) !=
        std::end(kNotConforming);
}

/// Checks one value: false for a bad value, with why set when the message gives a reason.
bool valueFits(const AttributeRow &row, std::string_view name, std::string_view value, std::u16string &why)
{
    switch (static_cast<Syntax>(row.syntax)) {
    case Integer:
        why = integerFault(trimAscii(value), true);
        return why.empty();
    case NonNegativeInteger:
        why = integerFault(trimAscii(value), false);
        return why.empty();
    case PositiveInteger:
        why = integerFault(trimAscii(value), false);
        if (why.empty() && std::all_of(trimAscii(value).begin(), trimAscii(value).end(), [](char c) { return c == '0'; }))
            why = u"Zero is not a positive integer.";
        return why.empty();
    case NonEmptyUrl:
        if (!trimAscii(value).empty())
            return true;
        why = u"Must be non-empty.";
        return false;
    case Boolean:
        return isBooleanValue(name, value);
    case Enumerated:
        for (size_t at = 0; at <= row.values.size();) {
            size_t end = row.values.find('|', at);
            if (end == std::string_view::npos)
                end = row.values.size();
            if (equalsIgnoringCase(row.values.substr(at, end - at), value))
                return true;
            at = end + 1;
        }
        return false;
    case LanguageTag:
        why = value.empty() ? std::u16string() : languageTagFault(value);
        return why.empty();
    case AriaRole: {
        bool known = false;
        unknownRoles(value, known);
        return known;
    }
    case Token:
        return isExactToken(row.values, value);
    case TokenSet:
        return isTokenSet(row.values, value);
    case Float:
        why = floatFault(value);
        return why.empty();
    case Contextual:
        return true;
    case Id:
        why = idFault(value);
        return why.empty();
    case IdReference:
        why = idReferenceFault(value);
        return why.empty();
    case IdReferenceList:
        why = idReferencesFault(value);
        return why.empty();
    case HashName:
        why = hashNameFault(value);
        return why.empty();
    case XmlLang:
        return true; // checked against the element's "lang"
    case RdfaPrefix:
        why = prefixMappingFault(value);
        return why.empty();
    case NonEmptyText:
        if (!value.empty())
            return true;
        why = u"Must not be empty.";
        return false;
    case Exactly:
        if (value == row.values)
            return true;
        why = u"Only \u201C" + u16(row.values) + u"\u201D is allowed.";
        return false;
    }
    return true;
}

/// The character encoding declarations of a document ("meta charset" and
/// the "content-type" pragma), checked once the walk has seen them all.
class EncodingDeclarations {
public:
    void add(const GumboElement &meta, bool inHead);
    void check(const Html5Source &source, std::u16string_view byteOrderMark, Html5Messages &out) const;

private:
    struct Declaration {
        size_t tagOffset, tagEnd;
        size_t attributeOffset, attributeSpan;
        bool inHead;
        std::string attribute; ///< "charset" or "content"
        std::string value;     ///< the encoding named
        bool namesEncoding;    ///< false: a pragma whose content the value check calls wrong already
    };
    std::vector<Declaration> found_;
};

/// The encoding a "content" value names: "text/html; charset=x" gives x.
std::string charsetOfContent(std::string_view content)
{
    std::string lowered(content);
    for (char &c : lowered)
        c = lowerAscii(c);
    size_t at = lowered.find("charset");
    if (at == std::string::npos)
        return {};
    at = lowered.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || lowered[at] != '=')
        return {};
    at = lowered.find_first_not_of(" \t\"'", at + 1);
    if (at == std::string::npos)
        return {};
    const size_t end = lowered.find_first_of(" \t;\"'", at);
    return std::string(content.substr(at, end == std::string::npos ? std::string::npos : end - at));
}

void EncodingDeclarations::add(const GumboElement &meta, bool inHead)
{
    const GumboAttribute *charset = gumbo_get_attribute(&meta.attributes, "charset");
    const GumboAttribute *pragma = gumbo_get_attribute(&meta.attributes, "http-equiv");
    const GumboAttribute *content = gumbo_get_attribute(&meta.attributes, "content");
    const GumboAttribute *named = charset;
    std::string value;
    bool namesEncoding = true;
    if (charset) {
        value = charset->value; // spaces around the name make it another
    } else if (pragma && content && equalsIgnoringCase(trimAscii(std::string_view(pragma->value)), "content-type")) {
        named = content;
        value = charsetOfContent(content->value);
        namesEncoding = !value.empty() || support::ascii::startsWithNoCase(content->value, "text/html;");
    }
    if (!named)
        return;
    const size_t span = attributeBytes(*named);
    found_.push_back({meta.start_pos.offset, meta.start_pos.offset + meta.original_tag.length,
        named->name_start.offset, span, inHead, named->name, std::move(value), namesEncoding});
}

/// A label of UTF-8; a page may declare "utf-8" alone, though the others read the same.
bool isUtf8Label(std::string_view name)
{
    return equalsIgnoringCase(name, "utf-8") || equalsIgnoringCase(name, "utf8") ||
        equalsIgnoringCase(name, "unicode-1-1-utf-8");
}

void EncodingDeclarations::check(const Html5Source &source, std::u16string_view byteOrderMark, Html5Messages &out) const
{
    constexpr size_t kPrescanBytes = 1024; // where a browser looks for the declaration
    for (size_t i = 0; i < found_.size(); ++i) {
        const Declaration &d = found_[i];
        if (!d.inHead && d.attribute == "charset") {
            out.add(OwnMessage::MetaCharsetNotInHead, d.tagOffset, d.tagEnd - d.tagOffset);
            continue;
        }
        if (i > 0) {
            out.add(OwnMessage::SecondCharsetDeclaration, d.tagOffset, d.tagEnd - d.tagOffset);
            continue;
        }
        if (source.wholeByteOf(d.tagOffset) + (d.tagEnd - d.tagOffset) > kPrescanBytes)
            out.add(OwnMessage::MetaCharsetAfter1024Bytes, d.tagOffset, d.tagEnd - d.tagOffset);
        if (d.namesEncoding && !equalsIgnoringCase(d.value, "utf-8")) {
            out.add(OwnMessage::CharsetNotUtf8, d.attributeOffset, d.attributeSpan, u16(d.value), u16(d.attribute));
            std::string mark;
            for (const char16_t c : byteOrderMark)
                mark.push_back(static_cast<char>(lowerAscii(c)));
            const bool agrees = mark.empty() || (mark == "utf-8" && isUtf8Label(trimAscii(d.value))) ||
                (mark.starts_with("utf-16") &&
                    (equalsIgnoringCase(d.value, "utf-16") || equalsIgnoringCase(d.value, mark)));
            if (!agrees)
                out.add(OwnMessage::BomDisagreesWithDeclaration, d.attributeOffset, d.attributeSpan, u16(d.value),
                    u16(mark));
        }
    }
}

class ConformanceWalk {
public:
    ConformanceWalk(const Html5Source &source, Html5Messages &out)
        : source_(source)
        , out_(out)
    {
    }

    void run(const GumboNode *document, CheckBudget *budget);
    /// Every placeholder of the source stood where its run needs no message.
    bool placeholdersHold() const { return !placeholderFailed_ && placeholdersSeen_ == source_.placeholders().size(); }
    const EncodingDeclarations &encoding() const { return encoding_; }
    IdReferences &references() { return references_; }
    /// The walk saw the whole tree (the budget did not end it).
    bool finished() const { return stack_.empty(); }

private:
    struct Frame {
        const GumboNode *node;
        const ElementRow *row; // null: not in the table
        std::string_view name;
        unsigned next = 0; // child to visit next
        bool suppressed = false;
        unsigned categories = 0; ///< the row's, as this element's attributes leave them
    };
    /// An open element that may hold one descendant of a category at most.
    struct Limit {
        size_t frame; ///< index in stack_
        unsigned category;
        bool seen = false;
    };

    void enter(const GumboNode *node);
    void leave();
    bool placeholderHolds(const GumboNode *node, const Html5Source::Placeholder &placeholder) const;
    void checkPlace(Frame &frame);
    /// Text written straight in a list whose items are "li" elements.
    void checkListText(const Frame &frame);
    void checkNesting(const Frame &frame);
    void checkAttributes(const Frame &frame);
    /// The attributes' values, by the rows of the element and of every element.
    void checkAttributeValues(const Frame &frame);
    void checkXmlLanguage(const Frame &frame, const GumboAttribute &attribute);
    /// Checks of a value that need the element beside it; true when they said all there is.
    bool checkValueInContext(const Frame &frame, const GumboAttribute &attribute, const AttributeRow &rule,
        size_t at, size_t span);
    void noteReferences(const Frame &frame, const GumboAttribute &attribute, const AttributeRow &rule, size_t at,
        size_t span);
    /// The frame's id, and what references to it may find there.
    void noteId(const Frame &frame);
    /// A form control inside a label whose "for" names another element.
    void checkLabelledControl(const Frame &frame);
    /// The state or property the element's ARIA role cannot go without.
    void checkRoleNeeds(const Frame &frame, std::string_view role);
    /// The table the top element stands in, or null.
    const GumboNode *nearestTable() const;
    /// The content model that applies to the children of stack_[index].
    const Frame *contentHolder(size_t index) const;

    /// attributeRow() for the frame's element, remembered: a page repeats a few pairs thousands of times.
    const AttributeRow *ruleOf(const Frame &frame, std::string_view attribute);

    const Html5Source &source_;
    Html5Messages &out_;
    struct RuleMemo {
        uint64_t attribute = 0; ///< the name's bytes, 8 at most
        int tag = -1;
        const AttributeRow *row = nullptr;
    };
    std::array<RuleMemo, 128> ruleMemo_{};
    EncodingDeclarations encoding_;
    std::vector<Frame> stack_;
    size_t placeholdersSeen_ = 0;
    bool placeholderFailed_ = false;
    std::vector<size_t> interactive_; ///< open a and button elements (indexes in stack_)
    std::vector<Limit> limits_;
    IdReferences references_;
    std::vector<size_t> labelsWithFor_; ///< open label elements with a "for" (indexes in stack_)
    size_t templates_ = 0; ///< open template elements: their contents are no part of the document
};


/// The element's categories: a hidden input is neither interactive nor labelable; an image with a map is interactive.
unsigned categoriesOf(const ElementRow &row, std::string_view name, const GumboElement &element)
{
    if (name == "input" && hasAttributeValue(element, "type", "hidden"))
        return row.categories & ~unsigned(I | L);
    if (name == "img" && gumbo_get_attribute(&element.attributes, "usemap"))
        return row.categories | I;
    return row.categories;
}

/// The names of the elements of a category, as a message lists them: "“a”, “b”, or “c”".
std::u16string elementsOf(unsigned category)
{
    std::vector<std::string_view> names;
    for (const ElementRow &row : kElements)
        if (row.categories & category)
            names.push_back(row.name);
    std::sort(names.begin(), names.end());
    std::u16string list;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            list += names.size() > 2 ? u", " : u" ";
        if (i > 0 && i + 1 == names.size())
            list += u"or ";
        list += u"\u201C" + utf8ToUtf16(names[i]) + u"\u201D";
    }
    return list;
}

/// Each known tag's name and table row, looked up once: the walk asks for every element.
struct TagRows {
    std::array<std::string_view, GUMBO_TAG_LAST> names;
    std::array<const ElementRow *, GUMBO_TAG_LAST> rows;
};

const TagRows &tagRows()
{
    static const TagRows table = [] {
        TagRows t{};
        for (int tag = 0; tag < GUMBO_TAG_LAST; ++tag) {
            if (tag == GUMBO_TAG_UNKNOWN)
                continue;
            t.names[tag] = gumbo_normalized_tagname(static_cast<GumboTag>(tag));
            t.rows[tag] = t.names[tag].empty() ? nullptr : elementRow(t.names[tag]);
        }
        return t;
    }();
    return table;
}

/// The row of an element the parser has no tag for, by its name as written
/// (the few newer elements of the table, such as "picture"), or null.
const ElementRow *rowOfUnknown(const GumboElement &element)
{
    constexpr size_t kLongestName = 16;
    const GumboStringPiece &tag = element.original_tag;
    std::string name;
    for (size_t i = 1; i < tag.length && name.size() <= kLongestName; ++i) {
        const char c = tag.data[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>')
            break;
        name.push_back(lowerAscii(c));
    }
    return name.size() > kLongestName ? nullptr : elementRow(name);
}

std::string_view nameOf(const GumboElement &element)
{
    if (element.tag == GUMBO_TAG_UNKNOWN) {
        const ElementRow *row = rowOfUnknown(element);
        return row ? row->name : std::string_view();
    }
    if (element.tag >= GUMBO_TAG_LAST)
        return {};
    return tagRows().names[element.tag];
}

/// The table row of an element named nameOf(element), or null.
const ElementRow *rowOf(const GumboElement &element)
{
    if (element.tag == GUMBO_TAG_UNKNOWN)
        return rowOfUnknown(element);
    if (element.tag >= GUMBO_TAG_LAST)
        return nullptr;
    return tagRows().rows[element.tag];
}

size_t tagBytes(const GumboElement &element)
{
    return element.original_tag.length;
}

const ConformanceWalk::Frame *ConformanceWalk::contentHolder(size_t index) const
{
    for (size_t i = index + 1; i-- > 0;) {
        const Frame &frame = stack_[i];
        if (!frame.row)
            return nullptr; // unknown or foreign: nothing to say
        if (frame.row->content != Transparent)
            return &frame;
    }
    return nullptr;
}

/// A formatting element the parser opened again after a block, or cloned to
/// mend misnested tags: its tag and attributes stand once in the page and
/// were checked on the element as written; where the parser put it is
/// its own doing, which the parse error that made it explains.
bool remadeByParser(const GumboNode *node)
{
    return node->parse_flags &
        (GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT | GUMBO_INSERTION_ADOPTION_AGENCY_CLONED);
}

void ConformanceWalk::checkPlace(Frame &frame)
{
    const GumboElement &element = frame.node->v.element;
    const ElementRow &row = *frame.row;
    if (element.original_tag.length == 0 || stack_.size() < 2)
        return; // put in place by the parser: the parse error says why
    const Frame &parent = stack_[stack_.size() - 2];
    if (remadeByParser(frame.node)) {
        frame.suppressed = parent.suppressed;
        return;
    }
    const size_t at = element.start_pos.offset;
    bool misplaced = false;
    if (!row.parents.empty() && row.content != Items && parent.row)
        misplaced = !listed(row.parents, parent.name) && !(parent.row->content == Transparent);
    if (!misplaced && parent.row && parent.row->content == Items && !parent.suppressed)
        misplaced = !listed(parent.row->parents, frame.name);
    if (!misplaced && parent.row && parent.row->content == Text && !parent.suppressed)
        misplaced = true;
    if (!misplaced && !parent.suppressed && (row.categories & F) && !(row.categories & P)) {
        const Frame *holder = contentHolder(stack_.size() - 2);
        const Content content = holder ? holder->row->content : Any;
        misplaced = content == Phrasing || (content == PhrasingOrHeadings && !isHeading(frame.name));
    }
    if (misplaced && !parent.suppressed) {
        out_.add(OwnMessage::ElementNotAllowedAsChild, at, tagBytes(element), u16(frame.name), u16(parent.name));
        frame.suppressed = true;
        return;
    }
    frame.suppressed = parent.suppressed;
    if ((frame.categories & I) && !interactive_.empty() && !frame.suppressed)
        out_.add(OwnMessage::InteractiveDescendant, at, tagBytes(element), u16(frame.name),
            u16(stack_[interactive_.back()].name));
}

void ConformanceWalk::checkListText(const Frame &frame)
{
    const GumboElement &element = frame.node->v.element;
    // Runs for every element: the word search of the list's items comes after the cheap tests.
    if (frame.row->content != Items || frame.suppressed || element.original_tag.length == 0)
        return;
    if (!listed(frame.row->parents, "li") && frame.name != "hgroup")
        return;
    for (unsigned i = 0; i < element.children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(element.children.data[i]);
        size_t at = 0, span = 0;
        if ((child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA) &&
            textContentSpan(child->v.text, at, span))
            out_.add(OwnMessage::ListItemTextNotAllowed, at, span, u16(frame.name));
    }
}

void ConformanceWalk::checkNesting(const Frame &frame)
{
    const GumboElement &element = frame.node->v.element;
    if (element.original_tag.length == 0 || remadeByParser(frame.node))
        return;
    for (Limit &limit : limits_) {
        if (!(frame.categories & limit.category))
            continue;
        if (limit.seen)
            out_.add(OwnMessage::TooManyDescendants, element.start_pos.offset, tagBytes(element),
                u16(stack_[limit.frame].name), elementsOf(limit.category));
        limit.seen = true;
    }
    for (const NestingRow &row : kNesting) {
        if (row.element != frame.name || row.ancestor.empty())
            continue;
        const bool inside = std::any_of(stack_.begin(), stack_.end() - 1, [&](const Frame &open) {
            return open.name == row.ancestor && open.node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
        });
        if (!inside)
            out_.add(OwnMessage::MissingAncestor, element.start_pos.offset, tagBytes(element), u16(frame.name),
                u16(row.ancestor));
    }
}

const AttributeRow *ConformanceWalk::ruleOf(const Frame &frame, std::string_view attribute)
{
    const int tag = frame.node->v.element.tag;
    if (attribute.empty() || attribute.size() > 8 || tag == GUMBO_TAG_UNKNOWN)
        return attributeRow(frame.name, attribute);
    uint64_t key = 0; // a C string's bytes: no NUL, so one key per name
    for (const char c : attribute)
        key = key << 8 | static_cast<unsigned char>(c);
    RuleMemo &memo = ruleMemo_[((key ^ static_cast<uint64_t>(tag)) * 0x9E3779B97F4A7C15ull) >> 57];
    if (memo.attribute != key || memo.tag != tag)
        memo = {key, tag, attributeRow(frame.name, attribute)};
    return memo.row;
}

void ConformanceWalk::checkAttributes(const Frame &frame)
{
    const GumboElement &element = frame.node->v.element;
    if (element.original_tag.length == 0)
        return;
    const ElementRow &row = *frame.row;
    if (row.obsolete)
        out_.add(OwnMessage::ObsoleteElement, element.start_pos.offset, tagBytes(element), u16(frame.name),
            u16(row.obsolete));
    for (size_t at = 0; at < row.required.size();) {
        size_t end = row.required.find(' ', at);
        if (end == std::string_view::npos)
            end = row.required.size();
        const std::string required(row.required.substr(at, end - at));
        if (!gumbo_get_attribute(&element.attributes, required.c_str()))
            out_.add(OwnMessage::MissingRequiredAttribute, element.start_pos.offset, tagBytes(element),
                u16(frame.name), u16(required));
        at = end + 1;
    }
    checkAttributeValues(frame);
}

void ConformanceWalk::checkAttributeValues(const Frame &frame)
{
    const GumboElement &element = frame.node->v.element;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto &attribute = *static_cast<const GumboAttribute *>(element.attributes.data[i]);
        if (attribute.attr_namespace == GUMBO_ATTR_NAMESPACE_XML && attribute.name &&
            std::string_view(attribute.name) == "xml:lang") {
            checkXmlLanguage(frame, attribute);
            continue;
        }
        if (attribute.attr_namespace != GUMBO_ATTR_NAMESPACE_NONE || !attribute.name)
            continue;
        const AttributeRow *rule = ruleOf(frame, attribute.name);
        // An obsolete URL attribute is also said to be obsolete below.
        if (const UrlNeed need = urlNeedOf(frame.name, attribute.name, &element); need != UrlNeed::None) {
            checkUrlValue(attribute.value ? attribute.value : "", need, frame.name, attribute.name,
                attribute.name_start.offset, attributeBytes(attribute), out_);
            if (!(rule && rule->obsolete))
                continue;
        }
        if (!rule)
            continue;
        const size_t at = attribute.name_start.offset;
        const size_t span = attributeBytes(attribute);
        if (rule->obsolete) {
            const OwnMessage which = obsoleteNotConforming(frame.name, attribute.name)
                ? OwnMessage::ObsoleteAttributeNotConforming
                : OwnMessage::ObsoleteAttribute;
            out_.add(which, at, span, u16(attribute.name), u16(frame.name), u16(rule->obsolete));
        }
        if (rule->syntax == Any_ || checkValueInContext(frame, attribute, *rule, at, span))
            continue;
        const std::string_view value = attribute.value ? attribute.value : "";
        std::u16string why;
        if (valueFits(*rule, attribute.name, value, why)) {
            noteReferences(frame, attribute, *rule, at, span);
            continue;
        }
        if (why.empty())
            out_.add(OwnMessage::BadAttributeValue, at, span, u16(value), u16(attribute.name), u16(frame.name));
        else
            out_.add(OwnMessage::BadAttributeValueWhy, at, span, u16(value), u16(attribute.name), u16(frame.name),
                std::move(why));
    }
}

// XHTML's own xml:lang (in the XML namespace): a language tag that, beside a
// "lang", says the same.
void ConformanceWalk::checkXmlLanguage(const Frame &frame, const GumboAttribute &attribute)
{
    const std::string_view value = attribute.value ? attribute.value : "";
    const size_t at = attribute.name_start.offset;
    const size_t span = attributeBytes(attribute);
    if (std::u16string why = value.empty() ? std::u16string() : languageTagFault(value); !why.empty()) {
        out_.add(OwnMessage::BadAttributeValueWhy, at, span, u16(value), u16(attribute.name), u16(frame.name),
            std::move(why));
        return;
    }
    const GumboAttribute *lang = gumbo_get_attribute(&frame.node->v.element.attributes, "lang");
    if (lang && !equalsIgnoringCase(lang->value, value))
        out_.add(OwnMessage::XmlLangWithoutLang, at, span, u16(frame.name));
}

bool ConformanceWalk::checkValueInContext(
    const Frame &frame, const GumboAttribute &attribute, const AttributeRow &rule, size_t at, size_t span)
{
    const std::string_view value = attribute.value ? attribute.value : "";
    if (rule.syntax == XmlLang) {
        const GumboAttribute *lang = gumbo_get_attribute(&frame.node->v.element.attributes, "lang");
        if (!lang || !equalsIgnoringCase(lang->value, value))
            out_.add(OwnMessage::XmlLangWithoutLang, at, span, u16(frame.name));
        return true;
    }
    if (rule.syntax == AriaRole) {
        bool known = false;
        std::u16string unknown = unknownRoles(value, known);
        if (known && !unknown.empty())
            out_.add(OwnMessage::RoleTokensUnknown, at, span, u16(frame.name), std::move(unknown));
        if (known)
            checkRoleNeeds(frame, firstRole(value));
        return known;
    }
    return false;
}

void ConformanceWalk::checkRoleNeeds(const Frame &frame, std::string_view role)
{
    const GumboElement &element = frame.node->v.element;
    const std::string_view needed = attributeRoleNeeds(role);
    if (needed.empty() || gumbo_get_attribute(&element.attributes, std::string(needed).c_str()))
        return;
    // A checkbox or radio button has a checked state of its own.
    if (needed == "aria-checked" && element.tag == GUMBO_TAG_INPUT &&
        (hasAttributeValue(element, "type", "checkbox") || hasAttributeValue(element, "type", "radio")))
        return;
    out_.add(OwnMessage::MissingRequiredAttribute, element.start_pos.offset, tagBytes(element), u16(frame.name),
        u16(needed));
}

const GumboNode *ConformanceWalk::nearestTable() const
{
    for (size_t i = stack_.size(); i-- > 1;) {
        const GumboElement &open = stack_[i].node->v.element;
        if (open.tag == GUMBO_TAG_TABLE && open.tag_namespace == GUMBO_NAMESPACE_HTML)
            return stack_[i].node;
    }
    return nullptr;
}

void ConformanceWalk::noteReferences(
    const Frame &frame, const GumboAttribute &attribute, const AttributeRow &rule, size_t at, size_t span)
{
    if (templates_ > 0 || rule.values.empty() ||
        (rule.syntax != IdReference && rule.syntax != IdReferenceList && rule.syntax != HashName))
        return;
    const IdTarget target = idTargetOf(rule.values);
    const std::string_view value = attribute.value;
    const void *table = target == HeaderCellElement ? nearestTable() : nullptr;
    const auto add = [&](std::string_view id) {
        references_.addReference(target, id, table, at, span, attribute.name, frame.name);
    };
    if (rule.syntax == IdReferenceList)
        forEachToken(value, add);
    else
        add(rule.syntax == HashName ? value.substr(1) : value);
}

void ConformanceWalk::checkLabelledControl(const Frame &frame)
{
    const GumboElement &element = frame.node->v.element;
    if (labelsWithFor_.empty() || !(frame.categories & L) || element.original_tag.length == 0)
        return;
    const GumboElement &label = stack_[labelsWithFor_.back()].node->v.element;
    const std::string_view named = gumbo_get_attribute(&label.attributes, "for")->value;
    const GumboAttribute *id = gumbo_get_attribute(&element.attributes, "id");
    if (!id || named != id->value)
        out_.add(OwnMessage::LabelControlNotNamed, element.start_pos.offset, tagBytes(element), u16(frame.name),
            u16(named));
}

void ConformanceWalk::noteId(const Frame &frame)
{
    const GumboElement &element = frame.node->v.element;
    if (templates_ > 0 || element.attributes.length == 0)
        return;
    const bool map = element.tag == GUMBO_TAG_MAP && element.tag_namespace == GUMBO_NAMESPACE_HTML;
    const GumboAttribute *id = nullptr;
    // The parser lower-cases attribute names: a plain comparison finds them.
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
        if (!id && std::string_view(attribute->name) == "id")
            id = attribute;
        else if (map && std::string_view(attribute->name) == "name")
            references_.addMapName(attribute->value);
    }
    if (!id)
        return;
    unsigned kinds = 0;
    const void *table = nullptr;
    if (element.tag_namespace == GUMBO_NAMESPACE_HTML) {
        // An element the table does not know may be a form-associated custom element.
        if ((frame.categories & L) || element.tag == GUMBO_TAG_UNKNOWN)
            kinds |= LabelableElement;
        kinds |= element.tag == GUMBO_TAG_DATALIST ? DatalistElement : 0;
        kinds |= element.tag == GUMBO_TAG_FORM ? FormElement : 0;
        if (element.tag == GUMBO_TAG_TH) {
            kinds |= HeaderCellElement;
            table = nearestTable();
        }
    }
    references_.addElement(id->value, kinds, table);
}

void ConformanceWalk::enter(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    bool placeholder = false;
    if (element.tag == GUMBO_TAG_BR && !source_.placeholders().empty()) {
        if (const Html5Source::Placeholder *run = source_.placeholderAt(element.start_pos.offset)) {
            placeholder = true;
            ++placeholdersSeen_;
            placeholderFailed_ = placeholderFailed_ || !placeholderHolds(node, *run);
        }
    }
    Frame frame{node, nullptr, {}};
    // A placeholder is no element of the page: like an unknown one, it has nothing said of it.
    if (element.tag_namespace == GUMBO_NAMESPACE_HTML && !placeholder) {
        frame.name = nameOf(element);
        frame.row = rowOf(element);
    }
    if (element.tag == GUMBO_TAG_META && element.tag_namespace == GUMBO_NAMESPACE_HTML &&
        element.original_tag.length)
        encoding_.add(element, stack_.back().node->type == GUMBO_NODE_ELEMENT &&
                stack_.back().node->v.element.tag == GUMBO_TAG_HEAD);
    stack_.push_back(frame);
    Frame &top = stack_.back();
    const bool written = element.original_tag.length && !remadeByParser(node);
    if (element.tag_namespace == GUMBO_NAMESPACE_HTML && !placeholder && written) {
        checkValueSyntaxes(*node, out_);
        checkElementNeeds(*node, out_);
    }
    if (!top.row) {
        top.suppressed = stack_.size() > 1 && stack_[stack_.size() - 2].suppressed;
        noteId(top);
        // Elements the table has no row for (html, head, link, script, option, tr...) still have their
        // attributes' rows: libtidy's report of a bad value gives way to them.
        if (!top.name.empty() && written)
            checkAttributeValues(top);
        templates_ += node->type == GUMBO_NODE_TEMPLATE;
        return;
    }
    top.categories = categoriesOf(*top.row, top.name, element);
    noteId(top);
    templates_ += node->type == GUMBO_NODE_TEMPLATE;
    checkPlace(top);
    checkListText(top);
    checkNesting(top);
    if (written)
        checkAttributes(top);
    const size_t index = stack_.size() - 1;
    checkLabelledControl(top);
    if (top.name == "a" || top.name == "button")
        interactive_.push_back(index);
    if (top.name == "label" && gumbo_get_attribute(&element.attributes, "for"))
        labelsWithFor_.push_back(index);
    for (const NestingRow &row : kNesting)
        if (row.element == top.name && row.ancestor.empty())
            limits_.push_back({index, row.category});
}

// Elements below which the parser reads a run's markup with rules other
// than the body's, or where the run's elements could be misplaced.
constexpr GumboTag kNoRunContexts[] = {GUMBO_TAG_TEMPLATE, GUMBO_TAG_SELECT, GUMBO_TAG_OPTION, GUMBO_TAG_OPTGROUP,
    GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_TR, GUMBO_TAG_COLGROUP,
    GUMBO_TAG_FRAMESET, GUMBO_TAG_HEAD, GUMBO_TAG_HTML, GUMBO_TAG_NOSCRIPT};
// Elements below which it reads them as in a body.
constexpr GumboTag kRunContexts[] = {GUMBO_TAG_BODY, GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION};
// More open elements of one formatting kind than this and the parser may drop the oldest one.
constexpr size_t kMostSameFormatting = 2;

/// A ruby or a details, whose checks read the order of what it holds and
/// speak of the text that stands out of place there.
bool readsChildOrder(const GumboNode &node)
{
    const GumboElement &element = node.v.element;
    return element.tag_namespace == GUMBO_NAMESPACE_HTML &&
        (element.tag == GUMBO_TAG_RUBY || element.tag == GUMBO_TAG_DETAILS);
}

// The placeholder stands for a run of balanced phrasing elements: the run
// reads as the placeholder did when the parser put it, as written, in a
// body's element that takes phrasing content, with no link around a link
// and no formatting element that one more of its kind could push out.
bool ConformanceWalk::placeholderHolds(const GumboNode *node, const Html5Source::Placeholder &placeholder) const
{
    const GumboElement &element = node->v.element;
    // A void element is closed by the parser as it is put: only foster parenting tells of a misplaced one.
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML || element.original_tag.length != Html5Source::kPlaceholder.size() ||
        (node->parse_flags & GUMBO_INSERTION_FOSTER_PARENTED))
        return false;
    bool inBody = false;
    for (size_t i = stack_.size(); i-- > 1 && !inBody;) {
        const GumboElement &open = stack_[i].node->v.element;
        if (open.tag_namespace != GUMBO_NAMESPACE_HTML ||
            std::find(std::begin(kNoRunContexts), std::end(kNoRunContexts), open.tag) != std::end(kNoRunContexts))
            return false;
        inBody = std::find(std::begin(kRunContexts), std::end(kRunContexts), open.tag) != std::end(kRunContexts);
    }
    const Frame &parent = stack_.back();
    const bool childrenRuled = parent.row && (parent.row->content == Items || parent.row->content == Text);
    if (!inBody || childrenRuled || (placeholder.hasLink && !interactive_.empty()) || holdsNoText(*parent.node) ||
        readsChildOrder(*parent.node))
        return false;
    for (size_t bit = 0; bit < std::size(Html5Source::kFormattingElements); ++bit) {
        if (!(placeholder.formatting & (1u << bit)))
            continue;
        const std::string_view kind = Html5Source::kFormattingElements[bit];
        if (static_cast<size_t>(std::count_if(stack_.begin(), stack_.end(), [&](const Frame &open) {
                return open.name == kind;
            })) > kMostSameFormatting)
            return false;
    }
    return true;
}

void ConformanceWalk::leave()
{
    const size_t index = stack_.size() - 1;
    if (!interactive_.empty() && interactive_.back() == index)
        interactive_.pop_back();
    if (!labelsWithFor_.empty() && labelsWithFor_.back() == index)
        labelsWithFor_.pop_back();
    while (!limits_.empty() && limits_.back().frame == index)
        limits_.pop_back();
    templates_ -= stack_.back().node->type == GUMBO_NODE_TEMPLATE;
    stack_.pop_back();
}

void ConformanceWalk::run(const GumboNode *document, CheckBudget *budget)
{
    if (!document)
        return;
    stack_.reserve(64);
    // The document node stands first so that the walk has one shape.
    stack_.push_back(Frame{document, nullptr, {}});
    walkElements(stack_, budget, [&](const GumboNode *element) { enter(element); }, [&] { leave(); });
}

} // namespace

bool checkConformance(const GumboNode *document, const Html5Source &source, std::u16string_view byteOrderMark,
    Html5Messages &out, CheckBudget *budget)
{
    ConformanceWalk walk(source, out);
    walk.run(document, budget);
    walk.encoding().check(source, byteOrderMark, out);
    // A walk cut short has not seen the elements a reference may name further on.
    const bool referencesSeen = !walk.finished() || walk.references().check(out, !source.placeholders().empty());
    return walk.placeholdersHold() && referencesSeen;
}

bool isTableElement(std::string_view name)
{
    const ElementRow *row = elementRow(name);
    return row && !(row->categories & U);
}

bool attributeHasRule(std::string_view element, std::string_view attribute)
{
    return attributeRow(element, attribute) != nullptr || attribute == "data-" ||
        (attribute.starts_with("data-") && !customDataNameFault(attribute).empty());
}

bool conformanceReports(std::string_view tidyKey, std::string_view element, std::string_view attribute)
{
    static constexpr std::string_view kValueKeys[] = {"BAD_ATTRIBUTE_VALUE", "BAD_ATTRIBUTE_VALUE_REPLACED"};
    static constexpr std::string_view kObsoleteAttributeKeys[] = {"MISMATCHED_ATTRIBUTE_WARN",
        "MISMATCHED_ATTRIBUTE_ERROR", "ATTRIBUTE_IS_NOT_ALLOWED", "PROPRIETARY_ATTRIBUTE"};
    static constexpr std::string_view kObsoleteElementKeys[] = {
        "REMOVED_HTML5", "OBSOLETE_ELEMENT", "PROPRIETARY_ELEMENT"};
    const auto among = [&](const auto &keys) { return std::find(std::begin(keys), std::end(keys), tidyKey) != std::end(keys); };
    const std::string lowered = [&] {
        std::string name(attribute);
        for (char &c : name)
            c = lowerAscii(c);
        return name;
    }();
    attribute = lowered;
    if (tidyKey == "BAD_SUMMARY_HTML5")
        return true; // the table's obsolete "summary"
    if (tidyKey == "NESTED_EMPHASIS" && element == "label")
        return true; // a label inside a label: an error of the placement checks
    // An element of the current standard that libtidy's dictionary is too old to have (search, slot).
    if (tidyKey == "UNKNOWN_ELEMENT") {
        const ElementRow *row = elementRow(element);
        return row && !(row->categories & U);
    }
    if (among(kObsoleteElementKeys)) {
        const ElementRow *row = elementRow(element);
        return row && row->obsolete && !(row->categories & U);
    }
    // Elements whose needs elementneeds.h tells, some of them otherwise than libtidy.
    static constexpr std::string_view kNeedsTold[] = {"area", "base", "link", "meta"};
    if (tidyKey == "MISSING_ATTRIBUTE" &&
        std::find(std::begin(kNeedsTold), std::end(kNeedsTold), element) != std::end(kNeedsTold))
        return true;
    // An embed passes any other attribute on to its plugin.
    if (element == "embed" && among(kObsoleteAttributeKeys))
        return true;
    if (tidyKey == "MISSING_ATTRIBUTE") {
        const ElementRow *row = elementRow(element);
        // An img's src: the value checks tell one without any image, and elementneeds.h one with a srcset only.
        return (row && listed(row->required, attribute)) || (element == "img" && attribute == "src");
    }
    if (tidyKey == "INVALID_ATTRIBUTE" && attribute.starts_with("data-"))
        return true; // the value checks tell a custom data name that XML does not allow
    if (among(kObsoleteAttributeKeys) && urlNeedOf(element, attribute) != UrlNeed::None)
        return true; // a URL attribute of the element's own ("ping"), which the URL check reads
    const AttributeRow *rule = attributeRow(element, attribute);
    if (!rule)
        return false;
    // An obsolete attribute has its message; its value is not checked besides.
    if (among(kValueKeys))
        return rule->syntax != Any_ || rule->obsolete;
    if (among(kObsoleteAttributeKeys))
        return true; // obsolete: the table says so; else the attribute is the element's own
    return false;
}

} // namespace qx::engine
