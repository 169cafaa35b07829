/*
 * Turns the errors gumbo recorded into messages placed by byte offsets in the UTF-8 text.
 * collectParseErrors() walks the errors once, skips repeats and sends each down one of three
 * paths: tree construction errors are split by token type, self-closing tags are judged on the
 * spot, and the rest are looked up in a table of tokenizer errors. On the way it gathers the
 * offsets at which end tags or the end of the file closed elements. Once these are complete and
 * sorted, a second pass over the finished tree matches them with the elements left unclosed.
 */
#include "engine/check/html/parseerrors.h"

#include "engine/check/html/gumbotree.h"
#include "engine/check/html/markupscanner.h"
#include "engine/check/textmap.h"
#include "support/asciitext.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace qx::engine {

namespace {

using gumbo::ErrorType;
using gumbo::Mode;
using gumbo::TokenType;

// Where the message's argument comes from: Char takes the byte at the error, DuplicateName the
// name kept in the error, RefPrefix the "&#" or "&#x" as written. None leaves it empty, but
// tokenizerError() still fills in the hex value for the forbidden code point message.
enum class Arg { None, Char, DuplicateName, RefPrefix };

/// Tokenizer errors: the message each one gives (none: not reported).
struct TokenizerRow {
    ErrorType type;
    std::optional<OwnMessage> message;
    Arg arg;
};

// Searched by type, so the order of the rows is free as long as each type has one row. A type
// without a row is dropped just like one whose message is nullopt.
constexpr TokenizerRow kTokenizerRows[] = {
    {ErrorType::Utf8Invalid, OwnMessage::ParseForbiddenCodePoint, Arg::None},
    {ErrorType::Utf8Truncated, std::nullopt, Arg::None},
    {ErrorType::Utf8Null, OwnMessage::ParseNullCharacter, Arg::None},
    {ErrorType::NumericRefNoDigits, OwnMessage::ParseRefNoDigits, Arg::RefPrefix},
    {ErrorType::NumericRefWithoutSemicolon, OwnMessage::ParseRefNoSemicolon, Arg::None},
    {ErrorType::NumericRefInvalid, OwnMessage::ParseForbiddenCodePoint, Arg::None}, // refined by code point
    {ErrorType::NamedRefWithoutSemicolon, OwnMessage::ParseNamedRefNoSemicolon, Arg::None},
    {ErrorType::NamedRefInvalid, std::nullopt, Arg::None}, // libtidy's unknown entity
    {ErrorType::TagStartsWithQuestion, OwnMessage::ParseProcessingInstruction, Arg::None},
    {ErrorType::TagEof, OwnMessage::ParseEofInTag, Arg::None},
    {ErrorType::TagInvalid, OwnMessage::ParseBadTagName, Arg::Char},
    {ErrorType::CloseTagEmpty, OwnMessage::ParseEmptyEndTag, Arg::None},
    {ErrorType::CloseTagEof, OwnMessage::ParseEofInTag, Arg::None},
    {ErrorType::CloseTagInvalid, OwnMessage::ParseIncorrectComment, Arg::None},
    {ErrorType::ScriptEof, OwnMessage::ParseEofInRawText, Arg::None},
    {ErrorType::AttrNameEof, OwnMessage::ParseEofInTag, Arg::None},
    {ErrorType::AttrNameInvalid, OwnMessage::ParseBadAttributeName, Arg::Char},
    {ErrorType::AttrDoubleQuoteEof, OwnMessage::ParseEofInTag, Arg::None},
    {ErrorType::AttrSingleQuoteEof, OwnMessage::ParseEofInTag, Arg::None},
    {ErrorType::AttrUnquotedEof, OwnMessage::ParseEofInTag, Arg::None},
    {ErrorType::AttrUnquotedRightBracket, std::nullopt, Arg::None},
    {ErrorType::AttrUnquotedEquals, OwnMessage::ParseBadCharInUnquotedValue, Arg::Char},
    {ErrorType::AttrAfterEof, OwnMessage::ParseEofInTag, Arg::None},
    {ErrorType::AttrAfterInvalid, OwnMessage::ParseNoSpaceBetweenAttributes, Arg::None},
    {ErrorType::DuplicateAttr, OwnMessage::ParseDuplicateAttribute, Arg::DuplicateName},
    {ErrorType::SolidusEof, OwnMessage::ParseEofInTag, Arg::None},
    {ErrorType::SolidusInvalid, std::nullopt, Arg::None},
    {ErrorType::DashesOrDoctype, OwnMessage::ParseIncorrectComment, Arg::None},
    {ErrorType::CommentEof, OwnMessage::ParseEofInComment, Arg::None},
    // Hyphens inside a comment are no fault any more.
    {ErrorType::CommentInvalid, std::nullopt, Arg::None},
    {ErrorType::CommentBangAfterDoubleDash, std::nullopt, Arg::None},
    {ErrorType::CommentDashAfterDoubleDash, std::nullopt, Arg::None},
    {ErrorType::CommentSpaceAfterDoubleDash, std::nullopt, Arg::None},
    {ErrorType::CommentEndBangEof, OwnMessage::ParseEofInComment, Arg::None},
    // The doctype is libtidy's.
    {ErrorType::DoctypeEof, std::nullopt, Arg::None},
    {ErrorType::DoctypeInvalid, std::nullopt, Arg::None},
    {ErrorType::DoctypeSpace, std::nullopt, Arg::None},
    {ErrorType::DoctypeRightBracket, std::nullopt, Arg::None},
    {ErrorType::DoctypeSpaceOrRightBracket, std::nullopt, Arg::None},
    {ErrorType::DoctypeEnd, std::nullopt, Arg::None},
};

// End tags of these get messages of their own (not in scope, or violating nesting), and
// collectParseErrors() does not count them as closing other elements.
constexpr GumboTag kFormattingTags[] = {GUMBO_TAG_A, GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_CODE, GUMBO_TAG_EM,
    GUMBO_TAG_FONT, GUMBO_TAG_I, GUMBO_TAG_NOBR, GUMBO_TAG_S, GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG,
    GUMBO_TAG_TT, GUMBO_TAG_U};
// Elements without an end tag: a "/>" on them is not reported, and unclosedElements() passes over
// them.
constexpr GumboTag kVoidTags[] = {GUMBO_TAG_AREA, GUMBO_TAG_BASE, GUMBO_TAG_BR, GUMBO_TAG_COL, GUMBO_TAG_EMBED,
    GUMBO_TAG_HR, GUMBO_TAG_IMG, GUMBO_TAG_INPUT, GUMBO_TAG_LINK, GUMBO_TAG_META, GUMBO_TAG_PARAM, GUMBO_TAG_SOURCE,
    GUMBO_TAG_TRACK, GUMBO_TAG_WBR, GUMBO_TAG_KEYGEN, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_FRAME,
    GUMBO_TAG_ISINDEX};
// Ignored where they stand in a body outside a table.
constexpr GumboTag kTableParts[] = {GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_FRAME,
    GUMBO_TAG_TBODY, GUMBO_TAG_TD, GUMBO_TAG_TFOOT, GUMBO_TAG_TH, GUMBO_TAG_THEAD, GUMBO_TAG_TR};
// Modes in which a misplaced start tag or text is reported as standing in a table.
constexpr Mode kTableModes[] = {Mode::InTable, Mode::InTableText, Mode::InTableBody, Mode::InRow};

template <typename T, size_t N> bool among(const T (&list)[N], T value)
{
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// Widens byte by byte, so it fits only ASCII text such as gumbo's normalized tag names; a byte
// above 0x7F would not become its character.
std::u16string ascii(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

// Upper-case digits, filled up to at least four: 0x80 gives "0080" and 0x1F600 gives "1F600". The
// do loop writes one digit even for 0.
std::u16string hex(uint64_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::u16string out;
    do {
        out.insert(out.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value);
    while (out.size() < 4)
        out.insert(out.begin(), u'0');
    return out;
}

/// The tag name written at offset ("<name" or "</name"), lower-cased.
std::string_view tagNameAt(std::string_view utf8, size_t offset)
{
    // The offset may stand on the "<" or on the name itself. For "</div >" at 0, begin moves to 2
    // and end stops at the space, which gives "div".
    size_t begin = offset < utf8.size() && utf8[offset] == '<' ? offset + 1 : offset;
    if (begin < utf8.size() && utf8[begin] == '/')
        ++begin;
    size_t end = begin;
    while (end < utf8.size() && !qx::support::isAsciiWhiteSpace(static_cast<unsigned char>(utf8[end])) &&
        utf8[end] != '/' && utf8[end] != '>')
        ++end;
    // An offset at the very end of the text gives an empty name; one beyond it would make substr
    // throw.
    return utf8.substr(begin, end - begin);
}

/// Bytes of the tag at offset, up to its ">".
size_t tagSpan(std::string_view utf8, size_t offset)
{
    // "<br/>" at offset 10 has its ">" at 14, so the span is 14 + 1 - 10 = 5. Without a ">" the
    // span is 0 and the message marks only a place.
    const size_t close = utf8.find('>', offset);
    return close == std::string_view::npos ? 0 : close + 1 - offset;
}

std::u16string tagName(const gumbo::Error &error, std::string_view utf8)
{
    // A tag gumbo knows has a normalized name; for any other the name is read from the page at the
    // error's offset.
    const GumboTag tag = error.v.parser.inputTag;
    if (tag != GUMBO_TAG_UNKNOWN && tag < GUMBO_TAG_LAST)
        return ascii(gumbo_normalized_tagname(tag));
    std::u16string name = utf8ToUtf16(tagNameAt(utf8, error.position.offset));
    // tagNameAt() returns a view of the page's own bytes, so the case is folded here on the copy.
    for (char16_t &c : name)
        c = lowerAscii(c);
    return name;
}

bool stackHas(const gumbo::ParserError &p, GumboTag tag)
{
    // The stack keeps tag numbers in the pointer slots themselves: they are cast back through
    // intptr_t and must not be dereferenced.
    for (unsigned i = 0; i < p.tagStack.length; ++i)
        if (static_cast<GumboTag>(reinterpret_cast<intptr_t>(p.tagStack.data[i])) == tag)
            return true;
    return false;
}

GumboTag currentTag(const gumbo::ParserError &p)
{
    // The last entry is taken as the innermost open element. GUMBO_TAG_LAST stands for an empty
    // stack, so callers have to test for it before they ask for a name.
    return p.tagStack.length ? static_cast<GumboTag>(reinterpret_cast<intptr_t>(p.tagStack.data[p.tagStack.length - 1]))
                             : GUMBO_TAG_LAST;
}

// Picks the message from two facts: whether the element was on the stack of open elements saved
// with the error, and which kind of tag it is.
void endTagError(const gumbo::Error &error, std::string_view utf8, Html5Messages &out)
{
    const auto &p = error.v.parser;
    const size_t at = error.position.offset;
    const size_t span = tagSpan(utf8, at);
    const std::u16string name = tagName(error, utf8);
    // Unknown elements all share one tag number, so a match on the stack would not prove that this
    // one is open. They count as not open and end as stray end tags.
    const bool open = p.inputTag != GUMBO_TAG_UNKNOWN && stackHas(p, p.inputTag);
    // Handled apart from the rest: if the element is open, the message tells of other elements
    // still open, otherwise the end tag is stray.
    if (p.inputTag == GUMBO_TAG_BODY || p.inputTag == GUMBO_TAG_HTML) {
        if (open)
            out.add(OwnMessage::ParseEndTagWithOpenElements, at, span, name);
        else
            out.add(OwnMessage::ParseStrayEndTag, at, span, name);
        return;
    }
    if (!open) {
        // With nothing to close, "</p>" or "</b>" is reported as having no element in scope, while
        // "</div>" is a stray end tag.
        const bool inScopeRule = p.inputTag == GUMBO_TAG_P || among(kFormattingTags, p.inputTag);
        out.add(inScopeRule ? OwnMessage::ParseNoElementInScope : OwnMessage::ParseStrayEndTag, at, span, name);
        return;
    }
    // Here the element is on the stack, yet the parser still complained: "</b>" is told as
    // violating nesting, "</div>" as met with elements open inside.
    out.add(among(kFormattingTags, p.inputTag) ? OwnMessage::ParseEndTagViolatesNesting
                                              : OwnMessage::ParseEndTagWithOpenElements,
        at, span, name);
}

// The tests run from the special cases to the general one and the first that holds decides, so
// their order matters.
void startTagError(const gumbo::Error &error, std::string_view utf8, Html5Messages &out)
{
    const auto &p = error.v.parser;
    if (p.mode == Mode::Initial)
        return; // no doctype: libtidy's
    const size_t at = error.position.offset;
    const size_t span = tagSpan(utf8, at);
    const std::u16string name = tagName(error, utf8);
    const GumboTag tag = p.inputTag;
    // The tags of the page's frame are stray in every mode that gets here, table parts only in a
    // body. "<td>" in InBody ends here, but in InTableBody it goes on to the tests below.
    if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_FRAMESET ||
        (p.mode == Mode::InBody && among(kTableParts, tag))) {
        out.add(OwnMessage::ParseStrayStartTag, at, span, name);
        return;
    }
    // An error on one of the four named tags is told as a second one inside the first, wherever
    // that is on the stack. Other tags need the innermost open element to be of the same kind, as
    // in "<h1><h1>". Unknown tags are kept out because they share one number.
    if ((tag == GUMBO_TAG_A || tag == GUMBO_TAG_NOBR || tag == GUMBO_TAG_FORM || tag == GUMBO_TAG_BUTTON) ||
        (tag != GUMBO_TAG_UNKNOWN && currentTag(p) == tag)) {
        out.add(OwnMessage::ParseSameTypeOpen, at, span, name);
        return;
    }
    // Has to come before the general table test, since InTableBody is one of kTableModes and would
    // get the vaguer message there.
    if (p.mode == Mode::InTableBody && (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH)) {
        out.add(OwnMessage::ParseCellInTableBody, at, span, name);
        return;
    }
    if (among(kTableModes, p.mode)) {
        out.add(OwnMessage::ParseStartTagInTable, at, span, name);
        return;
    }
    out.add(OwnMessage::ParseUnexpectedStartTag, at, span, name);
}

void textError(const gumbo::Error &error, Html5Messages &out)
{
    const auto &p = error.v.parser;
    const size_t at = error.position.offset;
    if (p.mode == Mode::Initial || p.mode == Mode::BeforeHtml)
        return; // before the doctype: libtidy's
    // Tested before the table and after-body modes, so that a null character is reported as such
    // wherever it stands from here on.
    if (p.inputType == TokenType::Null) {
        out.add(OwnMessage::ParseNullCharacter, at, 1);
        return;
    }
    if (among(kTableModes, p.mode)) {
        // The message names the innermost open element, or "table" if the saved stack is empty.
        const GumboTag current = currentTag(p);
        out.add(OwnMessage::ParseTextInTable, at, 1,
            ascii(current < GUMBO_TAG_LAST ? gumbo_normalized_tagname(current) : "table"));
        return;
    }
    if (p.mode == Mode::AfterBody || p.mode == Mode::AfterAfterBody) {
        out.add(OwnMessage::ParseTextAfterBody, at, 1);
        return;
    }
    out.add(OwnMessage::ParseUnexpectedText, at, 1);
}

// Where the document's own doctype begins: after nothing but a byte order
// mark, white space and comments. npos when it has none.
size_t firstDoctypeOffset(std::string_view utf8)
{
    // The byte order mark takes three bytes in UTF-8.
    size_t i = utf8.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // Each round skips white space and then one comment. For "<!--x--> <!DOCTYPE html>" i goes
    // from 0 to 8 behind the comment, then to 9 behind the space, and 9 is returned.
    for (;;) {
        while (i < utf8.size() && (utf8[i] == ' ' || utf8[i] == '\t' || utf8[i] == '\n' || utf8[i] == '\r' ||
                                   utf8[i] == '\f'))
            ++i;
        if (!utf8.substr(i).starts_with("<!--"))
            break;
        const size_t close = utf8.find("-->", i + 4);
        // An unclosed comment takes in the rest of the text, so no doctype can follow it.
        if (close == std::string_view::npos)
            return std::string_view::npos;
        i = close + 3;
    }
    return qx::support::ascii::startsWithNoCase(utf8.substr(i), "<!doctype") ? i : std::string_view::npos;
}

void parserError(const gumbo::Error &error, std::string_view utf8, Html5Messages &out)
{
    // The type of the token that caused the error decides which function reads the rest of the
    // error.
    switch (error.v.parser.inputType) {
    case TokenType::EndTag:
        endTagError(error, utf8, out);
        return;
    case TokenType::StartTag:
        startTagError(error, utf8, out);
        return;
    case TokenType::Eof:
        // An end of file within raw text gets its own message; in the other modes it is told as
        // elements left open. The span is 0 because no text stands there.
        out.add(error.v.parser.mode == Mode::Text ? OwnMessage::ParseEofInRawText : OwnMessage::ParseEofWithOpenElements,
            error.position.offset, 0);
        return;
    case TokenType::Character:
    case TokenType::Whitespace:
    case TokenType::Null:
        textError(error, out);
        return;
    case TokenType::Doctype:
        // The document's own is the initial mode's to judge (an older one
        // takes the older doctypes' path); any other stands where none may.
        if (error.position.offset != firstDoctypeOffset(utf8))
            out.add(OwnMessage::ParseStrayDoctype, error.position.offset, tagSpan(utf8, error.position.offset));
        return;
    default: // comments
        return;
    }
}

// Names the fault of a numeric reference by the number it gives. The ranges do not overlap, so the
// order of the tests is free: 0x80 is in the C1 range, 0xDFFF is a surrogate, 0x110000 is out of
// range. What is left, such as 1, gets the general message, to which tokenizerError() adds the hex
// value.
OwnMessage referenceMessage(uint64_t codePoint)
{
    if (codePoint == 0)
        return OwnMessage::ParseRefZero;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        return OwnMessage::ParseRefSurrogate;
    if (codePoint > 0x10FFFF)
        return OwnMessage::ParseRefOutOfRange;
    if (codePoint >= 0x80 && codePoint <= 0x9F)
        return OwnMessage::ParseRefC1;
    return OwnMessage::ParseForbiddenCodePoint;
}

/// The reference as written at offset, up to and with its ";".
size_t referenceSpan(std::string_view utf8, size_t offset)
{
    // Starts behind the "&" and stops after 32 bytes, so a long run of letters is not marked as a
    // whole. "&#x80;" gives 6 with its semicolon, "&copy 2" gives 5.
    size_t end = offset + 1;
    while (end < utf8.size() && end - offset < 32 &&
        (qx::support::isAsciiLetter(static_cast<unsigned char>(utf8[end])) || (utf8[end] >= '0' && utf8[end] <= '9') ||
            utf8[end] == '#'))
        ++end;
    return end < utf8.size() && utf8[end] == ';' ? end + 1 - offset : end - offset;
}

/// The code point written at offset: for a character it may not hold the
/// parser keeps the bytes of its UTF-8 form rather than their value.
uint64_t codePointAt(std::string_view utf8, size_t at, uint64_t recorded)
{
    // At the end of the text there is nothing to read, so the recorded value has to do.
    if (at >= utf8.size())
        return recorded;
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // The lead byte tells the length of the sequence: 0xC2 means 2 bytes, 0xE2 means 3, 0xF0 means
    // 4.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::u16string units = utf8ToUtf16(utf8.substr(at, length));
    // A character above 0xFFFF comes back as a surrogate pair. For D83D DE00 the sum is 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (units.size() == 2 && (units[0] & 0xFC00) == 0xD800 && (units[1] & 0xFC00) == 0xDC00)
        return 0x10000 + ((uint64_t(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
    // Any other count of units means the bytes did not give one character, so the recorded value
    // is kept.
    return units.size() == 1 ? units[0] : recorded;
}

void tokenizerError(const gumbo::Error &error, std::string_view utf8, Html5Messages &out)
{
    const auto row = std::find_if(std::begin(kTokenizerRows), std::end(kTokenizerRows),
        [&](const TokenizerRow &r) { return r.type == error.type; });
    // Errors without a row and rows without a message both end here unreported.
    if (row == std::end(kTokenizerRows) || !row->message)
        return;
    const size_t at = error.position.offset;
    // The row gives only the first choice: message, span and argument may be refined below by the
    // type of the error.
    OwnMessage message = *row->message;
    std::u16string arg;
    size_t span = 1;
    switch (row->arg) {
    case Arg::Char:
        arg = at < utf8.size() ? utf8ToUtf16(utf8.substr(at, 1)) : u"";
        break;
    case Arg::DuplicateName:
        // The name may be null, which is read as an empty one.
        arg = utf8ToUtf16(error.v.duplicateAttr.name ? error.v.duplicateAttr.name : "");
        span = arg.size();
        break;
    case Arg::RefPrefix:
        // "&#" takes two bytes, so the third tells a hexadecimal reference from a decimal one.
        arg = at + 2 < utf8.size() && (utf8[at + 2] == 'x' || utf8[at + 2] == 'X') ? u"&#x" : u"&#";
        span = arg.size();
        break;
    case Arg::None:
        break;
    }
    // Must run before the hex argument is filled in, because it may replace the forbidden code
    // point message: 0x80 becomes the C1 message, which takes no argument.
    if (error.type == ErrorType::NumericRefInvalid) {
        message = referenceMessage(error.v.codepoint);
        span = referenceSpan(utf8, at);
    } else if (error.type == ErrorType::NumericRefWithoutSemicolon || error.type == ErrorType::NamedRefWithoutSemicolon) {
        span = referenceSpan(utf8, at);
    }
    // For Utf8Invalid the recorded value may be the raw bytes, so the character is read from the
    // text again; the other errors use the recorded number.
    if (message == OwnMessage::ParseForbiddenCodePoint)
        arg = hex(error.type == ErrorType::Utf8Invalid ? codePointAt(utf8, at, error.v.codepoint) : error.v.codepoint);
    out.add(message, at, span, std::move(arg));
}

// End tags a page may leave out: closing these by another tag is no fault.
constexpr GumboTag kOptionalEndTags[] = {GUMBO_TAG_P, GUMBO_TAG_LI, GUMBO_TAG_DD, GUMBO_TAG_DT, GUMBO_TAG_OPTION,
    GUMBO_TAG_OPTGROUP, GUMBO_TAG_RB, GUMBO_TAG_RP, GUMBO_TAG_RT, GUMBO_TAG_RTC, GUMBO_TAG_TBODY, GUMBO_TAG_TD,
    GUMBO_TAG_TFOOT, GUMBO_TAG_TH, GUMBO_TAG_THEAD, GUMBO_TAG_TR, GUMBO_TAG_BODY, GUMBO_TAG_HTML, GUMBO_TAG_HEAD,
    GUMBO_TAG_COLGROUP, GUMBO_TAG_CAPTION};

/// Each element written in the page that an end tag of another element or
/// the end of the file closed (the offsets in closers), at its start tag.
void unclosedElements(const GumboNode *document, const std::vector<unsigned> &closers, Html5Messages &out)
{
    forEachElement(document, [&](const GumboNode *child, unsigned) {
        const GumboElement &e = child->v.element;
        // An element is told only if its end was implied, the page wrote it, it is HTML, its end
        // tag is required and its end lies on one of the closers, which must be sorted for the
        // search. In "<div><span></div>" the span ends at offset 11, where "</div>" stands, and 11
        // is a closer. An element that something else closed has no such offset and is passed
        // over.
        if ((child->parse_flags & GUMBO_INSERTION_IMPLICIT_END_TAG) && !(child->parse_flags & GUMBO_INSERTION_BY_PARSER) &&
            e.tag_namespace == GUMBO_NAMESPACE_HTML && e.original_tag.length && !among(kOptionalEndTags, e.tag) &&
            !among(kVoidTags, e.tag) && std::binary_search(closers.begin(), closers.end(), e.end_pos.offset)) {
            // An unknown element has no normalized name, so its name is read from its own start
            // tag.
            const std::string_view name = e.tag == GUMBO_TAG_UNKNOWN
                ? tagNameAt(std::string_view(e.original_tag.data, e.original_tag.length), 0)
                : std::string_view(gumbo_normalized_tagname(e.tag));
            out.add(OwnMessage::ParseUnclosedElement, e.start_pos.offset, e.original_tag.length, utf8ToUtf16(name));
        }
        return true;
    });
}

/// gumbo reports some faults more than once at one place: true for each
/// error of a kind already reported at its place. Sorted keys rather than a
/// set: a hostile page can make millions of errors.
std::vector<bool> repeatedErrors(const Html5Parser &parser)
{
    // The order of the fields is the sort order: offset, type, then index. Errors of one kind at
    // one place become neighbours, with the earliest in front.
    struct Key {
        unsigned offset;
        int type;
        size_t index;
        auto operator<=>(const Key &) const = default;
    };
    std::vector<Key> keys(parser.errorCount());
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = {parser.error(i).position.offset, static_cast<int>(parser.error(i).type), i};
    std::sort(keys.begin(), keys.end());
    std::vector<bool> repeated(keys.size());
    // Each key is compared with the one before it, so the first of a run stays unmarked, and the
    // flag goes to the error's original index. Errors at offsets 5, 9 and 5 of one type sort to
    // the indexes 0, 2, 1, and only index 2 is marked.
    for (size_t i = 1; i < keys.size(); ++i)
        repeated[keys[i].index] = keys[i].offset == keys[i - 1].offset && keys[i].type == keys[i - 1].type;
    return repeated;
}

} // namespace

// Errors are handled in the parser's own order, so messages are not added by offset; Html5Messages
// sorts them later.
void collectParseErrors(const Html5Parser &parser, std::string_view utf8, Html5Messages &out, CheckBudget *budget)
{
    const std::vector<bool> repeated = repeatedErrors(parser);
    std::vector<unsigned> closers; // where an end tag or the file's end closed open elements
    for (size_t i = 0; i < parser.errorCount(); ++i) {
        if (budgetSpent(budget, CheckBudget::kMessageUnits))
            return; // the elements left open are not told: the closers seen so far are not all
        const gumbo::Error &error = parser.error(i);
        if (repeated[i])
            continue;
        if (error.type == ErrorType::Parser) {
            parserError(error, utf8, out);
            const TokenType token = error.v.parser.inputType;
            // An end of file or an end tag that raised an error may have closed elements still
            // open, so its offset is kept. Formatting end tags are left out, as their bad nesting
            // has a message of its own.
            if (token == TokenType::Eof || (token == TokenType::EndTag && !among(kFormattingTags, error.v.parser.inputTag)))
                closers.push_back(error.position.offset);
            // "</body>" and "</html>" close nothing: what they found open ends with the file.
            if (token == TokenType::EndTag &&
                (error.v.parser.inputTag == GUMBO_TAG_BODY || error.v.parser.inputTag == GUMBO_TAG_HTML))
                closers.push_back(static_cast<unsigned>(utf8.size()));
            continue;
        }
        if (error.type == ErrorType::UnacknowledgedSelfClosingTag) {
            // "<br/>" passes without a word because br is void, while "<div/>" is reported over
            // its whole tag.
            const std::string_view name = tagNameAt(utf8, error.position.offset);
            const GumboTag tag = gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size()));
            if (!among(kVoidTags, tag))
                out.add(OwnMessage::ParseSelfClosingNonVoid, error.position.offset, tagSpan(utf8, error.position.offset));
            continue;
        }
        tokenizerError(error, utf8, out);
    }
    // The binary search in unclosedElements() relies on this order; repeated offsets do no harm.
    // Without closers the walk over the tree is spared.
    std::sort(closers.begin(), closers.end());
    if (!closers.empty())
        unclosedElements(parser.document(), closers, out);
}

} // namespace qx::engine
