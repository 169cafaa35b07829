#include "engine/check/rules/elementneeds.h"
#include "engine/check/html/gumbotree.h"

#include "engine/check/textmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx::engine {

namespace {

bool isHtml(const GumboNode *node, GumboTag tag)
{
    return node && isElementNode(node) &&
        node->v.element.tag == tag && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

/// A child that is content of its parent: an element, or text that is not all white space (comments are not).
bool isContent(const GumboNode &child)
{
    if (isElementNode(&child))
        return true;
    return isNonSpaceText(child);
}

size_t offsetOf(const GumboNode &node)
{
    return isElementNode(&node) ? node.v.element.start_pos.offset : node.v.text.start_pos.offset;
}

/// Text below node that is not all ASCII white space.
bool holdsText(const GumboNode &node)
{
    const GumboVector &children = node.v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (isNonSpaceText(*child) || (child->type == GUMBO_NODE_ELEMENT && holdsText(*child)))
            return true;
    }
    return false;
}

class Needs {
public:
    Needs(const GumboNode &node, Html5Messages &out)
        : node_(node)
        , e_(node.v.element)
        , out_(out)
    {
    }

    void run()
    {
        switch (e_.tag) {
        case GUMBO_TAG_BASE:
            if (!has("href") && !has("target"))
                oneOf(u"\u201Chref\u201D or \u201Ctarget\u201D");
            return;
        case GUMBO_TAG_LINK:
            link();
            return;
        case GUMBO_TAG_META:
            meta();
            return;
        case GUMBO_TAG_AREA:
            if (has("href") && !has("alt"))
                missing(u"alt");
            return;
        case GUMBO_TAG_IMG:
            if (has("srcset") && !has("src"))
                missing(u"src");
            return;
        case GUMBO_TAG_TITLE:
            if (!holdsText(node_))
                out_.add(OwnMessage::TitleEmpty, tagAt(), tagSpan());
            return;
        case GUMBO_TAG_OPTION:
            option();
            return;
        case GUMBO_TAG_RUBY:
            ruby();
            return;
        case GUMBO_TAG_DETAILS:
            details();
            return;
        case GUMBO_TAG_HGROUP:
            hgroup();
            return;
        case GUMBO_TAG_FIGURE:
            figure();
            return;
        case GUMBO_TAG_IFRAME:
            iframe();
            return;
        default:
            return;
        }
    }

private:
    bool has(const char *attribute) const { return gumbo_get_attribute(&e_.attributes, attribute) != nullptr; }
    size_t tagAt() const { return e_.start_pos.offset; }
    size_t tagSpan() const { return e_.original_tag.length; }
    std::u16string name() const { return utf8ToUtf16(gumbo_normalized_tagname(e_.tag)); }

    void missing(std::u16string_view attribute)
    {
        out_.add(OwnMessage::MissingRequiredAttribute, tagAt(), tagSpan(), name(), std::u16string(attribute));
    }

    void oneOf(std::u16string_view list)
    {
        out_.add(OwnMessage::OneOfAttributesRequired, tagAt(), tagSpan(), name(), std::u16string(list));
    }

    // A link names its relation by "rel", or stands for a property of an item
    // (itemprop) or of RDFa (property); an RDFa property may name its target by "resource".
    void link()
    {
        const bool property = has("property");
        if (!has("rel") && !has("itemprop") && !property)
            missing(u"rel");
        if (!has("href") && !has("imagesrcset") && !(property && has("resource")))
            missing(u"href");
    }

    void meta()
    {
        const bool names = has("name") || has("http-equiv") || has("itemprop") || has("property");
        if (names && !has("content")) {
            missing(u"content");
            return;
        }
        // In the body, a meta without itemprop or property has a message of its own.
        if (!names && !has("charset") && isHtml(node_.parent, GUMBO_TAG_HEAD))
            oneOf(u"\u201Cname\u201D, \u201Chttp-equiv\u201D, \u201Citemprop\u201D, \u201Cproperty\u201D or "
                  u"\u201Ccharset\u201D");
    }

    /// An option of a select (a datalist's may be empty) names its choice by its text or its label.
    void option()
    {
        const GumboNode *parent = node_.parent;
        const bool inSelect = isHtml(parent, GUMBO_TAG_SELECT) ||
            (isHtml(parent, GUMBO_TAG_OPTGROUP) && isHtml(parent->parent, GUMBO_TAG_SELECT));
        if (inSelect && !has("label") && !holdsText(node_))
            out_.add(OwnMessage::OptionEmpty, tagAt(), tagSpan());
    }

    /// Base text and its annotations in turn: the text annotated comes first, so none may follow the last "rt".
    void ruby()
    {
        const GumboVector &children = e_.children;
        const GumboNode *annotation = nullptr, *baseAfter = nullptr;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(children.data[i]);
            if (isAnnotation(child)) {
                annotation = child;
                baseAfter = nullptr;
            } else if (!baseAfter && !isHtml(child, GUMBO_TAG_RP) && isContent(*child)) {
                baseAfter = child;
            }
        }
        if (!annotation) {
            out_.add(OwnMessage::RubyWithoutAnnotation, tagAt(), tagSpan());
            return;
        }
        if (baseAfter)
            out_.add(OwnMessage::RubyTextAfterAnnotation, offsetOf(*baseAfter), spanOf(*baseAfter));
        rubyParentheses(baseAfter);
    }

    static bool isAnnotation(const GumboNode *node)
    {
        return isHtml(node, GUMBO_TAG_RT) || isHtml(node, GUMBO_TAG_RTC);
    }

    /// An "rp" opens a pair around annotations: each "rt" after it is
    /// followed by an "rp" again, and the last "rp" closes the pair. What is
    /// missing is said once, where it was wanted, unless that is the text
    /// after the last annotation, whose own message says it (told).
    void rubyParentheses(const GumboNode *told)
    {
        enum class Expect { Anything, Annotation, Parenthesis };
        Expect expect = Expect::Anything;
        bool said = false;
        const auto missing = [&](std::u16string_view child, const GumboNode *where) {
            if (!said && (!where || where != told)) {
                size_t span = 0;
                const size_t at = where ? offsetOf(*where) : endTagOffset(e_, span);
                missingChild(child, at, where ? spanOf(*where) : span);
            }
            said = true;
        };
        const auto next = [&](Expect state) {
            said = said && state == expect;
            expect = state;
        };
        const GumboVector &children = e_.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(children.data[i]);
            if (!isContent(*child))
                continue;
            const bool rp = isHtml(child, GUMBO_TAG_RP), rt = isAnnotation(child);
            if (expect == Expect::Annotation && !rt) {
                missing(u"rt", child);
                if (rp)
                    next(Expect::Anything); // it ends the pair that lacks its annotation
            } else if (expect == Expect::Parenthesis && !rp) {
                missing(u"rp", child);
            } else if (rp) {
                next(expect == Expect::Anything ? Expect::Annotation : Expect::Anything);
            } else if (rt && expect == Expect::Annotation) {
                next(Expect::Parenthesis);
            }
        }
        if (expect == Expect::Annotation)
            missing(u"rt", nullptr);
        else if (expect == Expect::Parenthesis)
            missing(u"rp", nullptr);
    }

    /// A details shows its summary while closed: the summary comes first, and once.
    void details()
    {
        const GumboVector &children = e_.children;
        bool first = true;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(children.data[i]);
            if (!isContent(*child))
                continue;
            const bool summary = isHtml(child, GUMBO_TAG_SUMMARY);
            if (first && !summary)
                missingChild(u"summary", offsetOf(*child), spanOf(*child));
            else if (!first && summary && child->v.element.original_tag.length > 0)
                out_.add(OwnMessage::ElementNotAllowedAsChild, offsetOf(*child), spanOf(*child), u"summary",
                    u"details");
            first = false;
        }
        if (!first)
            return;
        size_t span = 0;
        const size_t end = endTagOffset(e_, span);
        missingChild(u"summary", end, span);
    }

    /// One heading, with paragraphs before and after it: a second heading is no longer the group's.
    void hgroup()
    {
        bool heading = false;
        const GumboVector &children = e_.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(children.data[i]);
            if (!isElementNode(child) || child->v.element.tag_namespace != GUMBO_NAMESPACE_HTML ||
                !isHeadingTag(child->v.element.tag))
                continue;
            if (heading && child->v.element.original_tag.length > 0)
                out_.add(OwnMessage::ElementNotAllowedAsChild, offsetOf(*child), spanOf(*child),
                    utf8ToUtf16(gumbo_normalized_tagname(child->v.element.tag)), u"hgroup");
            heading = true;
        }
        if (heading)
            return;
        size_t span = 0;
        const size_t end = endTagOffset(e_, span);
        missingChild(u"h1\u201D\u2013\u201Ch6", end, span);
    }

    void missingChild(std::u16string_view child, size_t at, size_t span)
    {
        out_.add(OwnMessage::MissingRequiredChild, at, span, name(), std::u16string(child));
    }

    /// One caption at most, as the figure's first or last content.
    void figure()
    {
        const GumboVector &children = e_.children;
        std::vector<const GumboNode *> content;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(children.data[i]);
            if (isContent(*child))
                content.push_back(child);
        }
        bool captioned = false;
        for (size_t i = 0; i < content.size(); ++i) {
            const GumboNode &child = *content[i];
            if (!isHtml(&child, GUMBO_TAG_FIGCAPTION) || child.v.element.original_tag.length == 0)
                continue;
            if (captioned)
                out_.add(OwnMessage::FigureSecondCaption, offsetOf(child), spanOf(child));
            else if (i != 0 && i + 1 != content.size())
                out_.add(OwnMessage::FigureCaptionInside, offsetOf(child), spanOf(child));
            captioned = true;
        }
    }

    /// An iframe shows the document it frames, never what it holds.
    void iframe()
    {
        const GumboVector &children = e_.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(children.data[i]);
            if (isContent(*child)) {
                out_.add(OwnMessage::IframeNotEmpty, offsetOf(*child), spanOf(*child));
                return;
            }
        }
    }

    /// The start tag of an element, a text's first line.
    static size_t spanOf(const GumboNode &node)
    {
        if (isElementNode(&node))
            return node.v.element.original_tag.length;
        const GumboStringPiece &text = node.v.text.original_text;
        const void *lineEnd = std::memchr(text.data, '\n', text.length);
        return lineEnd ? static_cast<size_t>(static_cast<const char *>(lineEnd) - text.data) : text.length;
    }

    const GumboNode &node_;
    const GumboElement &e_;
    Html5Messages &out_;
};

/// Whether img is the figure's only content besides a figcaption, and that caption holds content. Every
/// element is flow content, so an img wrapped in another element is not the only content.
bool captionedAround(const GumboNode &figure, const GumboNode &img)
{
    bool captioned = false;
    const GumboVector &children = figure.v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (isHtml(child, GUMBO_TAG_FIGCAPTION)) {
            const GumboVector &caption = child->v.element.children;
            captioned = captioned || std::any_of(caption.data, caption.data + caption.length,
                [](void *c) { return isContent(*static_cast<const GumboNode *>(c)); });
        } else if (child != &img && isContent(*child)) {
            return false;
        }
    }
    return captioned;
}

} // namespace

bool imageMayLackAlt(const GumboNode &img)
{
    const GumboAttribute *title = gumbo_get_attribute(&img.v.element.attributes, "title");
    if (title && *title->value)
        return true;
    for (const GumboNode *up = img.parent; up && isElementNode(up); up = up->parent)
        if (isHtml(up, GUMBO_TAG_FIGURE))
            return captionedAround(*up, img);
    return false;
}

void checkElementNeeds(const GumboNode &node, Html5Messages &out)
{
    if (node.v.element.tag_namespace == GUMBO_NAMESPACE_HTML)
        Needs(node, out).run();
}

} // namespace qx::engine
