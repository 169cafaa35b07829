/*
 * Checks an XML document by reading it into a tree and running the rule checks over that tree one
 * after another. checkXhtml() leaves early where the rest would have nothing sound to judge: at a
 * fault in the XML, without a document node, or when a drawing has the wrong root. checkNames()
 * covers what only the XML syntax brings up, and the checks after it work on the same nodes as for
 * HTML. They share one message list and one budget, and the tree lives only as long as the call.
 */
#include "engine/check/xhtml/xhtmlcheck.h"

#include "engine/check/html/gumbotree.h"
#include "engine/check/rules/conformance.h"
#include "engine/check/rules/documentrules.h"
#include "engine/check/rules/placementchecks.h"
#include "engine/check/textmap.h"
#include "engine/check/xhtml/xhtmltree.h"

#include <algorithm>
#include <vector>

namespace qx::engine {

namespace {

/// A name a custom element may have: a lower-case letter first, and a hyphen.
bool isCustomElementName(std::string_view name)
{
    // An upper-case letter anywhere rules the name out: "x-box" passes, "x-Box" does not.
    return !name.empty() && name[0] >= 'a' && name[0] <= 'z' && name.find('-') != std::string_view::npos &&
        std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool hasUpperCase(std::string_view name)
{
    return std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

/// Names of the XHTML namespace HTML does not define, or that differ from its names by case.
void checkNames(const XhtmlTree &tree, Html5Messages &out, CheckBudget *budget)
{
    // The open work sits in this vector and not in recursion, so deep nesting does not use up the
    // call stack.
    std::vector<const GumboNode *> stack{tree.document()};
    while (!stack.empty() && !budgetSpent(budget, CheckBudget::kTagUnits)) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        const GumboVector &children = childrenOf(node);
        // Children are pushed last to first, so they come off the stack, and give their messages,
        // in document order.
        for (unsigned i = children.length; i-- > 0;) {
            const auto *child = static_cast<const GumboNode *>(children.data[i]);
            if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE)
                continue;
            // An SVG or MathML element is not entered, nor what stands below it. Under an SVG root
            // this walk therefore adds nothing.
            if (child->v.element.tag_namespace == GUMBO_NAMESPACE_HTML)
                stack.push_back(child);
        }
        if (node->type == GUMBO_NODE_DOCUMENT)
            continue;
        const GumboElement &element = node->v.element;
        const std::string_view tag(element.original_tag.data, element.original_tag.length);
        // The tag's text starts with "<", so the name starts at 1. For a tag x:p followed by a
        // space, the space is at 4, written is "x:p" and local is "p".
        const std::string_view written = tag.substr(1, tag.find_first_of(" \t\r\n/>", 1) - 1);
        const std::string_view local = written.substr(written.find(':') == std::string_view::npos ? 0 : written.find(':') + 1);
        if (element.tag == GUMBO_TAG_NOSCRIPT) {
            out.add(OwnMessage::XhtmlNoscript, element.start_pos.offset, element.original_tag.length);
            continue;
        }
        if (tree.inOtherNamespace(node))
            continue; // the root's namespace has its message
        // The tree gives GUMBO_TAG_UNKNOWN to names with an upper-case letter as well, so "P" gets
        // to this test although "p" is a known tag.
        if (element.tag == GUMBO_TAG_UNKNOWN && !isCustomElementName(local) && !isTableElement(local)) {
            out.add(OwnMessage::XhtmlUnknownElement, element.start_pos.offset, element.original_tag.length,
                utf8ToUtf16(written));
            continue;
        }
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            if (attribute->attr_namespace == GUMBO_ATTR_NAMESPACE_NONE && hasUpperCase(attribute->name))
                out.add(OwnMessage::XhtmlAttributeCase, attribute->name_start.offset,
                    attribute->name_end.offset - attribute->name_start.offset, utf8ToUtf16(attribute->name));
        }
    }
}

} // namespace

void checkXhtml(const Html5Source &source, std::u16string_view text, std::u16string_view byteOrderMark, XmlRoot root,
    Html5Messages &out, CheckBudget *budget, ForeignFindings *foreign)
{
    const XhtmlTree tree(source.bytes(), budget);
    if (const auto &fault = tree.fault()) {
        out.add(OwnMessage::XmlNotWellFormed, fault->offset, fault->span, fault->why);
        return;
    }
    const GumboNode *document = tree.document();
    if (!document)
        return;
    // Below another root than svg, no element is SVG's to judge, nor HTML's.
    if (root == XmlRoot::Svg && !tree.rootIsSvg()) {
        // The 1 added to the name's length is for the "<" in front: a root "svg" is marked over 4
        // bytes.
        out.add(OwnMessage::SvgRootNotInNamespace, tree.rootOffset(), tree.rootName().size() + 1,
            utf8ToUtf16(tree.rootName()));
        return;
    }
    // Unlike the wrong root of a drawing, this one is only reported, and the checks below still
    // run.
    if (root == XmlRoot::Html && !tree.rootIsXhtml())
        out.add(OwnMessage::XhtmlRootNotInNamespace, tree.rootOffset(), tree.rootName().size() + 1,
            utf8ToUtf16(tree.rootName()));
    checkNames(tree, out, budget);
    checkConformance(document, source, byteOrderMark, out, budget);
    // checkForeignContent() wants an object to fill in any case; this one takes the findings when
    // the caller passed none.
    ForeignFindings unused;
    checkForeignContent(document, source, true, out, foreign ? *foreign : unused, budget);
    checkDocumentRules(document, source, text, out, budget);
    checkPlacement(document, source.bytes(), out, budget);
}

} // namespace qx::engine
