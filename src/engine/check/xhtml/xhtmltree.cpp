/*
 * Turns expat's events into a tree of gumbo nodes, so that checks written for gumbo's trees can
 * run on XML, and tells from a text's start and name whether it is SVG or XHTML. The XhtmlTree
 * constructor feeds the text to expat in chunks, and the static callbacks hand each event to the
 * XhtmlTreeBuilder, which adds nodes below the innermost open element. Children and attributes
 * gather in each Node's own vectors until finish() points the gumbo structs at them.
 * isSvgDocument() and isXhtmlDocument() build no tree; they scan UTF-16 text.
 */
#include "engine/check/xhtml/xhtmltree.h"

#include "engine/check/textmap.h"

#include "support/asciitext.h"

#include <expat.h>

#include <algorithm>
#include <cstring>

namespace qx::engine {

namespace {

using qx::support::ascii::lowerAscii;
using qx::support::ascii::startsWithNoCase;

// XML 1.0 does not allow this control character in a document, so it cannot be part of a name or a
// namespace.
constexpr char kSeparator = '\x1F'; // between a name's namespace, its local part and its prefix
constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kMathNamespace = "http://www.w3.org/1998/Math/MathML";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
constexpr size_t kChunkBytes = 1 << 16; // read between two looks at the budget

// The parts are views into the string given to split(). Names from expat last only for the
// callback, so start() copies what the tree keeps.
struct ExpandedName {
    std::string_view space;
    std::string_view local;
    std::string_view prefix; ///< as written, empty without one
};

/// expat's "namespace, local name, prefix", each part but the local name left out when there is none.
ExpandedName split(const char *name)
{
    const std::string_view whole(name);
    const size_t at = whole.find(kSeparator);
    if (at == std::string_view::npos)
        return {{}, whole, {}};
    // With "|" for the separator, "ns|label|inkscape" gives the space "ns", the local name "label"
    // and the prefix "inkscape"; "ns|label" has an empty prefix.
    const std::string_view rest = whole.substr(at + 1);
    const size_t prefix = rest.find(kSeparator);
    if (prefix == std::string_view::npos)
        return {whole.substr(0, at), rest, {}};
    return {whole.substr(0, at), rest.substr(0, prefix), rest.substr(prefix + 1)};
}

bool isLowerCase(std::string_view name)
{
    return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

// The state of one parse, filled by expat's callbacks. The document node lies at the bottom of
// open and is not popped, so open.back() is valid in every callback and open holds one entry more
// than openNames.
struct XhtmlTreeBuilder {
    XhtmlTree &tree;
    XML_Parser parser;
    std::vector<XhtmlTree::Node *> open;
    std::vector<std::string> openNames; ///< as written, for the messages
    XhtmlTree::Node *text = nullptr;    ///< the text node being added to
    // The byte after the last piece of the current text node, from which endText() works out the
    // node's length in the source.
    size_t textEnd = 0;

    // expat answers -1 when it has no position to give, which would turn into a huge offset
    // without the clamp.
    size_t here() const { return static_cast<size_t>(std::max<XML_Index>(0, XML_GetCurrentByteIndex(parser))); }
    size_t count() const { return static_cast<size_t>(std::max(0, XML_GetCurrentByteCount(parser))); }

    // Line and column come from expat's current event, so offset has to be that event's own. expat
    // counts columns from 0, hence the 1 added.
    GumboSourcePosition position(size_t offset) const
    {
        return {static_cast<unsigned>(XML_GetCurrentLineNumber(parser)),
            static_cast<unsigned>(XML_GetCurrentColumnNumber(parser) + 1), static_cast<unsigned>(offset)};
    }

    void append(XhtmlTree::Node &node)
    {
        XhtmlTree::Node &parent = *open.back();
        node.node.parent = &parent.node;
        // Taken before the push, so the first child gets index 0.
        node.node.index_within_parent = parent.children.size();
        parent.children.push_back(&node.node);
    }

    // Completes the current text node, if there is one. Start tags, end tags and comments call it
    // first; otherwise text after them would be added to the node before them. Processing
    // instructions have no handler, so the text on both sides of one forms a single node whose
    // original_text spans it.
    void endText()
    {
        if (!text)
            return;
        const size_t begin = text->node.v.text.start_pos.offset;
        text->node.v.text.original_text = {tree.utf8_.data() + begin, textEnd - begin};
        // Judged on the text with its references resolved, so a space written as a character
        // reference is blank too.
        const bool blank = std::all_of(text->text.begin(), text->text.end(), isSpace);
        text->node.type = blank ? GUMBO_NODE_WHITESPACE : text->node.type;
        text = nullptr;
    }

    /// The written name of the tag at offset (after "<" or "</").
    std::string writtenName(size_t offset) const
    {
        // Read from the source because expat's name carries the namespace; this one keeps its
        // prefix as written, such as "svg:rect". An offset past the end gives an empty name.
        std::string name;
        for (size_t i = offset; i < tree.utf8_.size(); ++i) {
            const char c = tree.utf8_[i];
            if (isSpace(c) || c == '>' || c == '/' || c == '=')
                break;
            name.push_back(c);
        }
        return name;
    }

    /// Where attribute qualified stands in the start tag [begin, end): name and value.
    void placeAttribute(GumboAttribute &attribute, std::string_view qualified, size_t begin, size_t end) const
    {
        const std::string_view tag = tree.utf8_.substr(begin, end - begin);
        size_t at = 0;
        // A hit counts only with white space before it and "=" behind it, white space between them
        // allowed. Looking for "id" thus passes over the end of "data-id". The search starts at 1,
        // which keeps tag[at - 1] in range.
        while ((at = tag.find(qualified, at + 1)) != std::string_view::npos) {
            const size_t after = at + qualified.size();
            if (!isSpace(tag[at - 1]))
                continue;
            size_t eq = after;
            while (eq < tag.size() && isSpace(tag[eq]))
                ++eq;
            if (eq < tag.size() && tag[eq] == '=')
                break;
        }
        // The name is not always in the tag: a default from the document type is written nowhere,
        // and "xlink:href" may be written with another prefix. The name then gets an empty range
        // at the tag's start, the value one at its end, and the original_ fields keep the copies
        // start() gave them.
        if (at == std::string_view::npos) {
            attribute.name_start = attribute.name_end = {0, 0, static_cast<unsigned>(begin)};
            attribute.value_start = attribute.value_end = {0, 0, static_cast<unsigned>(end)};
            return;
        }
        // The value's range takes in both quotes. With id="b" at offset 3 of the tag, the quotes
        // are at 6 and 8, so the value runs from 6 to 9 and original_value is 3 bytes long.
        size_t value = tag.find_first_of("\"'", at + qualified.size());
        size_t valueEnd = value == std::string_view::npos ? tag.size() : tag.find(tag[value], value + 1);
        valueEnd = valueEnd == std::string_view::npos ? tag.size() : valueEnd + 1;
        attribute.name_start = {0, 0, static_cast<unsigned>(begin + at)};
        attribute.name_end = {0, 0, static_cast<unsigned>(begin + at + qualified.size())};
        attribute.value_start = {0, 0, static_cast<unsigned>(begin + std::min(value, tag.size()))};
        attribute.value_end = {0, 0, static_cast<unsigned>(begin + valueEnd)};
        attribute.original_name = {tree.utf8_.data() + begin + at, qualified.size()};
        attribute.original_value = {tree.utf8_.data() + begin + std::min(value, tag.size()),
            valueEnd - std::min(value, tag.size())};
    }

    void start(const char *name, const char **attributes)
    {
        endText();
        const size_t begin = here();
        const size_t length = count();
        XhtmlTree::Node &node = tree.newNode(GUMBO_NODE_ELEMENT);
        GumboElement &element = node.node.v.element;
        const ExpandedName expanded = split(name);
        const std::string written = writtenName(begin + 1);
        // With only the document node open, this element is the root.
        if (open.size() == 1) {
            tree.rootIsXhtml_ = expanded.space == kXhtmlNamespace && expanded.local == "html";
            tree.rootIsSvg_ = expanded.space == kSvgNamespace && expanded.local == "svg";
            tree.rootName_ = written;
            tree.rootOffset_ = begin;
        }
        // gumbo_tag_enum() needs a string that ends in a zero byte, while expanded.local may be
        // followed by the separator and a prefix.
        tree.names_.emplace_back(expanded.local);
        const char *local = tree.names_.back().c_str();
        if (expanded.space == kSvgNamespace)
            element.tag_namespace = GUMBO_NAMESPACE_SVG;
        else if (expanded.space == kMathNamespace)
            element.tag_namespace = GUMBO_NAMESPACE_MATHML;
        else
            element.tag_namespace = GUMBO_NAMESPACE_HTML;
        // Gumbo has only three namespaces, so an element of any other one is filed under HTML.
        // This set is what tells it from a real HTML element later.
        if (element.tag_namespace == GUMBO_NAMESPACE_HTML && expanded.space != kXhtmlNamespace)
            tree.otherNamespace_.insert(&node.node);
        // Names are case-sensitive: "P" is no "p", and only the XHTML namespace holds HTML's elements.
        const bool known = expanded.space == kXhtmlNamespace && isLowerCase(expanded.local);
        element.tag = known || element.tag_namespace != GUMBO_NAMESPACE_HTML ? gumbo_tag_enum(local) : GUMBO_TAG_UNKNOWN;
        // A "template" of SVG or MathML stays a plain element.
        if (element.tag_namespace == GUMBO_NAMESPACE_HTML && element.tag == GUMBO_TAG_TEMPLATE)
            node.node.type = GUMBO_NODE_TEMPLATE;
        element.original_tag = {tree.utf8_.data() + begin, length};
        element.start_pos = position(begin);
        // Holds until end() sees a written end tag.
        element.end_pos = element.start_pos;
        // expat lists names and values by turns, closed by a null pointer.
        for (const char **a = attributes; a && *a; a += 2) {
            // The gumbo attribute points into the strings beside it, and the node keeps its
            // address, so attributes_ must not move its elements as it grows.
            XhtmlTree::Attribute &attribute = tree.attributes_.emplace_back();
            const ExpandedName attributeName = split(a[0]);
            GumboAttribute &out = attribute.attribute;
            // Attributes of these two namespaces get the usual prefix, whatever prefix the
            // document binds, so checks can compare with one fixed name.
            if (attributeName.space == kXmlNamespace) {
                out.attr_namespace = GUMBO_ATTR_NAMESPACE_XML;
                attribute.name = "xml:" + std::string(attributeName.local);
            } else if (attributeName.space == kXlinkNamespace) {
                out.attr_namespace = GUMBO_ATTR_NAMESPACE_XLINK;
                attribute.name = "xlink:" + std::string(attributeName.local);
            } else if (!attributeName.space.empty()) {
                // Another vocabulary's attribute ("inkscape:label") is not the one of its local name.
                out.attr_namespace = GUMBO_ATTR_NAMESPACE_NONE;
                attribute.name = std::string(attributeName.prefix) + ":" + std::string(attributeName.local);
            } else {
                out.attr_namespace = GUMBO_ATTR_NAMESPACE_NONE;
                attribute.name = attributeName.local;
            }
            attribute.value = a[1];
            out.name = attribute.name.c_str();
            out.value = attribute.value.c_str();
            // These point at the copies for now; placeAttribute() moves them to the source when it
            // finds the attribute there.
            out.original_name = {out.name, attribute.name.size()};
            out.original_value = {out.value, attribute.value.size()};
            placeAttribute(out, attribute.name, begin, begin + length);
            node.attributes.push_back(&out);
        }
        // This must come before the push on open, or the element would become its own parent.
        append(node);
        open.push_back(&node);
        openNames.push_back(written);
    }

    void end()
    {
        endText();
        XhtmlTree::Node &node = *open.back();
        const size_t length = count();
        // An empty-element tag such as "<br/>" also brings an end event, but one of 0 bytes. It
        // has no end tag to record, and end_pos stays at the start.
        if (length > 0) {
            node.node.v.element.original_end_tag = {tree.utf8_.data() + here(), length};
            node.node.v.element.end_pos = position(here());
        }
        open.pop_back();
        openNames.pop_back();
    }

    // expat may hand over one run of text in several pieces, at line ends, references or chunk
    // borders. The first piece makes the node and fixes its start; later ones are added to it.
    void characters(const char *data, int length)
    {
        if (!text) {
            XhtmlTree::Node &node = tree.newNode(GUMBO_NODE_TEXT);
            node.node.v.text.start_pos = position(here());
            append(node);
            text = &node;
        }
        text->text.append(data, static_cast<size_t>(length));
        // Measured in the source, where a reference is longer than the character it stands for, so
        // it cannot be worked out from the length of text.
        textEnd = here() + count();
    }

    void comment()
    {
        endText();
        XhtmlTree::Node &node = tree.newNode(GUMBO_NODE_COMMENT);
        node.node.v.text.start_pos = position(here());
        // The range takes in the comment's opening and closing marks. finish() sets text.text for
        // text nodes alone, so a comment is to be read from here.
        node.node.v.text.original_text = {tree.utf8_.data() + here(), count()};
        append(node);
    }

    // expat calls plain functions; data is the builder set with XML_SetUserData(), and these four
    // only pass the event on to it.
    static void XMLCALL onStart(void *data, const char *name, const char **attributes)
    {
        static_cast<XhtmlTreeBuilder *>(data)->start(name, attributes);
    }
    static void XMLCALL onEnd(void *data, const char *)
    {
        static_cast<XhtmlTreeBuilder *>(data)->end();
    }
    static void XMLCALL onCharacters(void *data, const char *text, int length)
    {
        static_cast<XhtmlTreeBuilder *>(data)->characters(text, length);
    }
    static void XMLCALL onComment(void *data, const char *)
    {
        static_cast<XhtmlTreeBuilder *>(data)->comment();
    }

    std::u16string why(XML_Error code, size_t offset) const;
};

// Puts expat's error into words. offset must be the one the constructor has already corrected,
// since names are read from the source at that place.
std::u16string XhtmlTreeBuilder::why(XML_Error code, size_t offset) const
{
    const auto quoted = [](std::string_view text) {
        std::u16string out(u"\u201C");
        out += utf8ToUtf16(text);
        out += u'\u201D';
        return out;
    };
    switch (code) {
    case XML_ERROR_TAG_MISMATCH: {
        // Steps over "</", where the constructor has moved the offset to.
        const std::string name = writtenName(offset + 2);
        return std::u16string(u"the end tag ") + quoted("</" + name + ">") + u" does not close the element " +
            quoted(openNames.empty() ? std::string() : openNames.back()) + u" open here.";
    }
    // expat gives this code both for a document without elements and for one that ends too early;
    // openNames tells which it is.
    case XML_ERROR_NO_ELEMENTS:
        if (!openNames.empty())
            return std::u16string(u"the document ends while the element ") + quoted(openNames.back()) + u" is open.";
        return u"the document holds no element.";
    case XML_ERROR_UNDEFINED_ENTITY: {
        // The entity is quoted up to its ";". For nbsp with "&" at 10, the ";" is at 15 and 6
        // bytes are quoted. Without a ";" only the "&" is.
        const size_t end = tree.utf8_.find(';', offset);
        return std::u16string(u"the entity ") + quoted(tree.utf8_.substr(offset, end == std::string_view::npos ? 1 : end + 1 - offset)) +
            u" is not declared: XML knows only &amp;, &lt;, &gt;, &quot; and &apos;.";
    }
    case XML_ERROR_INVALID_TOKEN:
        return u"a character here cannot stand in XML markup: an attribute value without quotes, or a "
               u"\u201C<\u201D or \u201C&\u201D that is not escaped?";
    case XML_ERROR_UNCLOSED_TOKEN:
    case XML_ERROR_PARTIAL_CHAR:
        return u"the document ends inside a tag.";
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
        return u"only comments and processing instructions may follow the root element.";
    case XML_ERROR_XML_DECL:
    case XML_ERROR_MISPLACED_XML_PI:
    case XML_ERROR_UNKNOWN_ENCODING:
    case XML_ERROR_INCORRECT_ENCODING:
        return u"the XML declaration is not valid here: it must open the document, as "
               u"\u201C<?xml version=\"1.0\" encoding=\"UTF-8\"?>\u201D.";
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
        return u"an attribute is given twice in this tag.";
    case XML_ERROR_UNBOUND_PREFIX:
        return u"a name's prefix is bound to no namespace.";
    default:
        return utf8ToUtf16(XML_ErrorString(code)) + u".";
    }
}

XhtmlTree::Node &XhtmlTree::newNode(GumboNodeType type)
{
    // The builder, parent and the child lists keep addresses of nodes, so nodes_ has to leave its
    // elements in place as it grows.
    Node &node = nodes_.emplace_back();
    node.node.type = type;
    return node;
}

XhtmlTree::XhtmlTree(std::string_view utf8, CheckBudget *budget)
    : utf8_(utf8)
{
    Node &document = newNode(GUMBO_NODE_DOCUMENT);
    document_ = &document.node;
    // Frees the parser on each way out of the constructor, the early returns included.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS("UTF-8", kSeparator), &XML_ParserFree);
    if (!parser) {
        stopped_ = true;
        return;
    }
    XhtmlTreeBuilder builder{*this, parser.get(), {&document}, {}};
    // Without this expat leaves out the prefix, and split() would have none to return.
    XML_SetReturnNSTriplet(parser.get(), 1);
    XML_SetUserData(parser.get(), &builder);
    XML_SetElementHandler(parser.get(), &XhtmlTreeBuilder::onStart, &XhtmlTreeBuilder::onEnd);
    XML_SetCharacterDataHandler(parser.get(), &XhtmlTreeBuilder::onCharacters);
    XML_SetCommentHandler(parser.get(), &XhtmlTreeBuilder::onComment);
    // The "<=" lets an empty text through once, so that expat gets its final call and reports that
    // there is no element.
    for (size_t at = 0; at <= utf8.size(); at += kChunkBytes) {
        // finish() has not run at this point, so the gumbo structs have no children yet; stopped_
        // records that the tree is incomplete.
        if (budgetSpent(budget, CheckBudget::kTagUnits)) {
            stopped_ = true;
            return;
        }
        const size_t length = std::min(kChunkBytes, utf8.size() - at);
        const bool last = at + length >= utf8.size();
        if (XML_Parse(parser.get(), utf8.data() + at, static_cast<int>(length), last) == XML_STATUS_ERROR) {
            const XML_Error code = XML_GetErrorCode(parser.get());
            size_t offset = std::min(builder.here(), utf8.size());
            // expat stands past the end tag's name: the fault is the whole end tag.
            if (code == XML_ERROR_TAG_MISMATCH)
                offset = std::min(utf8.rfind("</", offset), offset);
            fault_ = Fault{offset, std::max<size_t>(builder.count(), 1), builder.why(code, offset)};
            return;
        }
        // Needed when the text is exactly 65536 bytes long, or a multiple: the loop would go round
        // once more and feed expat after its final call.
        if (last)
            break;
    }
    builder.endText();
    // Comes after the last event, because it stores pointers into vectors and strings that must
    // not grow any more.
    finish();
    checkDeclaration();
}

// expat takes any version number; XML 1.0 is the one HTML's XML syntax is written in.
void XhtmlTree::checkDeclaration()
{
    // The white space check keeps out other instructions whose name merely starts with "xml", such
    // as "xml-stylesheet".
    if (!utf8_.starts_with("<?xml") || utf8_.size() < 6 || !isSpace(utf8_[5]))
        return;
    const std::string_view declaration = utf8_.substr(0, utf8_.find("?>"));
    const size_t version = declaration.find("version");
    const size_t quote = declaration.find_first_of("\"'", version);
    if (version == std::string_view::npos || quote == std::string_view::npos)
        return;
    const size_t end = declaration.find(declaration[quote], quote + 1);
    // With version="1.1" and its first quote at 14, the closing one is at 18: number is "1.1", and
    // the fault covers 3 bytes from 15.
    const std::string_view number = declaration.substr(quote + 1, end == std::string_view::npos ? 0 : end - quote - 1);
    if (number != "1.0")
        fault_ = Fault{quote + 1, std::max<size_t>(number.size(), 1),
            u"the XML declaration must give the version \u201C1.0\u201D."};
}

XhtmlTree::~XhtmlTree() = default;

void XhtmlTree::finish()
{
    // The gumbo vectors borrow the Node's buffers and own nothing. Adding a child or an attribute
    // after this could move a buffer and leave them pointing at freed memory.
    for (Node &node : nodes_) {
        GumboVector *children = nullptr;
        if (node.node.type == GUMBO_NODE_DOCUMENT)
            children = &node.node.v.document.children;
        else if (node.node.type == GUMBO_NODE_ELEMENT || node.node.type == GUMBO_NODE_TEMPLATE)
            children = &node.node.v.element.children;
        if (!children)
            continue;
        *children = {node.children.data(), static_cast<unsigned>(node.children.size()),
            static_cast<unsigned>(node.children.size())};
        if (node.node.type != GUMBO_NODE_DOCUMENT)
            node.node.v.element.attributes = {node.attributes.data(), static_cast<unsigned>(node.attributes.size()),
                static_cast<unsigned>(node.attributes.size())};
    }
    // Blank nodes get their text as well, since endText() has changed their type by now.
    for (Node &node : nodes_)
        if (node.node.type == GUMBO_NODE_TEXT || node.node.type == GUMBO_NODE_WHITESPACE)
            node.node.v.text.text = node.text.c_str();
}

namespace {

constexpr size_t kPrologUnits = 8192; // how far the first element of a document is looked for

bool isSpaceOrMark(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0xFEFF;
}

/// The document's name in lower case, without its query and fragment.
std::u16string loweredName(std::u16string_view documentName)
{
    // "Pic.SVG?v=2" becomes "pic.svg", so the tests for an ending see the file name alone.
    return lowerAscii(documentName.substr(0, documentName.find_first_of(u"?#")));
}

/// Where the document type declaration at the start of text ends (after its
/// ">"), passing over an internal subset and quoted strings; npos when it
/// does not end.
size_t endOfDoctype(std::u16string_view text)
{
    // Inside the square brackets each declaration has a ">" of its own, so only one outside them
    // ends the document type. Quoted strings are jumped over whole, with any bracket or ">" in
    // them.
    bool subset = false;
    for (size_t at = 0; at < text.size(); ++at) {
        const char16_t c = text[at];
        if (c == u'"' || c == u'\'') {
            at = text.find(c, at + 1);
            if (at == std::u16string_view::npos)
                return at;
        } else if (c == u'[') {
            subset = true;
        } else if (c == u']') {
            subset = false;
        } else if (c == u'>' && !subset) {
            return at + 1;
        }
    }
    return std::u16string_view::npos;
}

/// The first start tag of text, up to its ">", after what may stand before
/// it (an XML declaration, processing instructions, comments, a document
/// type, whose name goes to doctype); empty when there is none near the start.
std::u16string_view firstStartTag(std::u16string_view text, std::u16string_view &doctype)
{
    // Whatever lies past the limit is not seen: a longer prolog, or a tag that closes behind it,
    // gives an empty result.
    text = text.substr(0, kPrologUnits);
    size_t at = 0;
    for (;;) {
        while (at < text.size() && isSpaceOrMark(text[at]))
            ++at;
        const std::u16string_view rest = text.substr(at);
        size_t end = 0;
        if (rest.starts_with(u"<?")) {
            end = rest.find(u"?>");
            // npos is passed on as it is; adding 2 would wrap it round to 1 and look like a real
            // end.
            end = end == std::u16string_view::npos ? end : end + 2;
        } else if (rest.starts_with(u"<!--")) {
            end = rest.find(u"-->", 4);
            end = end == std::u16string_view::npos ? end : end + 3;
        } else if (startsWithNoCase(rest, u"<!doctype")) {
            // 9 is the length of "<!doctype". The name runs to white space, "[" or ">", so a plain
            // HTML document type gives "html".
            const std::u16string_view name = rest.substr(9);
            const size_t begin = std::min(name.find_first_not_of(u" \t\r\n"), name.size());
            doctype = name.substr(begin, name.find_first_of(u" \t\r\n[>", begin) - begin);
            end = endOfDoctype(rest);
        } else {
            break;
        }
        if (end == std::u16string_view::npos)
            return {};
        at += end;
    }
    const size_t close = text.find(u'>', at);
    if (at >= text.size() || text[at] != u'<' || close == std::u16string_view::npos)
        return {};
    return text.substr(at, close + 1 - at);
}

/// A name without its prefix.
std::u16string_view localPart(std::u16string_view name)
{
    const size_t colon = name.find(u':');
    return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

} // namespace

bool isSvgDocument(std::u16string_view text, std::u16string_view documentName, bool xml)
{
    if (loweredName(documentName).ends_with(u".svg"))
        return true;
    std::u16string_view doctype;
    const std::u16string_view tag = firstStartTag(text, doctype);
    // The min() is for an empty tag, where starting at 1 would throw; the name is then empty and
    // the answer no.
    const std::u16string_view name = tag.substr(std::min<size_t>(1, tag.size()), tag.find_first_of(u" \t\r\n/>") - 1);
    if (localPart(name) != u"svg")
        return false;
    if (xml)
        return true;
    // Text not known to be XML needs more than the root's name: the SVG namespace in quotes within
    // the tag, and either no document type or one named svg, with or without a prefix.
    const bool svgNamespace = tag.find(u"\"http://www.w3.org/2000/svg\"") != std::u16string_view::npos ||
        tag.find(u"'http://www.w3.org/2000/svg'") != std::u16string_view::npos;
    return svgNamespace && (doctype.empty() || localPart(doctype) == u"svg");
}

bool isXhtmlDocument(std::u16string_view text, std::u16string_view documentName)
{
    std::u16string name = loweredName(documentName);
    if (name.ends_with(u".xhtml") || name.ends_with(u".xht"))
        return true;
    size_t at = 0;
    while (at < text.size() && isSpaceOrMark(text[at]))
        ++at;
    const std::u16string_view head = text.substr(at, 1024);
    // A character of white space must follow, so that a stylesheet instruction is not taken for
    // the declaration.
    if (head.starts_with(u"<?xml ") || head.starts_with(u"<?xml\t") || head.starts_with(u"<?xml\n"))
        return true;
    // Without a doctype, a root "html" in the XHTML namespace says so.
    const std::u16string lowered = lowerAscii(head);
    const size_t html = lowered.find(u"<html");
    // The namespace must come before the first ">" after "<html", that is, in the root's own tag.
    // If it is missing, find() gives npos, which is less than nothing, so the answer is no.
    return lowered.find(u"<!doctype") == std::u16string::npos && html != std::u16string::npos &&
        lowered.find(u"xmlns=\"http://www.w3.org/1999/xhtml\"", html) < lowered.find(u'>', html);
}

} // namespace qx::engine
