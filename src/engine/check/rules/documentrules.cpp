#include "engine/check/rules/documentrules.h"

#include "engine/check/html/gumbotree.h"
#include "engine/check/rules/ariarules.h"
#include "engine/check/rules/definitionlists.h"
#include "engine/check/rules/tablemodel.h"

#include "engine/check/textmap.h"
#include "support/asciitext.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qx::engine {

namespace {

using qx::support::ascii::lowerAscii;

// The type names a browser runs as a classic script: written out, they say nothing.
constexpr std::string_view kScriptTypes[] = {"application/ecmascript", "application/javascript",
    "application/x-ecmascript", "application/x-javascript", "text/ecmascript", "text/javascript",
    "text/javascript1.0", "text/javascript1.1", "text/javascript1.2", "text/javascript1.3", "text/javascript1.4",
    "text/javascript1.5", "text/jscript", "text/livescript", "text/x-ecmascript", "text/x-javascript"};

template <size_t N> bool among(const std::string_view (&list)[N], std::string_view value)
{
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isHtml(const GumboNode *node, GumboTag tag)
{
    return isElementNode(node) && node->v.element.tag == tag && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = lowerAscii(c);
    return out;
}

// What the standard's ARIA rules bar from a label that labels a control.
constexpr const char *kBarredOnLabels[] = {"role", "aria-label", "aria-labelledby"};

/// The first element in tree order whose id is id, or null.
const GumboNode *firstWithId(const GumboNode *root, std::string_view id)
{
    const GumboNode *found = nullptr;
    forEachElement(root, [&](const GumboNode *node, unsigned) {
        const GumboAttribute *own = gumbo_get_attribute(&node->v.element.attributes, "id");
        if (!found && own && own->value == id)
            found = node;
        return !found; // once found, no subtree needs a look
    });
    return found;
}

/// A form control a label can label (a hidden input is none).
bool isLabelable(const GumboElement &element)
{
    switch (element.tag) {
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_METER:
    case GUMBO_TAG_OUTPUT:
    case GUMBO_TAG_PROGRESS:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
        return true;
    case GUMBO_TAG_INPUT: {
        const GumboAttribute *type = gumbo_get_attribute(&element.attributes, "type");
        return !type || lowered(type->value) != "hidden";
    }
    default:
        return false;
    }
}

class RulesWalk {
public:
    RulesWalk(const Html5Source &source, std::u16string_view text, Html5Messages &out)
        : source_(source)
        , text_(text)
        , out_(out)
        , aria_(out)
    {
    }

    /// False when a placeholder stood where its run counts.
    bool run(const GumboNode *document, CheckBudget *budget);

private:
    struct Frame {
        const GumboNode *node;
        unsigned next = 0;
        bool scope = false;       ///< a sectioning element: headings below belong to it
        bool headingSeen = false; ///< a heading belongs to this scope
    };

    bool enter(const GumboNode *node);
    void leave();
    void heading(const GumboNode *node);
    struct SectionedOne {
        const GumboNode *heading;
        const GumboNode *section; ///< the outermost sectioning element around it
    };
    void headingOne(const GumboNode *node);
    void sectionedOne(const SectionedOne &one);
    bool hasText(const GumboNode *node) const;
    bool runHasText(size_t offset) const;
    void checkTypes(const GumboNode *node);
    void checkLanguage(const GumboNode *html);
    /// Notes the labels that carry a role or a name, and the controls inside them.
    void noteLabelling(const GumboNode *node);
    /// A label of a control gives it its name: the label takes no role and no name of its own.
    void checkLabelsOfControls();
    /// A comment XML could not hold.
    void comment(const GumboText &comment);
    void finish();

    const Html5Source &source_;
    std::u16string_view text_;
    Html5Messages &out_;
    AriaRules aria_;
    std::vector<Frame> stack_;
    std::vector<AriaElement> open_; ///< per element frame
    size_t firstHeading_ = SIZE_MAX;
    size_t firstHeadingSpan_ = 0;
    bool firstLevelSeen_ = false;
    bool topLevelOne_ = false;                ///< an h1 stands outside every sectioning element
    std::vector<SectionedOne> sectionedOnes_; ///< h1 elements in one sectioning element
    struct Label {
        const GumboNode *node;
        bool holdsControl = false;
    };
    std::vector<Label> labels_;       ///< those carrying an attribute a label of a control may not
    std::vector<size_t> openLabels_;  ///< indexes in labels_
    const GumboNode *document_ = nullptr;
};

bool RulesWalk::runHasText(size_t offset) const
{
    const size_t begin = std::min(source_.unitOf(offset), text_.size());
    const size_t end = std::min(source_.unitOf(offset + Html5Source::kPlaceholder.size()), text_.size());
    bool inTag = false;
    for (size_t i = begin; i < end; ++i) {
        const char16_t c = text_[i];
        if (c == u'<')
            inTag = true;
        else if (c == u'>')
            inTag = false;
        else if (!inTag && !isSpace(c))
            return true;
    }
    return false;
}

/// Text below node, an image's text alternative, or a run that holds text.
bool RulesWalk::hasText(const GumboNode *node) const
{
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA)
            return true;
        if (!isElementNode(child))
            continue;
        if (isHtml(child, GUMBO_TAG_BR) && source_.placeholderAt(child->v.element.start_pos.offset)) {
            if (runHasText(child->v.element.start_pos.offset))
                return true;
            continue;
        }
        if (isHtml(child, GUMBO_TAG_IMG)) {
            const GumboAttribute *alt = gumbo_get_attribute(&child->v.element.attributes, "alt");
            if (alt && *alt->value)
                return true;
            continue;
        }
        if (hasText(child))
            return true;
    }
    return false;
}

void RulesWalk::heading(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    for (size_t i = stack_.size(); i-- > 0;) {
        if (stack_[i].scope) {
            stack_[i].headingSeen = true;
            break;
        }
    }
    if (element.tag == GUMBO_TAG_H1)
        headingOne(node);
    if (element.tag == GUMBO_TAG_HGROUP)
        return;
    if (firstHeading_ == SIZE_MAX) {
        firstHeading_ = element.start_pos.offset;
        firstHeadingSpan_ = element.original_tag.length;
    }
    firstLevelSeen_ = firstLevelSeen_ || element.tag == GUMBO_TAG_H1;
    if (!hasText(node))
        out_.add(OwnMessage::EmptyHeading, element.start_pos.offset, element.original_tag.length);
}

// Many tools take every h1 for a heading of the whole page. One in a section
// is read so when the page has an h1 of its own outside any section, or when
// the section stands in another one.
void RulesWalk::headingOne(const GumboNode *node)
{
    const GumboNode *section = nullptr;
    size_t depth = 0;
    for (const Frame &frame : stack_) {
        if (frame.scope) {
            section = section ? section : frame.node;
            ++depth;
        }
    }
    if (!section) {
        topLevelOne_ = true;
        return;
    }
    const SectionedOne one{node, section};
    if (depth > 1)
        sectionedOne(one);
    else
        sectionedOnes_.push_back(one);
}

void RulesWalk::sectionedOne(const SectionedOne &one)
{
    const GumboElement &element = one.heading->v.element;
    out_.add(OwnMessage::HeadingOneNotTopLevel, element.start_pos.offset, element.original_tag.length,
        utf8ToUtf16(gumbo_normalized_tagname(one.section->v.element.tag)));
}

void RulesWalk::noteLabelling(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    if (isLabelable(element))
        for (const size_t label : openLabels_)
            labels_[label].holdsControl = true;
    // Only a label with a role or a name of its own can be at fault: the
    // others are not kept, and the page's ids are looked at for those alone.
    if (element.tag == GUMBO_TAG_LABEL &&
        std::any_of(std::begin(kBarredOnLabels), std::end(kBarredOnLabels),
            [&](const char *attribute) { return gumbo_get_attribute(&element.attributes, attribute); })) {
        openLabels_.push_back(labels_.size());
        labels_.push_back({node});
    }
}

void RulesWalk::checkLabelsOfControls()
{
    for (const Label &label : labels_) {
        const GumboElement &element = label.node->v.element;
        bool labels = label.holdsControl;
        if (const GumboAttribute *named = gumbo_get_attribute(&element.attributes, "for"); named && !labels)
            if (const GumboNode *target = firstWithId(document_, named->value))
                labels = isLabelable(target->v.element);
        if (!labels)
            continue;
        for (const char *attribute : kBarredOnLabels)
            if (gumbo_get_attribute(&element.attributes, attribute))
                out_.add(OwnMessage::AriaOnLabelOfControl, element.start_pos.offset, element.original_tag.length,
                    utf8ToUtf16(attribute));
    }
}

void RulesWalk::checkTypes(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    if (element.tag == GUMBO_TAG_STYLE)
        if (const GumboAttribute *scoped = gumbo_get_attribute(&element.attributes, "scoped"))
            out_.add(OwnMessage::StyleScoped, scoped->name_start.offset,
                scoped->name_end.offset - scoped->name_start.offset);
    const GumboAttribute *type = gumbo_get_attribute(&element.attributes, "type");
    if (!type)
        return;
    const std::string value = lowered(type->value);
    if (element.tag == GUMBO_TAG_SCRIPT && among(kScriptTypes, value))
        out_.add(OwnMessage::ScriptTypeNotNeeded, element.start_pos.offset, element.original_tag.length);
    else if (element.tag == GUMBO_TAG_STYLE && value == "text/css")
        out_.add(OwnMessage::StyleTypeNotNeeded, element.start_pos.offset, element.original_tag.length);
}

void RulesWalk::checkLanguage(const GumboNode *html)
{
    const GumboElement &element = html->v.element;
    if (gumbo_get_attribute(&element.attributes, "lang"))
        return;
    // An html start tag left out: the message stands at the first tag written.
    const GumboNode *at = html;
    for (unsigned i = 0; at->v.element.original_tag.length == 0 && i < element.children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(element.children.data[i]);
        if (isElementNode(child) && child->v.element.original_tag.length > 0)
            at = child;
    }
    if (at->v.element.original_tag.length > 0)
        out_.add(OwnMessage::HtmlWithoutLang, at->v.element.start_pos.offset, at->v.element.original_tag.length);
}

bool RulesWalk::enter(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    const bool html = element.tag_namespace == GUMBO_NAMESPACE_HTML && element.tag != GUMBO_TAG_UNKNOWN;
    const std::string_view name = html ? gumbo_normalized_tagname(element.tag) : std::string_view();
    open_.push_back(AriaRules::describe(node, name, open_));
    Frame frame{node};
    frame.scope = html && (element.tag == GUMBO_TAG_SECTION || element.tag == GUMBO_TAG_ARTICLE ||
                              element.tag == GUMBO_TAG_ASIDE || element.tag == GUMBO_TAG_NAV);
    if (html && element.original_tag.length > 0) {
        aria_.check(open_);
        noteLabelling(node);
        if (isHeadingTag(element.tag) || element.tag == GUMBO_TAG_HGROUP)
            heading(node);
        else if (element.tag == GUMBO_TAG_SCRIPT || element.tag == GUMBO_TAG_STYLE)
            checkTypes(node);
        else if (element.tag == GUMBO_TAG_DL && !checkDefinitionList(node, source_, text_, out_))
            return false;
        else if (element.tag == GUMBO_TAG_TABLE)
            checkTableModel(*node, out_);
    }
    if (html && element.tag == GUMBO_TAG_HTML && stack_.size() == 1)
        checkLanguage(node);
    stack_.push_back(frame);
    return true;
}

void RulesWalk::leave()
{
    const Frame frame = stack_.back();
    stack_.pop_back();
    if (frame.node->type == GUMBO_NODE_DOCUMENT)
        return;
    open_.pop_back();
    if (!openLabels_.empty() && labels_[openLabels_.back()].node == frame.node)
        openLabels_.pop_back();
    const GumboElement &element = frame.node->v.element;
    if (frame.scope && !frame.headingSeen && element.original_tag.length > 0 &&
        (element.tag == GUMBO_TAG_SECTION || element.tag == GUMBO_TAG_ARTICLE) &&
        !gumbo_get_attribute(&element.attributes, "aria-label"))
        out_.add(OwnMessage::SectionWithoutHeading, element.start_pos.offset, element.original_tag.length,
            utf8ToUtf16(gumbo_normalized_tagname(element.tag)));
}

void RulesWalk::comment(const GumboText &comment)
{
    const std::string_view data = comment.text ? comment.text : "";
    if (data.find("--") != std::string_view::npos || data.ends_with('-'))
        out_.add(OwnMessage::CommentNotXml, comment.start_pos.offset, comment.original_text.length);
}

void RulesWalk::finish()
{
    checkLabelsOfControls();
    if (topLevelOne_)
        for (const SectionedOne &one : sectionedOnes_)
            sectionedOne(one);
    if (firstHeading_ != SIZE_MAX && !firstLevelSeen_)
        out_.add(OwnMessage::NoFirstLevelHeading, firstHeading_, firstHeadingSpan_);
}

bool RulesWalk::run(const GumboNode *document, CheckBudget *budget)
{
    document_ = document;
    stack_.push_back({document});
    bool spent = false;
    const bool walked = walkChildren(
        stack_,
        [&](const GumboNode *child) {
            if (child->type == GUMBO_NODE_COMMENT) {
                comment(child->v.text);
                return true;
            }
            // Template contents and foreign content are no part of what these rules speak of.
            if (child->type != GUMBO_NODE_ELEMENT || child->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
                return true;
            spent = budgetSpent(budget, CheckBudget::kTagUnits);
            return !spent && enter(child);
        },
        [&] { leave(); });
    if (spent)
        return true;
    if (!walked)
        return false;
    finish();
    return true;
}

} // namespace

bool checkDocumentRules(const GumboNode *document, const Html5Source &source, std::u16string_view text,
    Html5Messages &out, CheckBudget *budget)
{
    return !document || RulesWalk(source, text, out).run(document, budget);
}

} // namespace qx::engine
