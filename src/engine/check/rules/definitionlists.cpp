/*
 * Walks the children of a "dl" once, in tree order, and reports groups that break the order of
 * terms and descriptions. checkDefinitionList first settles whether the list is bare or wrapped in
 * "div" elements, then feeds its "dt" and "dd" children to one GroupReader, or hands each "div" to
 * checkGroup, which uses a reader of its own. One Terms object serves the whole list, so a term
 * repeated in another group is still noticed. A placeholder ends the walk with false, while
 * messages already added stay in out.
 */
#include "engine/check/rules/definitionlists.h"

#include "engine/check/html/gumbotree.h"
#include "engine/check/textmap.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qx::engine {

namespace {

// Gumbo gives an HTML "template" a node type of its own but keeps its data in v.element too. The
// type has to be tested first, because v is a union and other node types fill another member.
bool isHtml(const GumboNode *node, GumboTag tag)
{
    return (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) &&
        node->v.element.tag == tag && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

/// Walks the children of a "dl" or of one of its "div" groups.
class GroupReader {
public:
    GroupReader(Html5Messages &out, std::u16string holder)
        : out_(out)
        , holder_(std::move(holder))
    {
    }

    void text(const GumboNode *node);
    /// A "dt" (term true) or "dd"; false when a second group starts and groups may not.
    bool item(const GumboNode *node, bool term, bool oneGroup);
    /// The end of the holder: a group left without its description.
    void end(const GumboElement &holder);
    bool empty() const { return state_ == State::Start; }

private:
    // Start lasts until the first accepted "dt" or "dd"; text and rejected children leave the
    // state alone.
    enum class State { Start, Terms, Descriptions };
    Html5Messages &out_;
    std::u16string holder_;
    State state_ = State::Start;
};

void GroupReader::text(const GumboNode *node)
{
    size_t at = 0, span = 0;
    if (textContentSpan(node->v.text, at, span))
        out_.add(OwnMessage::ListTextNotAllowed, at, span, holder_);
}

// Moves the state on by one child. With oneGroup, a "dt" after a "dd" is refused and the state
// stays at Descriptions, so in "dt dd dt dd" only the second "dt" is refused and the last "dd"
// still counts as part of the first group.
bool GroupReader::item(const GumboNode *node, bool term, bool oneGroup)
{
    const GumboElement &element = node->v.element;
    if (term) {
        if (oneGroup && state_ == State::Descriptions)
            return false;
        state_ = State::Terms;
        return true;
    }
    // Only a "dd" met in Start is reported. The state then becomes Descriptions, so a run of such
    // "dd" elements gives one message, not one for each.
    if (state_ == State::Start)
        out_.add(OwnMessage::ListDescriptionWithoutTerm, element.start_pos.offset, element.original_tag.length,
            holder_);
    state_ = State::Descriptions;
    return true;
}

void GroupReader::end(const GumboElement &holder)
{
    // Only a trailing run of "dt" is at fault here. A holder that never left Start says nothing,
    // which keeps a "dl" with wrapped groups quiet.
    if (state_ != State::Terms)
        return;
    size_t span = 0;
    const size_t at = endTagOffset(holder, span);
    out_.add(OwnMessage::ListTermWithoutDescription, at, span, holder_);
}

void notAllowed(const GumboNode *child, std::u16string_view holder, Html5Messages &out)
{
    const GumboElement &element = child->v.element;
    out.add(OwnMessage::ElementNotAllowedAsChild, element.start_pos.offset, element.original_tag.length,
        utf8ToUtf16(gumbo_normalized_tagname(element.tag)), std::u16string(holder));
}

/// The terms of one list, as their text reads (tags left out, spaces collapsed).
class Terms {
public:
    Terms(const Html5Source &source, std::u16string_view text, Html5Messages &out)
        : source_(source)
        , text_(text)
        , out_(out)
    {
    }

    void add(const GumboElement &term)
    {
        // Without an end after its start the term has no source range to read.
        if (term.end_pos.offset <= term.start_pos.offset)
            return;
        // Gumbo's offsets count in the source it parsed, so unitOf turns them into units of text_.
        // Both ends are clamped to the text's size to keep the loop's indexing in range.
        const size_t begin = std::min(source_.unitOf(term.start_pos.offset + term.original_tag.length), text_.size());
        const size_t end = std::min(source_.unitOf(term.end_pos.offset), text_.size());
        std::u16string name;
        bool inTag = false, space = false;
        for (size_t i = begin; i < end; ++i) {
            const char16_t c = text_[i];
            // A ">" outside a tag is ordinary text and becomes part of the name.
            if (c == u'<' || (inTag && c == u'>')) {
                inTag = c == u'<';
                continue;
            }
            if (inTag)
                continue;
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
                // A space is only remembered here and written before the next character, so
                // leading and trailing ones vanish. From " a <b> b</b> " the name comes out as "a
                // b".
                space = !name.empty();
                continue;
            }
            if (space)
                name += u' ';
            space = false;
            name += c;
        }
        if (name.empty())
            return;
        // The comparison is exact, case included. Only the first occurrence is stored, so each
        // later repeat is reported at its own start tag.
        if (std::find(names_.begin(), names_.end(), name) != names_.end())
            out_.add(OwnMessage::DuplicateTerm, term.start_pos.offset, term.original_tag.length, name);
        else
            names_.push_back(std::move(name));
    }

private:
    const Html5Source &source_;
    std::u16string_view text_;
    Html5Messages &out_;
    std::vector<std::u16string> names_;
};

bool isPlaceholder(const GumboNode *node, const Html5Source &source)
{
    return isHtml(node, GUMBO_TAG_BR) && source.placeholderAt(node->v.element.start_pos.offset);
}

/// A "div" of a "dl": one group, nothing else.
bool checkGroup(const GumboNode *div, const Html5Source &source, Terms &terms, Html5Messages &out)
{
    // A fresh reader for each "div", since a group may not continue from one "div" into the next.
    GroupReader group(out, u"div");
    const GumboVector &children = div->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA) {
            group.text(child);
            continue;
        }
        if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE)
            continue;
        // Must come before the tests below, which would report the placeholder's "br" as a child
        // that is not allowed.
        if (isPlaceholder(child, source))
            return false;
        const GumboElement &element = child->v.element;
        // Elements the parser added have no tag in the source to point at; "script" and "template"
        // may stand anywhere in a group without changing its state.
        if (element.original_tag.length == 0 || isHtml(child, GUMBO_TAG_SCRIPT) || isHtml(child, GUMBO_TAG_TEMPLATE))
            continue;
        const bool term = isHtml(child, GUMBO_TAG_DT);
        // item is reached only for a "dt" or "dd", and its refusal of a second group is reported
        // like any foreign child. A refused "dt" is not added to the terms.
        if ((!term && !isHtml(child, GUMBO_TAG_DD)) || !group.item(child, term, true))
            notAllowed(child, u"div", out);
        else if (term)
            terms.add(element);
    }
    const GumboElement &element = div->v.element;
    // Rejected children do not count as content: a "div" holding just a "p" is reported for the
    // "p" and again as an empty group.
    if (group.empty() && element.original_tag.length > 0) {
        size_t span = 0;
        const size_t at = endTagOffset(element, span);
        out.add(OwnMessage::ListEmptyGroup, at, span);
        return true;
    }
    group.end(element);
    return true;
}

} // namespace

bool checkDefinitionList(const GumboNode *dl, const Html5Source &source, std::u16string_view text, Html5Messages &out)
{
    Terms terms(source, text, out);
    // The first "dt", "dd" or "div" fixes the form for the rest of the list; children of the other
    // kind are reported and otherwise ignored.
    enum class Form { Open, Bare, Wrapped };
    Form form = Form::Open;
    GroupReader groups(out, u"dl");
    const GumboVector &children = dl->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA) {
            groups.text(child);
            continue;
        }
        if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE)
            continue;
        if (isPlaceholder(child, source))
            return false;
        if (child->v.element.original_tag.length == 0)
            continue;
        const bool term = isHtml(child, GUMBO_TAG_DT);
        if (term || isHtml(child, GUMBO_TAG_DD)) {
            if (form == Form::Wrapped) {
                notAllowed(child, u"dl", out);
                continue;
            }
            form = Form::Bare;
            // The result can be dropped: with oneGroup false, item accepts every "dt" and "dd",
            // and a "dt" after a "dd" simply starts the next group.
            groups.item(child, term, false);
            if (term)
                terms.add(child->v.element);
        } else if (isHtml(child, GUMBO_TAG_DIV)) {
            // The rejected "div" is not looked into, so its terms take no part in the search for
            // duplicates.
            if (form == Form::Bare) {
                notAllowed(child, u"dl", out);
                continue;
            }
            form = Form::Wrapped;
            if (!checkGroup(child, source, terms, out))
                return false;
        }
    }
    groups.end(dl->v.element);
    return true;
}

} // namespace qx::engine
