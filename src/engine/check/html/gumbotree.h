/*
 * Walking the HTML standard parser's tree without recursion: pages nest
 * deep enough to exhaust a thread's stack, so each walk keeps its own stack
 * of frames (a node and the index of its next child).
 */
#pragma once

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

} // namespace qx::engine
