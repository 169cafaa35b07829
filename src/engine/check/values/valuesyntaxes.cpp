/*
 * Checks the values of an element's attributes that have a syntax of their own, and the attributes
 * that only make sense beside another one, and adds a message to an Html5Messages for each problem
 * it finds. A ValueChecks is built around one element node; its run() first goes over the
 * attributes that may stand on any element, then chooses further checks by the parser's tag. The
 * functions that answer with a string give the reason a value is wrong, empty when it is right,
 * and bad() and verdict() turn only the non-empty ones into messages. The checks of picture and
 * source also read the parent, the siblings and the children, so the tree around the node must be
 * complete by then.
 */
#include "engine/check/values/valuesyntaxes.h"

#include "engine/check/values/attributesyntax.h"
#include "engine/check/values/datetimes.h"
#include "engine/check/values/mediaqueries.h"
#include "engine/check/values/mimetypes.h"
#include "engine/check/values/responsiveimages.h"
#include "engine/check/textmap.h"
#include "engine/check/values/tokenvalues.h"
#include "engine/check/values/urlcheck.h"
#include "engine/check/values/valuetext.h"
#include "support/asciitext.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace qx::engine {

namespace {

using support::ascii::equalsNoCase;
using support::ascii::lowerAscii;
using support::ascii::startsWithNoCase;

// The order is shared with kKinds in inputValue(), which turns a type's position here into a
// DateTimeKind: "week" stands at 2 and so gives DateTimeKind::Week. An entry added or moved here
// needs the same change there.
constexpr std::string_view kDateInputs[] = {"date", "month", "week", "time", "datetime-local"};

// Null gives false, so a parent can be passed without a test. The namespace counts because the
// parser gives an "a" or "script" inside SVG the same tag value as the HTML one.
bool isHtml(const GumboNode *node, GumboTag tag)
{
    // The node type is tested before v.element is read, as v is a union and a text node holds
    // other data there. A template has a node type of its own but is an element all the same.
    return node && (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) &&
        node->v.element.tag == tag && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return lowerAscii(c); });
    return out;
}

/// The element's name, lower-cased; of an element the parser has no tag for, as written.
std::string nameOf(const GumboElement &element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    // original_tag covers the whole tag with its attributes; the call narrows the piece to the
    // name alone. The piece points into the parsed text, and lowered() makes the copy that is
    // returned.
    GumboStringPiece name = element.original_tag;
    gumbo_tag_from_original_text(&name);
    return lowered(std::string_view(name.data, name.length));
}

/// The parser has no tag of its own for picture.
bool isPicture(const GumboNode *node)
{
    // Every element unknown to the parser shares this one tag value, so the name has to settle it.
    // An element without original text has no name to read and is no picture.
    return isHtml(node, GUMBO_TAG_UNKNOWN) && node->v.element.original_tag.length > 0 &&
        nameOf(node->v.element) == "picture";
}

// A missing attribute and an empty one look the same here; callers that must tell them apart test
// get() first. The view points into the parse tree.
std::string_view valueOf(const GumboAttribute *attribute)
{
    return attribute && attribute->value ? std::string_view(attribute->value) : std::string_view();
}

/// Why a refresh's content is not the seconds to wait, alone or followed by
/// "; URL=" and the address to go to; empty when it is.
std::u16string refreshFault(std::string_view content)
{
    constexpr std::string_view kSpaces = " \t\n\f\r";
    // find_first_not_of gives npos when there are digits only, and min() turns that into the size.
    // For "5; URL=/next" digits is 1, the "U" is found at 3, and the address "/next" starts at 7.
    const size_t digits = std::min(content.find_first_not_of("0123456789"), content.size());
    if (digits == 0)
        return u"A refresh starts with the seconds to wait, in digits.";
    if (digits == content.size())
        return {};
    if (content[digits] != ';')
        return u"After the seconds comes \u201C;\u201D, then a space and \u201CURL=\u201D with the address.";
    // The search starts behind the semicolon. When it stops right there, no space was written:
    // "5;URL=/next" gives 2, which is digits + 1, and so does "5;" with nothing after it.
    const size_t url = std::min(content.find_first_not_of(kSpaces, digits + 1), content.size());
    if (url == digits + 1)
        return u"The \u201C;\u201D after the seconds needs a space after it, then \u201CURL=\u201D.";
    if (!startsWithNoCase(content.substr(url), "url="))
        return u"The address is named by \u201CURL=\u201D after the \u201C;\u201D and the space.";
    const std::string_view address = content.substr(url + 4);
    if (!address.empty() && (address.front() == '\'' || address.front() == '"'))
        return u"The address after \u201CURL=\u201D is written without quotation marks.";
    // urlFault() trims the spaces around a URL and would let these pass, so they are refused
    // before it is asked.
    if (!address.empty() && (kSpaces.find(address.front()) != std::string_view::npos ||
                                kSpaces.find(address.back()) != std::string_view::npos))
        return u"The address after \u201CURL=\u201D has no spaces around it.";
    // urlFault() takes the empty URL as valid, so "0; URL=" with nothing after it has no fault.
    if (std::u16string why = urlFault(address); !why.empty())
        return u"The address " + quotedText(address) + u" is not a valid URL: " + why + u".";
    return {};
}

/// Why a pragma's name is none the standard defines; empty when it is one.
std::u16string pragmaNameFault(std::string_view name)
{
    constexpr std::string_view kPragmas[] = {
        "content-type", "default-style", "refresh", "x-ua-compatible", "content-security-policy"};
    const auto named = [&](std::string_view pragma) { return equalsNoCase(name, pragma); };
    if (std::any_of(std::begin(kPragmas), std::end(kPragmas), named))
        return {};
    // This name and "set-cookie" below are refused like an unknown one, but with a reason that
    // says where the setting belongs. They must be tested before the general answer at the end.
    if (equalsNoCase(name, "content-language"))
        return u"Give the document\u2019s language by the \u201Clang\u201D attribute of \u201Chtml\u201D instead.";
    if (equalsNoCase(name, "set-cookie"))
        return u"Cookies are set by the server\u2019s HTTP headers, not by the page.";
    return u"A pragma is one of \u201Ccontent-type\u201D, \u201Cdefault-style\u201D, \u201Crefresh\u201D, "
           u"\u201Cx-ua-compatible\u201D and \u201Ccontent-security-policy\u201D.";
}

/// The element's checks, with the messages they give.
class ValueChecks {
public:
    // Only references to the node and the messages are kept, so both must outlive the object. The
    // name is worked out once here because nearly every message shows it.
    ValueChecks(const GumboNode &node, Html5Messages &out)
        : node_(node)
        , e_(node.v.element)
        , name_(nameOf(node.v.element))
        , out_(out)
    {
    }

    void run()
    {
        for (unsigned i = 0; i < e_.attributes.length; ++i) {
            const auto &a = *static_cast<const GumboAttribute *>(e_.attributes.data[i]);
            // The parser stores an attribute such as xlink:href under its bare name with a
            // namespace beside it; without this test it would be taken for the HTML attribute of
            // that name.
            if (a.attr_namespace != GUMBO_ATTR_NAMESPACE_NONE || !a.name)
                continue;
            const std::string_view name = a.name;
            // The bare name "data-" is refused as an attribute, while a longer one only has to be
            // a name XML can hold. Its message is about the name, so the value is not shown.
            if (name == "accesskey")
                bad(a, accesskeyFault(valueOf(&a)));
            else if (name == "data-")
                notHere(a, u"a custom data attribute needs a name after \u201Cdata-\u201D.");
            else if (name.size() > 5 && name.starts_with("data-"))
                if (std::u16string why = customDataNameFault(name); !why.empty())
                    out_.add(OwnMessage::CustomDataNameNotXml, a.name_start.offset, span(a), u16(name), u16(name_),
                        std::move(why));
        }
        switch (e_.tag) {
        case GUMBO_TAG_IMG:
            img();
            break;
        case GUMBO_TAG_SOURCE:
            source();
            break;
        case GUMBO_TAG_UNKNOWN:
            if (name_ == "picture")
                picture();
            break;
        case GUMBO_TAG_INPUT:
            input();
            break;
        case GUMBO_TAG_LINK:
            media();
            mimeType();
            linkDisabled();
            break;
        case GUMBO_TAG_META:
            media();
            viewport();
            pragma();
            break;
        case GUMBO_TAG_STYLE:
            media();
            styleType();
            break;
        case GUMBO_TAG_SCRIPT:
            scriptType();
            break;
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_OBJECT:
            mimeType();
            break;
        case GUMBO_TAG_A:
            mimeType();
            linkAttributes();
            break;
        case GUMBO_TAG_AREA:
            mimeType();
            linkAttributes();
            areaCoordinates();
            if (const GumboAttribute *alt = get("alt"); alt && !get("href"))
                needs(*alt, "href", u"without it the area is no link but a dead part of the image, and its text "
                                    u"stands in for the link.");
            break;
        case GUMBO_TAG_SELECT:
        case GUMBO_TAG_TEXTAREA:
            if (const GumboAttribute *a = get("autocomplete"))
                bad(*a, autocompleteFault(valueOf(a), name_));
            break;
        case GUMBO_TAG_TIME:
            dateTime(DateTimeKind::TimeElement);
            break;
        case GUMBO_TAG_DEL:
        case GUMBO_TAG_INS:
            dateTime(DateTimeKind::DateOptionalTime);
            break;
        case GUMBO_TAG_METER:
            meter();
            break;
        case GUMBO_TAG_PROGRESS:
            progress();
            break;
        case GUMBO_TAG_IFRAME:
            if (const GumboAttribute *a = get("sandbox"))
                verdict(*a, checkSandbox(valueOf(a)));
            if (const GumboAttribute *a = get("allow"))
                bad(*a, allowFault(valueOf(a)));
            break;
        default:
            break;
        }
    }

private:
    static std::u16string u16(std::string_view text) { return utf8ToUtf16(text); }

    const GumboAttribute *get(const char *name) const { return gumbo_get_attribute(&e_.attributes, name); }

    /// Bytes from the attribute's name to its value's end (an attribute without a value has its name only).
    static size_t span(const GumboAttribute &a)
    {
        // For an attribute without a value the parser points original_value at the name itself,
        // which tells it from one written with an empty value. A bare "disabled" whose name runs
        // from byte 10 to 18 gives a span of 8.
        const bool valueless = a.original_value.data == a.original_name.data;
        const size_t end = valueless ? a.name_end.offset : a.value_end.offset;
        // The offsets are unsigned, so an end that is not past the start gives 0 instead of
        // wrapping round to a huge length.
        return end > a.name_start.offset ? end - a.name_start.offset : 0;
    }

    // A missing attribute has no place of its own, so messages about one point at the start tag by
    // this offset and the length below.
    size_t tagAt() const { return e_.start_pos.offset; }
    size_t tagSpan() const { return e_.original_tag.length; }

    void bad(const GumboAttribute &a, std::u16string why)
    {
        if (!why.empty())
            out_.add(OwnMessage::BadAttributeValueWhy, a.name_start.offset, span(a), u16(valueOf(&a)), u16(a.name),
                u16(name_), std::move(why));
    }

    // An error hides the warning, so a value gets one message at most.
    void verdict(const GumboAttribute &a, ValueVerdict verdict)
    {
        if (!verdict.error.empty())
            bad(a, std::move(verdict.error));
        else if (!verdict.warning.empty())
            out_.add(OwnMessage::ValueLikelyMistaken, a.name_start.offset, span(a), u16(valueOf(&a)), u16(a.name),
                u16(name_), std::move(verdict.warning));
    }

    // Unlike bad(), this adds its message in every case, so the caller must have decided already.
    // The reasons given here and to needs() are clauses that carry on a sentence, where those
    // given to bad() are sentences of their own.
    void notHere(const GumboAttribute &a, std::u16string why)
    {
        out_.add(OwnMessage::AttributeNotAllowedHere, a.name_start.offset, span(a), u16(a.name), u16(name_),
            std::move(why));
    }

    // The message goes at a, the attribute the page wrote. The other one is absent, or, for
    // "loading" in autoSizes(), may be there with a value that does not serve.
    void needs(const GumboAttribute &a, std::string_view other, std::u16string why)
    {
        out_.add(OwnMessage::AttributeNeedsAnother, a.name_start.offset, span(a), u16(a.name), u16(name_), u16(other),
            std::move(why));
    }

    void missing(std::string_view attribute)
    {
        out_.add(OwnMessage::MissingRequiredAttribute, tagAt(), tagSpan(), u16(name_), u16(attribute));
    }

    void media()
    {
        if (const GumboAttribute *a = get("media"))
            bad(*a, mediaQueryListFault(valueOf(a)));
    }

    // For the elements whose type is a plain MIME type; style and script have rules of their own
    // in styleType() and scriptType().
    void mimeType()
    {
        if (const GumboAttribute *a = get("type"))
            bad(*a, mimeTypeFault(valueOf(a)));
    }

    /// An "a" or "area" without "href" is a placeholder for a link: what describes the link has no place there.
    void linkAttributes()
    {
        const bool href = get("href") != nullptr;
        for (unsigned i = 0; i < e_.attributes.length; ++i) {
            const auto &a = *static_cast<const GumboAttribute *>(e_.attributes.data[i]);
            if (a.attr_namespace != GUMBO_ATTR_NAMESPACE_NONE || !a.name || !linkAttributeOutOfPlace(a.name, href))
                continue;
            // "media" is out of place with or without "href", so asking for an "href" would not
            // help and it gets a message of its own.
            if (std::string_view(a.name) == "media")
                notHere(a, u"HTML gives links no media condition: \u201Ca\u201D and \u201Carea\u201D have no "
                           u"\u201Cmedia\u201D attribute.");
            else
                needs(a, "href", u"without it the element is only a placeholder for a link, and this attribute "
                                 u"describes the link.");
        }
    }

    /// disabled turns a style sheet off: a boolean attribute, on a link to a style sheet.
    void linkDisabled()
    {
        const GumboAttribute *a = get("disabled");
        if (!a)
            return;
        // A wrong value does not end the check: on a link that is no style sheet, a badly written
        // disabled gets both messages.
        if (!isBooleanValue(a->name, valueOf(a)))
            out_.add(OwnMessage::BadAttributeValue, a->name_start.offset, span(*a), u16(valueOf(a)), u16(a->name),
                u16(name_));
        // rel is a list of words in any order, so "alternate stylesheet" counts as well. Without a
        // rel there is no word to match and the flag stays false.
        bool styleSheet = false;
        forEachToken(valueOf(get("rel")), [&](std::string_view type) {
            styleSheet = styleSheet || equalsNoCase(type, "stylesheet");
        });
        if (!styleSheet)
            notHere(*a, u"only a link to a style sheet (a \u201Crel\u201D with \u201Cstylesheet\u201D) can be "
                        u"disabled.");
    }

    /// An area's shape takes the coordinates that draw it; the default
    /// shape, the whole image, takes none. Without a shape the area is a
    /// rectangle, and needs coordinates only when a shape is named.
    void areaCoordinates()
    {
        const GumboAttribute *shape = get("shape");
        const GumboAttribute *coords = get("coords");
        const AreaShape kind = shape ? areaShapeOf(valueOf(shape)) : AreaShape::Rectangle;
        if (kind == AreaShape::Unknown)
            return; // the shape's value has its own message
        if (kind == AreaShape::Default) {
            if (coords)
                notHere(*coords, u"the default shape is the whole image, which takes no coordinates.");
            return;
        }
        // Coordinates are missing only where a shape was named; an area with neither attribute
        // gets no message here.
        if (!coords) {
            if (shape)
                missing("coords");
            return;
        }
        std::u16string why = coordinatesFault(kind, valueOf(coords));
        // The sentence is put in front only when there is a fault, because bad() reports any text
        // that is not empty. It explains why coordinates are measured against a shape the page
        // never named.
        if (!why.empty() && !shape)
            why = u"Without a \u201Cshape\u201D the area is a rectangle. " + why;
        bad(*coords, std::move(why));
    }

    /// A viewport that forbids zooming: "user-scalable" off, or a "maximum-scale" no larger than the page.
    void viewport()
    {
        const GumboAttribute *content = get("content");
        if (!content || !equalsNoCase(valueOf(get("name")), "viewport"))
            return;
        const std::string_view value = valueOf(content);
        // Each round takes the piece up to the next comma or semicolon. In "width=device-width,
        // user-scalable=no" the first piece ends at 18 and the second starts at 19, with a space
        // that is trimmed below. After the last piece at is one past the size, which ends the
        // loop.
        for (size_t at = 0; at < value.size();) {
            const size_t end = std::min(value.find_first_of(",;", at), value.size());
            std::string_view pair = value.substr(at, end - at);
            pair.remove_prefix(std::min(pair.size(), pair.find_first_not_of(" \t\n\r\f")));
            // The line above empties a piece that is all spaces, since min() cuts npos to its
            // size. Here npos + 1 wraps to 0, so an empty piece loses 0 characters. The trimmed
            // pair is also what the message shows.
            pair.remove_suffix(pair.size() - std::min(pair.size(), pair.find_last_not_of(" \t\n\r\f") + 1));
            at = end + 1;
            const size_t equals = pair.find('=');
            if (equals == std::string_view::npos)
                continue;
            std::string key, setting;
            // Joining the lower-cased tokens drops the spaces around the equals sign, so
            // "User-Scalable = No" is read as "user-scalable" and "no".
            forEachToken(pair.substr(0, equals), [&](std::string_view t) { key += lowered(t); });
            forEachToken(pair.substr(equals + 1), [&](std::string_view t) { setting += lowered(t); });
            double scale = 0;
            // from_chars reads the number at the front and ignores what follows it. When there is
            // none, scale keeps its 0, so number has to be tested with it: otherwise
            // "user-scalable=yes" would count as 0 and be reported.
            const bool number =
                std::from_chars(setting.data(), setting.data() + setting.size(), scale).ec == std::errc();
            // "maximum-scale=1.0" is reported and "maximum-scale=2" is not; "user-scalable=0"
            // means the same as "no".
            if ((key == "user-scalable" && (setting == "no" || (number && scale == 0))) ||
                (key == "maximum-scale" && number && scale <= 1)) {
                out_.add(OwnMessage::ViewportPreventsZoom, content->name_start.offset, span(*content),
                    u16(pair));
                // One message is enough for a viewport, even when both settings forbid zooming.
                return;
            }
        }
    }

    /// The pragma (http-equiv) and the content it takes; the encoding a
    /// "content-type" names is checked with the other declarations.
    void pragma()
    {
        const GumboAttribute *pragma = get("http-equiv");
        if (!pragma)
            return;
        const std::string_view name = valueOf(pragma);
        // A name that is refused here matches none of the comparisons below, so its content gets
        // no second message.
        bad(*pragma, pragmaNameFault(name));
        const GumboAttribute *content = get("content");
        if (!content)
            return;
        // A content-type is compared up to its semicolon only: "text/html" alone fails, since the
        // encoding has to follow. The value for x-ua-compatible is compared whole.
        if (equalsNoCase(name, "refresh"))
            bad(*content, refreshFault(valueOf(content)));
        else if (equalsNoCase(name, "content-type") && !startsWithNoCase(valueOf(content), "text/html;"))
            bad(*content, u"A \u201Ccontent-type\u201D pragma starts with \u201Ctext/html;\u201D, then names the "
                          u"encoding by \u201Ccharset=utf-8\u201D.");
        else if (equalsNoCase(name, "x-ua-compatible") && !equalsNoCase(valueOf(content), "IE=edge"))
            bad(*content, u"The only value of an \u201CX-UA-Compatible\u201D pragma is \u201CIE=edge\u201D.");
    }

    void styleType()
    {
        const GumboAttribute *a = get("type");
        if (!a)
            return;
        // The syntax comes first, so a value that is no MIME type gets the reason for that, and
        // only a well-formed one is compared with "text/css". The comparison takes the whole
        // value, so a parameter after "text/css" is refused too.
        std::u16string why = mimeTypeFault(valueOf(a));
        if (why.empty() && !equalsNoCase(valueOf(a), "text/css"))
            why = u"A style sheet's type can only be \u201Ctext/css\u201D, and the attribute can be left out.";
        bad(*a, std::move(why));
    }

    void scriptType()
    {
        const GumboAttribute *a = get("type");
        // An empty type means a classic script, the same as no type at all.
        if (!a || valueOf(a).empty())
            return;
        // An import map must stand in the page itself, so a src beside it is an error. The return
        // keeps this keyword from being judged as a MIME type.
        if (equalsNoCase(valueOf(a), "importmap")) {
            if (const GumboAttribute *src = get("src"))
                out_.add(OwnMessage::ImportMapWithSrc, src->name_start.offset, span(*src));
            return;
        }
        // These are keywords and not MIME types, so they have to leave before the check below.
        for (const std::string_view kind : {"module", "speculationrules"})
            if (equalsNoCase(valueOf(a), kind))
                return;
        bad(*a, mimeTypeFault(valueOf(a)));
    }

    /// One number of a meter or progress: its value as written, or the default the element gives it.
    struct Bound {
        const char *name;
        const GumboAttribute *attribute; ///< null: left out, or not a number (its syntax check says why)
        // Kept for the messages, so that they show a number as the page spells it. It is a view
        // into the attribute or the fallback, which the callers give as a literal.
        std::string_view written;
        double value;
    };

    Bound bound(const char *name, std::string_view fallback) const
    {
        Bound b{name, get(name), fallback, 0};
        // A value that is not a number is treated as left out: a meter with max="x" is compared
        // with 1, and attribute is null so that no message of inOrder() points at it.
        if (b.attribute && floatFault(valueOf(b.attribute)).empty())
            b.written = valueOf(b.attribute);
        else
            b.attribute = nullptr;
        std::from_chars(b.written.data(), b.written.data() + b.written.size(), b.value);
        return b;
    }

    /// low must not be greater than high; said at the one of them the page wrote.
    void inOrder(const Bound &low, const Bound &high)
    {
        // Equal values are in order. When both are defaults there is no attribute to point at, and
        // nothing is said.
        if (low.value <= high.value || (!low.attribute && !high.attribute))
            return;
        // A meter with max="-1" and no min has 0 above -1; the message goes at max, the only one
        // written, and shows the other as "0, its default".
        const GumboAttribute &at = low.attribute ? *low.attribute : *high.attribute;
        const auto shown = [](const Bound &b) {
            return utf8ToUtf16(b.written) + (b.attribute ? u"" : u", its default");
        };
        out_.add(OwnMessage::ValueAboveLimit, at.name_start.offset, span(at), u16(low.name), shown(low),
            u16(high.name), shown(high));
    }

    void meter()
    {
        const Bound min = bound("min", "0"), max = bound("max", "1");
        inOrder(min, max);
        // Each of the four must lie between min and max, but only if the page wrote it, so the
        // fallback "0" is never compared. value="5" without a max is above the default 1 and is
        // reported at value.
        for (const char *name : {"value", "low", "high", "optimum"}) {
            const Bound b = bound(name, "0");
            if (!b.attribute)
                continue;
            inOrder(min, b);
            inOrder(b, max);
        }
        // These two are compared only when both are written: the fallback "0" is a placeholder
        // here, not the default of low or high, which are the meter's min and max.
        const Bound low = bound("low", "0"), high = bound("high", "0");
        if (low.attribute && high.attribute)
            inOrder(low, high);
    }

    void progress()
    {
        const Bound value = bound("value", "0"), max = bound("max", "1");
        // A progress has no min attribute, so its lower end is a fixed zero.
        if (value.attribute && value.value < 0)
            bad(*value.attribute, u"The value of a progress cannot be below zero.");
        // A maximum that is itself wrong is not used as a limit, and a negative value is not
        // compared again, so one mistake gives one message. value="3" without a max is above the
        // default 1 and is reported.
        if (max.attribute && max.value <= 0)
            bad(*max.attribute, u"The maximum of a progress must be greater than zero.");
        else if (value.attribute && value.value >= 0)
            inOrder(value, max);
    }

    void dateTime(DateTimeKind kind)
    {
        if (const GumboAttribute *a = get("datetime"))
            verdict(*a, checkDateTime(kind, valueOf(a)));
    }

    bool lazy() const { return equalsNoCase(valueOf(get("loading")), "lazy"); }

    /// srcset and sizes; widthsExcused: candidates with widths may go without sizes.
    void srcsetAndSizes(bool widthsExcused)
    {
        const GumboAttribute *srcset = get("srcset");
        const GumboAttribute *sizes = get("sizes");
        Srcset set;
        if (srcset) {
            set = readSrcset(valueOf(srcset));
            // The fault is copied and not moved, because the conditions below test it again.
            bad(*srcset, set.fault);
        }
        if (!sizes) {
            // "photo.jpg 480w" without sizes is reported, unless the caller excuses it. After a
            // fault in the srcset nothing is concluded from its widths.
            if (srcset && set.fault.empty() && set.widths && !widthsExcused)
                needs(*srcset, "sizes", u"its candidates give widths, and the browser needs the sizes to choose "
                                        u"among them.");
            return;
        }
        // Without a srcset the sizes have no use, so their syntax is not looked at.
        if (!srcset) {
            needs(*sizes, "srcset", u"sizes serve only to choose among the candidates of a srcset.");
            return;
        }
        bool startsWithAuto = false;
        const std::u16string why = sizesFault(valueOf(sizes), startsWithAuto);
        bad(*sizes, why);
        // startsWithAuto is filled by sizesFault() and used only when the sizes have no fault.
        if (why.empty() && startsWithAuto)
            autoSizes(*sizes);
        // A density such as "2x" cannot stand beside sizes. The message goes at the srcset, where
        // the change is due, and quotes the first such candidate.
        if (set.fault.empty() && set.densities)
            bad(*srcset, u"With a \u201Csizes\u201D attribute every candidate needs a width (\u201Cw\u201D): " +
                    quotedText(set.firstDensity) + u" has none.");
    }

    /// sizes="auto": the image must load lazily (a source: the picture's img must, with sizes="auto" too).
    void autoSizes(const GumboAttribute &sizes)
    {
        if (e_.tag == GUMBO_TAG_IMG) {
            if (!lazy())
                needs(sizes, "loading", u"sizes that start with \u201Cauto\u201D are taken only for an image that "
                                        u"loads lazily (loading=\u201Clazy\u201D).");
            return;
        }
        // For a source its own "loading" is not asked for; the img after it in the picture
        // decides.
        if (!followingImgAutoSized())
            needs(sizes, "loading", u"sizes that start with \u201Cauto\u201D are taken only when the picture's "
                                    u"\u201Cimg\u201D loads lazily (loading=\u201Clazy\u201D) with sizes that start "
                                    u"with \u201Cauto\u201D too.");
    }

    /// The picture's img after this source, or null.
    const GumboElement *followingImg() const
    {
        // The parent is read as an element without a test. That holds because the calls lead here
        // from source(), after isPicture() has accepted the parent; a new caller must make sure of
        // the same.
        const GumboVector &siblings = node_.parent->v.element.children;
        for (unsigned i = node_.index_within_parent + 1; i < siblings.length; ++i) {
            const auto *sibling = static_cast<const GumboNode *>(siblings.data[i]);
            if (isHtml(sibling, GUMBO_TAG_IMG))
                return &sibling->v.element;
        }
        return nullptr;
    }

    bool followingImgAutoSized() const
    {
        const GumboElement *img = followingImg();
        if (!img || !equalsNoCase(valueOf(gumbo_get_attribute(&img->attributes, "loading")), "lazy"))
            return false;
        bool startsWithAuto = false;
        const GumboAttribute *sizes = gumbo_get_attribute(&img->attributes, "sizes");
        // The order matters: sizesFault() fills startsWithAuto, which is read after it. An img
        // without sizes gives false.
        return sizes && sizesFault(valueOf(sizes), startsWithAuto).empty() && startsWithAuto;
    }

    void img()
    {
        // Either attribute will do, and only its presence counts here, not its value.
        if (!get("src") && !get("srcset"))
            out_.add(OwnMessage::ImageWithoutSource, tagAt(), tagSpan());
        srcsetAndSizes(false);
        if (const GumboAttribute *ismap = get("ismap"); ismap && !insideLink())
            notHere(*ismap, u"only a link (an \u201Ca\u201D with \u201Chref\u201D) around the image sends the place "
                            u"clicked to a server-side image map.");
    }

    bool insideLink() const
    {
        // Any ancestor counts, not just the parent. An "a" without "href" is passed over and the
        // search goes on upwards.
        for (const GumboNode *above = node_.parent; above; above = above->parent)
            if (isHtml(above, GUMBO_TAG_A) && gumbo_get_attribute(&above->v.element.attributes, "href"))
                return true;
        return false;
    }

    void source()
    {
        media();
        mimeType();
        const GumboNode *parent = node_.parent;
        // The parent decides which attributes a source takes: srcset in a picture, src in a video
        // or audio. The two sets of rules exclude each other, hence the return at the end of this
        // branch.
        if (isPicture(parent)) {
            if (const GumboAttribute *src = get("src"))
                notHere(*src, u"a source in a picture names its images with srcset.");
            if (!get("srcset"))
                missing("srcset");
            // With a lazy img that has automatic sizes behind it, a source may give widths and
            // leave out its own sizes.
            srcsetAndSizes(followingImgAutoSized());
            // A type is a condition by itself, so a source that has one needs no media. Without a
            // later candidate there is nothing the browser could fail to reach, and no condition
            // is asked for.
            if (!get("type") && laterCandidate())
                conditionFollowed();
            return;
        }
        if (!isHtml(parent, GUMBO_TAG_VIDEO) && !isHtml(parent, GUMBO_TAG_AUDIO))
            return;
        for (const char *attribute : {"srcset", "sizes", "width", "height"})
            if (const GumboAttribute *a = get(attribute))
                notHere(*a, u"it belongs to a source in a picture, not in a video or audio element.");
        if (!get("src"))
            missing("src");
    }

    /// A source the browser may pass over must say when by its media or its type.
    void conditionFollowed()
    {
        const GumboAttribute *media = get("media");
        if (!media) {
            out_.add(OwnMessage::SourceWithoutCondition, tagAt(), tagSpan());
            return;
        }
        std::string_view word;
        int words = 0;
        forEachToken(valueOf(media), [&](std::string_view token) {
            word = token;
            ++words;
        });
        // word holds the last token, which is the whole query when there is just one. So an empty
        // media and "all" are reported, while "all and (min-width: 600px)" has several tokens and
        // passes.
        if (words == 0 || (words == 1 && equalsNoCase(word, "all")))
            out_.add(OwnMessage::SourceMediaMatchesAll, media->name_start.offset, span(*media), u16(valueOf(media)));
    }

    /// A source or an img with a srcset follows this source in its picture.
    bool laterCandidate() const
    {
        const GumboVector &siblings = node_.parent->v.element.children;
        for (unsigned i = node_.index_within_parent + 1; i < siblings.length; ++i) {
            const auto *sibling = static_cast<const GumboNode *>(siblings.data[i]);
            // An img with only a src is the fallback and not a rival candidate, so it does not
            // count. The parent is read under the same condition as in followingImg().
            if (isHtml(sibling, GUMBO_TAG_SOURCE) ||
                (isHtml(sibling, GUMBO_TAG_IMG) && gumbo_get_attribute(&sibling->v.element.attributes, "srcset")))
                return true;
        }
        return false;
    }

    /// Sources, then one img, scripts and templates anywhere; no text.
    void picture()
    {
        if (const GumboAttribute *a = get("role"))
            notHere(*a, u"a picture has no role of its own; its img may have one.");
        for (const char *attribute : {"srcset", "sizes"})
            if (const GumboAttribute *a = get(attribute))
                notHere(*a, u"the picture's img and source elements name its images.");
        if (const GumboAttribute *a = get("media"))
            notHere(*a, u"the picture's source elements choose among its images, each by its own media.");
        if (const GumboAttribute *a = get("type"))
            notHere(*a, u"the picture's source elements give the types of its images, each its own.");
        // Turns true at the first img. Until then sources are allowed; afterwards a source or a
        // second img falls through to the message at the end of the loop.
        bool img = false;
        const GumboVector &children = e_.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(children.data[i]);
            // White space between the children has a node type of its own and is not meant here;
            // like comments, it is passed over by the next test.
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA) {
                out_.add(OwnMessage::PictureHoldsText, child->v.text.start_pos.offset, child->v.text.original_text.length);
                continue;
            }
            if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE)
                continue;
            const GumboElement &element = child->v.element;
            // An element without original text was supplied by the parser, so there is nothing in
            // the page to point at.
            if (element.original_tag.length == 0 || isHtml(child, GUMBO_TAG_SCRIPT) || isHtml(child, GUMBO_TAG_TEMPLATE))
                continue;
            if (!img && isHtml(child, GUMBO_TAG_SOURCE))
                continue;
            if (!img && isHtml(child, GUMBO_TAG_IMG)) {
                img = true;
                continue;
            }
            out_.add(OwnMessage::ElementNotAllowedAsChild, element.start_pos.offset, element.original_tag.length,
                u16(nameOf(element)), u16(name_));
        }
        if (!img)
            out_.add(OwnMessage::PictureWithoutImg, tagAt(), tagSpan());
    }

    void input()
    {
        // A missing or empty type is a text input. The type is lower-cased because the comparisons
        // below, and those with kDateInputs, are exact.
        const std::string type = valueOf(get("type")).empty() ? "text" : lowered(valueOf(get("type")));
        const bool dated = std::find(std::begin(kDateInputs), std::end(kDateInputs), type) != std::end(kDateInputs);
        const bool numeric = type == "number" || type == "range";
        if (const GumboAttribute *a = get("autocomplete")) {
            // On a type that takes no autofill the attribute itself is wrong, and its value is not
            // examined as well.
            if (!inputTakesAutocomplete(type))
                notHere(*a, u"autofill is for inputs of text, numbers, dates and colours, not of type " + quotedText(type) +
                        u".");
            else
                bad(*a, autocompleteFault(valueOf(a), type));
        }
        if (const GumboAttribute *a = get("accept")) {
            if (type == "file")
                bad(*a, acceptFault(valueOf(a)));
            else
                notHere(*a, u"only an input of type \u201Cfile\u201D takes the kinds of file it accepts.");
        }
        for (const char *limit : {"min", "max", "step"}) {
            const GumboAttribute *a = get(limit);
            if (!a)
                continue;
            // Of the three names only "step" has a "t" as its second letter. The other two are
            // limits in the form of the input's own value, so a date input needs a date in min and
            // a number input a number.
            if (!dated && !numeric)
                notHere(*a, u"only inputs of dates, times and numbers have a " + u16(limit) + u", not type " +
                        quotedText(type) + u".");
            else if (limit[1] == 't')
                bad(*a, stepFault(valueOf(a)));
            else
                inputValue(*a, type);
        }
        // An empty value is a control with nothing entered and is left alone; an empty min or max,
        // in contrast, is still checked above.
        if (const GumboAttribute *a = get("value"); a && !valueOf(a).empty() && (dated || numeric || type == "color"))
            inputValue(*a, type);
    }

    static std::u16string stepFault(std::string_view value)
    {
        if (equalsNoCase(value, "any"))
            return {};
        // The syntax is checked before the size, so "abc" gets the reason it is no number, while
        // "0" and "-1" are numbers and fail only at the end.
        if (std::u16string why = floatFault(value); !why.empty())
            return why + u" A step is a number greater than zero, or \u201Cany\u201D.";
        double step = 0;
        std::from_chars(value.data(), value.data() + value.size(), step);
        return step > 0 ? std::u16string() : u"A step must be greater than zero.";
    }

    void inputValue(const GumboAttribute &a, std::string_view type)
    {
        const std::string_view value = valueOf(&a);
        if (type == "number" || type == "range") {
            bad(a, floatFault(value));
        } else if (type == "color") {
            // "#00ff80" has the 7 characters asked for; the short form "#0f8" and colour names do
            // not pass. The cast is needed because isxdigit must not be given a negative number,
            // which a byte of a non-ASCII character can be where char is signed.
            const bool simple = value.size() == 7 && value[0] == '#' &&
                std::all_of(value.begin() + 1, value.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
            if (!simple)
                bad(a, u"A colour is written \u201C#\u201D and six hexadecimal digits, such as \u201C#00ff80\u201D.");
        } else {
            static constexpr DateTimeKind kKinds[] = {DateTimeKind::Date, DateTimeKind::Month, DateTimeKind::Week,
                DateTimeKind::Time, DateTimeKind::LocalDateTime};
            // "time" is found at 3 and gives DateTimeKind::Time. A type outside kDateInputs would
            // give 5, past the end of kKinds, so input() calls this only for dated, numeric and
            // colour types, and the latter two are handled above.
            const size_t index = static_cast<size_t>(
                std::find(std::begin(kDateInputs), std::end(kDateInputs), type) - std::begin(kDateInputs));
            verdict(a, checkDateTime(kKinds[index], value));
        }
    }

    const GumboNode &node_;
    const GumboElement &e_;
    std::string name_;
    Html5Messages &out_;
};

} // namespace

// The node must be an element or a template, since its element data is read at once without a test
// of the type.
void checkValueSyntaxes(const GumboNode &node, Html5Messages &out)
{
    ValueChecks(node, out).run();
}

bool isPlainValue(std::string_view attribute, std::u16string_view value)
{
    // The size test keeps a lone quotation mark from being taken for a pair. For accesskey a
    // quoted "k" is cut to the one letter and accepted.
    if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    // An ampersand may begin a character reference that stands for something else, such as a
    // space, so an id with one is not called plain.
    if (attribute == "id")
        return !value.empty() && value.find_first_of(u" \t\n\f\r&") == std::u16string_view::npos;
    if (attribute != "accesskey")
        return false;
    // False does not mean wrong: an accesskey may list several keys, but only one ASCII letter or
    // digit is simple enough to be settled here.
    return value.size() == 1 && (support::isAsciiLetter(value[0]) || support::isDecimalDigit(value[0]));
}

// The comparison is exact, so the name must be in lower case. "media" is out of place whatever
// href says; the names in the list are so only without one.
bool linkAttributeOutOfPlace(std::string_view attribute, bool href)
{
    static constexpr std::string_view kOfTheLink[] = {
        "target", "download", "ping", "rel", "hreflang", "type", "referrerpolicy"};
    if (attribute == "media")
        return true;
    return !href && std::find(std::begin(kOfTheLink), std::end(kOfTheLink), attribute) != std::end(kOfTheLink);
}

// A node of any type may be passed, since isPicture() tests the type before it reads the element.
bool holdsNoText(const GumboNode &node)
{
    return isPicture(&node);
}

} // namespace qx::engine
