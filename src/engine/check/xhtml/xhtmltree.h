/*
 * An XHTML document read as XML (expat): the first well-formedness fault,
 * or the element tree in gumbo's node shapes, so that the checks written
 * for the HTML standard's parser's tree run on it unchanged. Names keep
 * their case (an element "P" is not "p"); elements in the XHTML namespace
 * are HTML elements, SVG and MathML ones foreign; an element of no or
 * another namespace is an unknown one, and an attribute of another
 * namespace keeps its prefix. Node offsets are byte offsets in the UTF-8
 * the tree was read from. SVG documents are read the same way.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"

#include <gumbo.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qx::engine {

class XhtmlTree {
public:
    /// Where the XML is not well-formed, and why (a sentence in the engine's words).
    struct Fault {
        size_t offset;
        size_t span;
        std::u16string why;
    };

    /// Reads utf8 (which must outlive the tree), looking at budget (may be null) as it goes.
    XhtmlTree(std::string_view utf8, CheckBudget *budget);
    ~XhtmlTree();
    XhtmlTree(const XhtmlTree &) = delete;
    XhtmlTree &operator=(const XhtmlTree &) = delete;

    /// The document node; null when the XML is not well-formed or the read was cut short.
    const GumboNode *document() const { return fault_ || stopped_ ? nullptr : document_; }
    const std::optional<Fault> &fault() const { return fault_; }
    /// The root element is "html" in the XHTML namespace.
    bool rootIsXhtml() const { return rootIsXhtml_; }
    /// The root element is "svg" in the SVG namespace.
    bool rootIsSvg() const { return rootIsSvg_; }
    /// The root element's name as written and its offset (when there is one).
    const std::string &rootName() const { return rootName_; }
    size_t rootOffset() const { return rootOffset_; }
    /// An element of no namespace or of one other than XHTML, SVG and MathML (an unknown one in the tree).
    bool inOtherNamespace(const GumboNode *node) const { return otherNamespace_.count(node) != 0; }

private:
    friend struct XhtmlTreeBuilder;

    /// A node with the storage its gumbo vectors and strings point into.
    struct Node {
        GumboNode node{};
        std::vector<void *> children;
        std::vector<void *> attributes;
        std::string text; ///< a text node's text
    };
    struct Attribute {
        GumboAttribute attribute{};
        std::string name, value;
    };

    Node &newNode(GumboNodeType type);
    void finish();
    void checkDeclaration();

    std::string_view utf8_;
    std::deque<Node> nodes_;
    std::deque<Attribute> attributes_;
    std::deque<std::string> names_;
    GumboNode *document_ = nullptr;
    std::optional<Fault> fault_;
    bool stopped_ = false;
    bool rootIsXhtml_ = false;
    bool rootIsSvg_ = false;
    std::string rootName_;
    size_t rootOffset_ = 0;
    std::unordered_set<const GumboNode *> otherNamespace_;
};

/// Whether a document is XHTML: named ".xhtml" or ".xht", opened by an XML
/// declaration, or with a root "html" in the XHTML namespace and no doctype.
bool isXhtmlDocument(std::u16string_view text, std::u16string_view documentName);

/// Whether a document is SVG: named ".svg", or with a first element "svg"
/// (of any prefix) when it is read as XML (xml), or when that element
/// declares the SVG namespace after no document type but SVG's.
bool isSvgDocument(std::u16string_view text, std::u16string_view documentName, bool xml);

} // namespace qx::engine
