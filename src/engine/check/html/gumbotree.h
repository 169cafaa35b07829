/*
 * Walking the HTML standard parser's tree without recursion: pages nest
 * deep enough to exhaust a thread's stack, so each walk keeps its own stack
 * of frames (a node and the index of its next child).
 */
#pragma once

#include "engine/check/checkbudget.h"
#include "support/charclass.h"

#include <gumbo.h>

#include <vector>

namespace qx::engine {

/// The children of a document or element node.
inline const GumboVector &childrenOf(const GumboNode *node)
{
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

/// Depth first below the frames on `stack`: visit(child) for each child of
/// the top frame's node in order (it may push a frame for the child), and
/// leave() once the top frame has no child left (it pops that frame). Ends
/// when the stack is empty (true) or when visit returns false (false).
template <class Frame, class Visit, class Leave>
bool walkChildren(std::vector<Frame> &stack, Visit &&visit, Leave &&leave)
{
    while (!stack.empty()) {
        Frame &top = stack.back();
        const GumboVector &children = childrenOf(top.node);
        if (top.next >= children.length) {
            leave();
            continue;
        }
        if (!visit(static_cast<const GumboNode *>(children.data[top.next++])))
            return false;
    }
    return true;
}

inline bool isElementNode(const GumboNode *node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

/// A text or CDATA node with a character other than ASCII white space.
inline bool isNonSpaceText(const GumboNode &node)
{
    if (node.type != GUMBO_NODE_TEXT && node.type != GUMBO_NODE_CDATA)
        return false;
    for (const char *c = node.v.text.text; c && *c; ++c)
        if (!support::isAsciiWhiteSpace(static_cast<unsigned char>(*c)))
            return true;
    return false;
}

/// h1 to h6, which the parser's tags number in a row.
inline bool isHeadingTag(GumboTag tag)
{
    return tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6;
}

/// Where an element's end tag stands (its span in span), or its start tag when the parser closed it.
inline size_t endTagOffset(const GumboElement &element, size_t &span)
{
    if (element.original_end_tag.length > 0) {
        span = element.original_end_tag.length;
        return element.end_pos.offset;
    }
    span = element.original_tag.length;
    return element.start_pos.offset;
}

/// The bytes of a text node from its first to its last character that is
/// not ASCII white space (offset and span); false when it is all white space.
inline bool textContentSpan(const GumboText &text, size_t &offset, size_t &span)
{
    const auto space = [](char c) { return support::isAsciiWhiteSpace(static_cast<unsigned char>(c)); };
    const char *data = text.original_text.data;
    size_t first = 0, last = text.original_text.length;
    while (first < last && space(data[first]))
        ++first;
    while (last > first && space(data[last - 1]))
        --last;
    offset = text.start_pos.offset + first;
    span = last - first;
    return span > 0;
}

/// walkChildren over elements (templates too): enter(element) for each,
/// until the budget's tag units are spent.
template <class Frame, class Enter, class Leave>
void walkElements(std::vector<Frame> &stack, CheckBudget *budget, Enter &&enter, Leave &&leave)
{
    walkChildren(
        stack,
        [&](const GumboNode *child) {
            if (!isElementNode(child))
                return true;
            if (budgetSpent(budget, CheckBudget::kTagUnits))
                return false;
            enter(child);
            return true;
        },
        leave);
}

/// Each element (templates too) below root in document order, with its
/// index among its parent's children, for walks that keep nothing per
/// element; visit returns false to end the walk there.
template <class Visit>
void forEachElement(const GumboNode *root, Visit &&visit)
{
    struct Frame {
        const GumboNode *node;
        unsigned next;
    };
    std::vector<Frame> stack{{root, 0}};
    walkChildren(
        stack,
        [&](const GumboNode *child) {
            if (!isElementNode(child))
                return true;
            if (!visit(child, stack.back().next - 1))
                return false;
            stack.push_back({child, 0});
            return true;
        },
        [&] { stack.pop_back(); });
}

} // namespace qx::engine
