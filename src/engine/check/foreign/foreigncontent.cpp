/*
 * Walks a parsed document once, holds its SVG and MathML elements against tables and reports
 * unknown names, misplaced SVG children, wrong attributes and bad SVG values. On the way it
 * records in ForeignFindings where foreign content begins and ends, and the text of SVG style and
 * script elements. walkElements() drives enter() and leave(), which share a stack of frames; an
 * element is checked against the frames already there before its own is pushed. The open offsets
 * and the foreign element count hold only while each enter() is matched by a leave(). The tables
 * are built at first use and only read after that.
 */
#include "engine/check/foreign/foreigncontent.h"

#include "engine/check/html/gumbotree.h"
#include "engine/check/foreign/foreigntext.h"
#include "engine/check/foreign/svgvalues.h"
#include "engine/check/values/valuetext.h"

#include "engine/check/html/markupscanner.h"
#include "engine/check/textmap.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace qx::engine {

namespace {

using namespace std::literals;

enum class SvgContent : uint8_t {
    Listed,        ///< the children the row lists
    TextAndListed, ///< text, and the children the row lists
    Any,           ///< any element, of any namespace, and text
    Transparent,   ///< what the parent takes, and the children the row lists
    TextOnly,
    Empty,
};

/// Whether text other than white space may stand in an element of content.
/// The one transparent element, "a", held text already in SVG 1.1.
constexpr bool takesText(SvgContent content)
{
    return content != SvgContent::Listed && content != SvgContent::Empty;
}

namespace svg {
// The names the table writes, not all of which it may use.
[[maybe_unused]] constexpr SvgContent Listed = SvgContent::Listed, TextAndListed = SvgContent::TextAndListed,
                                      Any = SvgContent::Any, Transparent = SvgContent::Transparent,
                                      TextOnly = SvgContent::TextOnly, Empty = SvgContent::Empty;

// The table is included once for each shape needed. This pass gives the groups running numbers,
// and the next turns number n into the bit 1 << n, while element rows expand to nothing in both.
// The masks are uint64_t, so there is room for 64 groups at most.
enum GroupIndex : unsigned {
#define QX_SVG_GROUP(id, attributes) id##Index,
#define QX_SVG_ELEMENT(name, content, children, groups, attributes, required)
#include "engine/check/foreign/svg_table.inc"
#undef QX_SVG_GROUP
};
#define QX_SVG_GROUP(id, attributes) constexpr uint64_t id = uint64_t(1) << id##Index;
#include "engine/check/foreign/svg_table.inc"
#undef QX_SVG_GROUP
#undef QX_SVG_ELEMENT

struct GroupRow {
    uint64_t bit;
    std::string_view attributes;
};
struct ElementRow {
    std::string_view name;
    SvgContent content;
    std::string_view children;
    uint64_t groups;
    std::string_view attributes; ///< beside those of its groups
    std::string_view required;
};

#define QX_SVG_GROUP(id, attributes) GroupRow{id, attributes},
#define QX_SVG_ELEMENT(name, content, children, groups, attributes, required)
constexpr GroupRow kGroups[] = {
#include "engine/check/foreign/svg_table.inc"
};
#undef QX_SVG_GROUP
#undef QX_SVG_ELEMENT
// The rows expand inside namespace svg, which lets them name content kinds and group bits without
// a prefix. Here the group rows expand to nothing.
#define QX_SVG_GROUP(id, attributes)
#define QX_SVG_ELEMENT(name, content, children, groups, attributes, required) \
    ElementRow{name, content, children, groups, attributes, required},
constexpr ElementRow kElements[] = {
#include "engine/check/foreign/svg_table.inc"
};
#undef QX_SVG_GROUP
#undef QX_SVG_ELEMENT
} // namespace svg

struct MathRow {
    std::string_view name;
    std::string_view attributes;
};
#define QX_MATH_ELEMENT(name, attributes) MathRow{name, attributes},
constexpr MathRow kMathElements[] = {
#include "engine/check/foreign/mathml_table.inc"
};
#undef QX_MATH_ELEMENT

// Every MathML element takes these, its event handlers and data-*.
constexpr std::string_view kMathGlobal = "arg autofocus class dir displaystyle href id intent mathbackground "
                                         "mathcolor mathsize nonce scriptlevel style tabindex xref";
// Elements whose attributes are no presentation attributes that math and mstyle take.
constexpr std::string_view kMathNotPresentation[] = {"a", "annotation", "annotation-xml", "semantics"};

constexpr std::string_view kSvg = "SVG", kMathMl = "MathML";

// Splits at spaces and sorts the result, as among() needs. The words are views into list, so the
// text must outlive them; the tables pass constants.
std::vector<std::string_view> words(std::string_view list)
{
    std::vector<std::string_view> out;
    for (size_t at = 0; at < list.size();) {
        // min() turns a find() without a hit into the end of the list, and the step past it ends
        // the loop. With two spaces in a row end equals at, so no empty word is stored.
        const size_t end = std::min(list.find(' ', at), list.size());
        if (end > at)
            out.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A binary search, so the vector must be sorted as words() leaves it.
bool among(const std::vector<std::string_view> &sorted, std::string_view name)
{
    return std::binary_search(sorted.begin(), sorted.end(), name);
}

struct SvgElement {
    const svg::ElementRow *row;
    std::vector<std::string_view> children;
    std::vector<std::string_view> attributes;
    std::vector<std::string_view> required;
};

/// The tables in the shape the walk asks them, made at first use.
struct ForeignTables {
    std::unordered_map<std::string_view, SvgElement> svgElements;
    // The keys own their text, since the lowered spelling is made here and stands in no table.
    std::unordered_map<std::string, std::string_view> svgLowered; ///< the names as the HTML parser lowers them
    std::unordered_map<std::string_view, uint64_t> svgGroupsOf;   ///< attribute: the groups that hold it
    std::unordered_map<std::string_view, std::vector<std::string_view>> mathElements;
    std::vector<std::string_view> mathGlobal;
    std::vector<std::string_view> mathPresentation; ///< what math and mstyle take

    // Turns the flat rows into lookups: attribute lists become sorted vectors, and the group rows
    // are inverted so that an attribute leads to its groups.
    ForeignTables()
    {
        for (const svg::ElementRow &row : svg::kElements) {
            svgElements.emplace(row.name, SvgElement{&row, words(row.children), words(row.attributes), words(row.required)});
            std::string lowered(row.name);
            for (char &c : lowered)
                c = lowerAscii(c);
            svgLowered.emplace(std::move(lowered), row.name);
        }
        // An attribute may stand in several groups, so the bits are gathered with |= rather than
        // set.
        for (const svg::GroupRow &group : svg::kGroups)
            for (const std::string_view name : words(group.attributes))
                svgGroupsOf[name] |= group.bit;
        mathGlobal = words(kMathGlobal);
        for (const MathRow &row : kMathElements) {
            std::vector<std::string_view> own = words(row.attributes);
            if (std::find(std::begin(kMathNotPresentation), std::end(kMathNotPresentation), row.name) ==
                std::end(kMathNotPresentation))
                mathPresentation.insert(mathPresentation.end(), own.begin(), own.end());
            mathElements.emplace(row.name, std::move(own));
        }
        // Sorted only now, because each row adds its own sorted piece and the pieces together are
        // out of order. A name that several elements list may occur more than once, which a binary
        // search does not mind.
        std::sort(mathPresentation.begin(), mathPresentation.end());
    }

    static const ForeignTables &get()
    {
        // Built once and kept to the end of the program, so the SvgElement pointers that frames
        // hold stay valid.
        static const ForeignTables tables;
        return tables;
    }

    /// The SVG element named name, which the HTML parser lowered unless xml; null when SVG has none.
    const SvgElement *svgElement(std::string &name, bool xml) const
    {
        if (!xml) {
            // The parser restores the mixed-case names it knows; this one, all of them.
            const auto it = svgLowered.find(name);
            // The restored spelling is written back to the caller's name, which later comparisons
            // rely on: "fecomponenttransfer" must read "feComponentTransfer" before
            // secondTransferFunction() looks at it. An unknown name stays in lower case.
            if (it != svgLowered.end())
                name = it->second;
        }
        const auto it = svgElements.find(name);
        return it == svgElements.end() ? nullptr : &it->second;
    }

    enum class SvgTake { No, Own, Presentation };
    /// Whether element takes attribute, and as what: a presentation
    /// attribute only when no other group of the element, nor the element
    /// itself, gives it (animate's fill, font-face's font-weight are not).
    SvgTake svgTakes(const SvgElement &element, std::string_view attribute) const
    {
        const auto it = svgGroupsOf.find(attribute);
        // The groups that hold the attribute and that the element also takes; 0 when they share
        // none.
        const auto via = it == svgGroupsOf.end() ? 0 : (it->second & element.row->groups);
        if (among(element.attributes, attribute))
            return SvgTake::Own;
        if (!via)
            return SvgTake::No;
        // An equality and not a bit test: if a second shared group also gives the attribute, via
        // has two bits and the answer is Own, so the value is not read as a CSS property's.
        return via == svg::Presentation ? SvgTake::Presentation : SvgTake::Own;
    }

    bool mathTakes(std::string_view element, const std::vector<std::string_view> &own, std::string_view attribute) const
    {
        if (among(own, attribute) || among(mathGlobal, attribute))
            return true;
        // Only these two elements take the attributes gathered from the other rows; elsewhere such
        // a name must be in the element's own list.
        if ((element == "math" || element == "mstyle") && among(mathPresentation, attribute))
            return true;
        const auto it = svgGroupsOf.find(attribute); // HTML's event handlers, as SVG lists them
        return it != svgGroupsOf.end() && (it->second & svg::GlobalEvent);
    }
};

bool isCustomData(std::string_view name)
{
    // At least one character must follow the hyphen, so a bare "data-" is looked up in the tables
    // like any other name.
    return name.size() > 5 && name.starts_with("data-");
}

/// An attribute's name as written in XML: "xlink:href", "xml:lang", "xmlns:xlink".
std::string qualifiedName(const GumboAttribute &attribute)
{
    const std::string_view name = attribute.name ? attribute.name : "";
    std::string_view prefix;
    switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
        prefix = "xlink:";
        break;
    case GUMBO_ATTR_NAMESPACE_XML:
        prefix = "xml:";
        break;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
        // The default namespace declaration is its own full name; with the prefix it would become
        // "xmlns:xmlns".
        if (name == "xmlns")
            return std::string(name);
        prefix = "xmlns:";
        break;
    case GUMBO_ATTR_NAMESPACE_NONE:
        break;
    }
    // A plain attribute leaves the prefix empty, which any name starts with, so it too returns
    // unchanged here. With the XLINK namespace "href" becomes "xlink:href", while "xlink:href" is
    // not given a second prefix.
    if (name.starts_with(prefix)) // the XML reader keeps the prefix
        return std::string(name);
    return std::string(prefix) + std::string(name);
}

/// An element's name: as written in XML; in lower case as the HTML parser
/// reads it otherwise (SVG's mixed-case names are restored by svgElement()).
std::string elementName(const GumboElement &element, bool xml)
{
    GumboStringPiece piece = element.original_tag;
    // An element without a tag in the source has only the parser's tag number to go by, and one
    // with an unknown number gets an empty name.
    if (!piece.data || piece.length < 2)
        return element.tag < GUMBO_TAG_UNKNOWN ? gumbo_normalized_tagname(element.tag) : "";
    // Trims the piece in place to the bare name, without brackets and attributes.
    gumbo_tag_from_original_text(&piece);
    std::string name(piece.data, piece.length);
    // Drops a namespace prefix: "svg:rect" becomes "rect", and a name without a colon is kept
    // whole.
    if (xml)
        return name.substr(name.find(':') == std::string::npos ? 0 : name.find(':') + 1);
    for (char &c : name)
        c = lowerAscii(c);
    return name;
}

// The byte offset just past the element. A missing end tag adds length 0, and max() keeps the end
// from falling before the end of the start tag.
size_t endOf(const GumboElement &element)
{
    const size_t end = element.end_pos.offset + element.original_end_tag.length;
    return std::max(end, static_cast<size_t>(element.start_pos.offset) + element.original_tag.length);
}

// The state of a single walk. It holds references to the source, the messages and the findings, so
// all three must outlive it.
class ForeignWalk {
public:
    ForeignWalk(const Html5Source &source, bool xml, Html5Messages &out, ForeignFindings &found)
        : source_(source)
        , xml_(xml)
        , out_(out)
        , found_(found)
        , tables_(ForeignTables::get())
    {
    }

    void run(const GumboNode *document, CheckBudget *budget);

private:
    enum class Kind : uint8_t { Html, Svg, Math };
    // One entry for each open element, with the document at the bottom. svg stays null for HTML,
    // for MathML and for names the SVG table lacks.
    struct Frame {
        const GumboNode *node = nullptr;
        unsigned next = 0;
        Kind kind = Kind::Html;
        // Set on an unknown or misplaced element and handed down to its foreign descendants, so
        // that one mistake does not bring a message for everything inside it.
        bool suppressed = false;
        std::string name;
        const SvgElement *svg = nullptr;
        uint8_t transferFunctions = 0; ///< feComponentTransfer: the channels (R, G, B, A bits) it has a function for
    };

    void enter(const GumboNode *node);
    void leave();
    void checkSvg(Frame &frame, Frame &parent);
    /// Text in an SVG element that takes none, once for each stretch of it.
    void checkSvgText(const Frame &frame);
    /// A transfer function for a channel that the component transfer has one for already: one does nothing.
    bool secondTransferFunction(Frame &parent, std::string_view name) const;
    void checkMath(Frame &frame);
    bool svgChildAllowed(size_t parent, std::string_view child) const;
    /// The value of an attribute the SVG element takes, by the attribute's own grammar.
    // presentation: the value is the CSS property's of the same name.
    void checkSvgValue(const std::u16string &element, const GumboAttribute &attribute, const std::string &name,
                       bool presentation);
    void collectText(const GumboElement &element, bool script);
    // The findings are kept in these units, while messages get the byte offsets as the parser
    // gives them.
    size_t unit(size_t byteOffset) const { return source_.unitOf(byteOffset); }

    const Html5Source &source_;
    bool xml_;
    Html5Messages &out_;
    ForeignFindings &found_;
    const ForeignTables &tables_;
    SvgAttributeValues values_;
    CheckBudget *budget_ = nullptr;
    std::vector<Frame> stack_;
    size_t open_ = 0;      ///< where the current stretch of foreign content began
    size_t rootOpen_ = 0;  ///< where the outermost open svg or math element began
    unsigned foreign_ = 0; ///< open svg and math elements
};

void ForeignWalk::run(const GumboNode *document, CheckBudget *budget)
{
    if (!document)
        return;
    budget_ = budget;
    // The document's frame has kind Html, so enter() finds a parent even for the first element,
    // and a foreign element there opens a stretch like any other.
    Frame root;
    root.node = document;
    stack_.push_back(std::move(root));
    walkElements(stack_, budget, [&](const GumboNode *element) { enter(element); }, [&] { leave(); });
}

void ForeignWalk::enter(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    const Kind parentKind = stack_.back().kind;
    Frame frame;
    frame.node = node;
    frame.kind = element.tag_namespace == GUMBO_NAMESPACE_SVG      ? Kind::Svg
        : element.tag_namespace == GUMBO_NAMESPACE_MATHML ? Kind::Math
                                                          : Kind::Html;
    if (frame.kind == Kind::Html) {
        if (parentKind != Kind::Html) // HTML starts again: foreign content stops here
            found_.ranges.emplace_back(open_, unit(element.start_pos.offset));
        stack_.push_back(std::move(frame));
        return;
    }
    // Foreign content inside foreign content, such as math within svg, goes on with the open
    // stretch.
    if (parentKind == Kind::Html)
        open_ = unit(element.start_pos.offset);
    // The count also stays above 0 while HTML is open inside an svg, so an svg nested in that HTML
    // starts no new root.
    if (foreign_++ == 0)
        rootOpen_ = unit(element.start_pos.offset);
    // HTML frames are not marked, so an svg inside HTML is checked afresh even when that HTML
    // stands in a faulty element.
    frame.suppressed = stack_.back().kind != Kind::Html && stack_.back().suppressed;
    frame.name = elementName(element, xml_);
    // This reference must not be used after the push_back() below, which may move the frames. It
    // is not const because checkSvg() notes transfer functions in the parent.
    Frame &parent = stack_.back();
    if (frame.kind == Kind::Svg)
        checkSvg(frame, parent);
    else
        checkMath(frame);
    stack_.push_back(std::move(frame));
}

// Closes what enter() opened. For an svg from 10 to 90 with a foreignObject that holds a div from
// 40 to 60, entering the div stores 10 to 40, leaving it moves open_ to 60, and leaving the svg
// stores 60 to 90. The root is stored as 10 to 90.
void ForeignWalk::leave()
{
    const Frame &top = stack_.back();
    const Kind parentKind = stack_.size() > 1 ? stack_[stack_.size() - 2].kind : Kind::Html;
    // A document node has no element data to read, so its type is tested first.
    if (top.node->type != GUMBO_NODE_DOCUMENT && (top.kind == Kind::Html) != (parentKind == Kind::Html)) {
        const size_t end = unit(endOf(top.node->v.element));
        if (top.kind == Kind::Html)
            open_ = end; // back in the foreign parent
        else
            found_.ranges.emplace_back(open_, end);
    }
    // The decrement comes last in the chain so that it runs for foreign elements only, matching
    // the increment in enter().
    if (top.node->type != GUMBO_NODE_DOCUMENT && top.kind != Kind::Html && --foreign_ == 0)
        found_.roots.emplace_back(rootOpen_, unit(endOf(top.node->v.element)));
    stack_.pop_back();
}

void ForeignWalk::checkSvg(Frame &frame, Frame &parent)
{
    const GumboElement &element = frame.node->v.element;
    // Done before any return, since the children's checks need this frame's row and restored name
    // even when the element itself is not reported.
    frame.svg = tables_.svgElement(frame.name, xml_);
    // Text is collected ahead of the test for suppression, so a style or script inside a faulty
    // element is still found.
    if (frame.svg && (frame.name == "style" || frame.name == "script"))
        collectText(element, frame.name == "script");
    // An element without a source tag was put in by the parser, and a message would have nothing
    // to point at.
    if (frame.suppressed || element.original_tag.length == 0)
        return;
    const size_t at = element.start_pos.offset;
    const std::u16string name = utf8ToUtf16(frame.name);
    if (!frame.svg) {
        out_.add(OwnMessage::ForeignUnknownElement, at, element.original_tag.length, name, std::u16string(kSvg.begin(), kSvg.end()));
        frame.suppressed = true;
        return;
    }
    // parent.svg can be null without the parent being suppressed, when an unknown element had no
    // source tag and returned early. The frame is not pushed yet, so the parent's index is size()
    // - 1.
    if (parent.kind == Kind::Svg && parent.svg && !svgChildAllowed(stack_.size() - 1, frame.name)) {
        out_.add(OwnMessage::ForeignChildNotAllowed, at, element.original_tag.length, name, utf8ToUtf16(parent.name),
            std::u16string(kSvg.begin(), kSvg.end()));
        // The return also skips this element's attributes and text.
        frame.suppressed = true;
        return;
    }
    // Unlike the faults above, a repeated function does not end the checks: its attributes are
    // still read.
    if (parent.kind == Kind::Svg && secondTransferFunction(parent, frame.name))
        out_.add(OwnMessage::ForeignChildRepeated, at, element.original_tag.length, name, utf8ToUtf16(parent.name),
            std::u16string(kSvg.begin(), kSvg.end()));
    std::vector<std::string> written;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto &attribute = *static_cast<const GumboAttribute *>(element.attributes.data[i]);
        // Every name is stored before a continue can skip it, because the search for required
        // attributes below needs the full list. The reference to back() holds only until the next
        // push_back().
        written.push_back(qualifiedName(attribute));
        const std::string &qualified = written.back();
        if (isCustomData(qualified) || qualified == "xmlns" || qualified == "xmlns:xlink")
            continue;
        // In XML a prefix other than xml and xlink puts an attribute in another vocabulary (an editor's,
        // RDF's), which SVG lets stand on its elements.
        if (xml_ && attribute.attr_namespace == GUMBO_ATTR_NAMESPACE_NONE && qualified.find(':') != std::string::npos)
            continue;
        if (const auto take = tables_.svgTakes(*frame.svg, qualified); take != ForeignTables::SvgTake::No) {
            checkSvgValue(name, attribute, qualified, take == ForeignTables::SvgTake::Presentation);
            continue;
        }
        out_.add(OwnMessage::ForeignAttributeNotAllowed, attribute.name_start.offset,
            attribute.name_end.offset - attribute.name_start.offset, name, utf8ToUtf16(qualified),
            std::u16string(kSvg.begin(), kSvg.end()));
    }
    for (const std::string_view required : frame.svg->required)
        if (std::find(written.begin(), written.end(), required) == written.end())
            out_.add(OwnMessage::ForeignMissingAttribute, at, element.original_tag.length, name,
                utf8ToUtf16(required), std::u16string(kSvg.begin(), kSvg.end()));
    // Reached only with a row found, which checkSvgText() relies on when it reads frame.svg.
    checkSvgText(frame);
}

void ForeignWalk::checkSvgText(const Frame &frame)
{
    if (takesText(frame.svg->row->content))
        return;
    // Only direct children are looked at; text deeper down is judged with the element that holds
    // it.
    const GumboVector &children = frame.node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (!isNonSpaceText(*child))
            continue;
        const GumboText &text = child->v.text;
        out_.add(OwnMessage::ForeignTextNotAllowed, text.start_pos.offset, text.original_text.length,
            utf8ToUtf16(frame.name));
    }
}

// Asking also records: the channel's bit is set in the parent's frame, so it must be called once
// for each child. "feFuncA" has A at index 3 of "RGBA", hence bit 8; the first one returns false
// and a second finds the bit set.
bool ForeignWalk::secondTransferFunction(Frame &parent, std::string_view name) const
{
    static constexpr std::string_view kChannels = "RGBA";
    const size_t channel = name.size() == 7 && name.starts_with("feFunc") ? kChannels.find(name[6]) : kChannels.npos;
    if (parent.name != "feComponentTransfer" || channel == kChannels.npos)
        return false;
    const uint8_t bit = uint8_t(1u << channel);
    const bool second = parent.transferFunctions & bit;
    parent.transferFunctions |= bit;
    return second;
}

void ForeignWalk::checkSvgValue(const std::u16string &element, const GumboAttribute &attribute, const std::string &name,
                                bool presentation)
{
    const std::string_view value = attribute.value ? attribute.value : "";
    size_t steps = 0;
    SvgValueFault fault = values_.fault(name, value, presentation, steps);
    // Charged before the early return, so values without a fault count towards the budget too.
    budgetSpent(budget_, steps * CheckBudget::kTagUnits);
    if (fault.why.empty())
        return;
    // For an attribute written without a value the parser points the value's text at the name, so
    // the stretch must end with the name.
    const bool valueless = attribute.original_value.data == attribute.original_name.data;
    const size_t end = valueless ? attribute.name_end.offset : attribute.value_end.offset;
    // The stretch runs from the name to the end of the value: a name at 20 and an end at 35 give
    // 15. The comparison keeps the unsigned subtraction from wrapping when the end is not past the
    // start.
    out_.add(fault.obsolete ? OwnMessage::ForeignObsoleteValue : OwnMessage::BadAttributeValueWhy,
        attribute.name_start.offset, end > attribute.name_start.offset ? end - attribute.name_start.offset : 0,
        shownValue(value), utf8ToUtf16(name), element, std::move(fault.why));
}

// Takes an index into the stack and not a frame, so that it can climb to the ancestors. The frame
// at that index must have its svg row set.
bool ForeignWalk::svgChildAllowed(size_t parent, std::string_view child) const
{
    const Frame &holder = stack_[parent];
    switch (holder.svg->row->content) {
    case SvgContent::Any:
        return true;
    case SvgContent::Empty:
    case SvgContent::TextOnly:
        return false;
    case SvgContent::Listed:
    case SvgContent::TextAndListed:
        return among(holder.svg->children, child);
    case SvgContent::Transparent:
        break;
    }
    if (among(holder.svg->children, child))
        return true;
    // What the parent takes; a switch passes the question further up.
    size_t above = parent;
    // With g, switch and "a" at 3, 4 and 5, a child that "a" does not list is put to g: above goes
    // from 5 to 4, and the call below asks index 3.
    while (above > 0 && stack_[above - 1].kind == Kind::Svg && stack_[above - 1].name == "switch")
        --above;
    // Without a known SVG element above there is nobody to ask, so the child is let through.
    if (above == 0 || stack_[above - 1].kind != Kind::Svg || !stack_[above - 1].svg)
        return true;
    // The index gets smaller with each call, so the recursion ends.
    return svgChildAllowed(above - 1, child);
}

// Checks the name and the attributes only; which children a MathML element may hold is not judged.
void ForeignWalk::checkMath(Frame &frame)
{
    const GumboElement &element = frame.node->v.element;
    if (frame.suppressed || element.original_tag.length == 0)
        return;
    const std::u16string name = utf8ToUtf16(frame.name);
    const auto row = tables_.mathElements.find(frame.name);
    if (row == tables_.mathElements.end()) {
        out_.add(OwnMessage::ForeignUnknownElement, element.start_pos.offset, element.original_tag.length, name,
            std::u16string(kMathMl.begin(), kMathMl.end()));
        // Descendants inherit this through enter(), those in SVG included.
        frame.suppressed = true;
        return;
    }
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto &attribute = *static_cast<const GumboAttribute *>(element.attributes.data[i]);
        const std::string qualified = qualifiedName(attribute);
        if (isCustomData(qualified) || qualified == "xmlns" || tables_.mathTakes(frame.name, row->second, qualified))
            continue;
        out_.add(OwnMessage::ForeignAttributeNotAllowed, attribute.name_start.offset,
            attribute.name_end.offset - attribute.name_start.offset, name, utf8ToUtf16(qualified),
            std::u16string(kMathMl.begin(), kMathMl.end()));
    }
}

void ForeignWalk::collectText(const GumboElement &element, bool script)
{
    found_.texts.push_back(readForeignText(element, source_, script));
}

} // namespace

std::string_view mathGlobalAttributes() { return kMathGlobal; }

// The stretches must be sorted by start and must not overlap, so that only the last one starting
// at or before offset can hold it. The end is exclusive: with 10 to 40 and 60 to 90, offset 75 is
// inside, while 40 and 5 are not.
bool ForeignFindings::within(const std::vector<std::pair<size_t, size_t>> &stretches, size_t offset)
{
    const auto after = std::upper_bound(stretches.begin(), stretches.end(), offset,
        [](size_t value, const std::pair<size_t, size_t> &range) { return value < range.first; });
    return after != stretches.begin() && offset < std::prev(after)->second;
}

void checkForeignContent(const GumboNode *document, const Html5Source &source, bool xml, Html5Messages &out,
    ForeignFindings &found, CheckBudget *budget)
{
    // The walk only appends, so results of an earlier call are dropped first. A null document
    // leaves found empty.
    found = {};
    ForeignWalk(source, xml, out, found).run(document, budget);
}

} // namespace qx::engine
