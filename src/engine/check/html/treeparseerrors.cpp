/*
 * Walks the finished gumbo tree once and finds two faults by the traces they left. An element's
 * original end tag is read again for anything behind its name, and the siblings in front of a
 * table are searched for text that begins later in the source than the table does. Places come
 * from source positions and from pointers into the source, so bytes must be the very buffer the
 * tree was parsed from.
 */
#include "engine/check/html/treeparseerrors.h"

#include "engine/check/html/gumbotree.h"
#include "support/asciitext.h"

#include <string>

#include <utility>
#include <vector>

namespace qx::engine {

namespace {

using qx::support::ascii::lowerAscii;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNameEnd(char c)
{
    return isSpace(c) || c == '/' || c == '>';
}

/// The tag's name from its byte at (after "<" or "</"), lower-cased; at ends past it.
std::string nameIn(const GumboStringPiece &tag, size_t &at)
{
    std::string name;
    for (; at < tag.length && !isNameEnd(tag.data[at]); ++at)
        name.push_back(lowerAscii(tag.data[at]));
    return name;
}

/// "</name ...>" of the element itself (not of an element it closed too)
/// with something after the name but spaces and slashes.
bool endTagHasAttributes(const GumboElement &element)
{
    const GumboStringPiece &tag = element.original_end_tag;
    // "</a>" with its four bytes is the shortest end tag that can name an element.
    if (tag.length < 4 || tag.data[0] != '<' || tag.data[1] != '/')
        return false;
    size_t at = 2;
    const std::string name = nameIn(tag, at);
    // Starts at 1 to step over the "<" of the start tag, which supplies the name where gumbo has
    // no normalized one.
    size_t startAt = 1;
    const std::string own = element.tag == GUMBO_TAG_UNKNOWN ? nameIn(element.original_tag, startAt)
                                                             : std::string(gumbo_normalized_tagname(element.tag));
    // An element closed along with another can hold that one's end tag; the names then differ, and
    // the tag is left to its own element.
    if (name.empty() || name != own)
        return false;
    // In "</div class=x>" this stops at the "c", so there is an attribute; in "</div />" it stops
    // at the ">", so there is none.
    while (at < tag.length && (isSpace(tag.data[at]) || tag.data[at] == '/'))
        ++at;
    return at < tag.length && tag.data[at] != '>';
}

/// The text nodes the tree builder put in front of the table at children[index]
/// although they stand after its start tag.
void fosteredText(const GumboVector &children, unsigned index, std::string_view bytes, Html5Messages &out)
{
    const auto *table = static_cast<const GumboNode *>(children.data[index]);
    const unsigned tableAt = table->v.element.start_pos.offset;
    std::vector<const GumboNode *> moved;
    // Goes backwards from the table and gathers text only; moved elements are stepped over, since
    // more moved text may stand in front of them.
    for (unsigned i = index; i-- > 0;) {
        const auto *node = static_cast<const GumboNode *>(children.data[i]);
        const GumboSourcePosition &at =
            node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE ? node->v.element.start_pos
                                                                                   : node->v.text.start_pos;
        // The first sibling that does not start after the table was there before it, and so ends
        // the search. In "<table>abc" the table is at 0 and the text at 7, so the text was moved.
        if (at.offset <= tableAt)
            break;
        if (node->type == GUMBO_NODE_TEXT)
            moved.push_back(node);
    }
    // Gathered back to front, so read in reverse to add the messages in document order.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        const GumboText &text = (*it)->v.text;
        size_t begin = text.start_pos.offset;
        size_t end = begin + text.original_text.length;
        // The trimming below reads bytes[end - 1], so a range beyond the buffer is skipped.
        if (end > bytes.size())
            continue;
        while (end > begin && isSpace(bytes[end - 1]))
            --end;
        out.add(OwnMessage::ParseTextFosterParented, begin, end - begin);
    }
}

} // namespace

void collectTreeParseErrors(const GumboNode *document, std::string_view bytes, Html5Messages &out, CheckBudget *budget)
{
    if (!document)
        return;
    forEachElement(document, [&](const GumboNode *child, unsigned index) {
        // Returning false ends the walk, so the messages added so far stay.
        if (budgetSpent(budget, CheckBudget::kTagUnits))
            return false;
        const GumboElement &element = child->v.element;
        if (endTagHasAttributes(element)) {
            // The end tag is known only by pointer; its offset is the distance from the start of
            // bytes, told only if the whole tag lies inside.
            const auto *begin = reinterpret_cast<const unsigned char *>(element.original_end_tag.data);
            const auto *base = reinterpret_cast<const unsigned char *>(bytes.data());
            if (begin >= base && begin + element.original_end_tag.length <= base + bytes.size())
                out.add(OwnMessage::ParseEndTagWithAttributes, static_cast<size_t>(begin - base),
                    element.original_end_tag.length);
        }
        if (element.tag == GUMBO_TAG_TABLE && element.tag_namespace == GUMBO_NAMESPACE_HTML &&
            element.original_tag.length)
            fosteredText(childrenOf(child->parent), index, bytes, out);
        return true;
    });
}

} // namespace qx::engine
