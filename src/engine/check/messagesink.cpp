/*
 * Turns a problem code with its arguments into a finished CheckMessage and collects it, up to a
 * limit. A static table gives the problem its default kind, groups, category and text; formatText
 * fills in the arguments. MessageSink then puts the message through the caller's options: first
 * whether its id is enabled, then a possible change of kind, then the mask of kinds to report.
 * What passes gets a line and character from the text map and goes to the output vector, which
 * closes with a single notice once it is full. The capped_ flag and the once_ list are state that
 * lasts from call to call, so the order of calls decides which messages survive.
 */
#include "engine/check/messagesink.h"

#include "engine/check/ownmessageflags.h"

#include <algorithm>
#include <array>

namespace qx::engine {

namespace {

// One row per problem, holding what is the same wherever that problem occurs. What differs from
// case to case, the place and the arguments, is handed to MessageSink::add or unplacedMessage,
// which copy the rest from here.
struct OwnMessageRow {
    // Serves as the search key in rowOf and, cast to int, as the id in the finished message. The
    // same number goes to the idEnabled and typeOverride callbacks, so renumbering the enumerators
    // changes which messages a caller's settings apply to.
    OwnMessage which;
    // The kind used unless typeOverride gives another. No row below starts as
    // MessageKind::Comment; a message from this table becomes one through override code 3.
    MessageKind kind;
    // The groups the problem belongs to, as a bit mask, or 0 for none. Below, the rows in the
    // three CSS categories carry kGroupStyles and HeadingLevelSkipped carries kGroupAccessibility.
    // The sink copies the bits into the message and does not filter by them.
    uint32_t groupBits;
    // Points to one of the literals below. They have static storage, so the pointer stays good for
    // the whole run of the program.
    const char16_t *category;
    // Text with placeholders "%1" to "%9", which formatText replaces by position. They may come in
    // any order and more than once: CssValueInvalid names "%2" before "%1", and
    // ParseNoElementInScope uses "%1" twice. A row may also skip a number: UrlEmpty uses "%2" and
    // "%3", so its caller still has to pass a first argument to keep the others in their places.
    const char16_t *format;
};

// Text where the parser, SVG's content model or a list of items takes none: one wording for all.
constexpr const char16_t *kTextNotAllowed = u"Text not allowed in element \u201C%1\u201D in this context.";

// Category names are shared constants so that rows meant to stand together carry exactly the same
// string. A new spelling typed straight into a row would make a category of its own for anything
// that groups messages by this text.
constexpr const char16_t *kCategoryCssSyntax = u"CSS Syntax";
constexpr const char16_t *kCategoryCssProperties = u"CSS Properties";
constexpr const char16_t *kCategoryCssValues = u"CSS Values";
// Covers more than scripts that run: the rows for invalid JSON and for the content of import maps
// use it too. ImportMapWithSrc is filed under attributes instead, because its problem lies in the
// start tag.
constexpr const char16_t *kCategoryScript = u"JavaScript";
constexpr const char16_t *kCategorySpelling = u"Spelling";
// For problems of the check as a whole rather than of one piece of markup: limits that were
// passed, a check that stopped early, or an encoding that was replaced.
constexpr const char16_t *kCategoryGeneral = u"General";
constexpr const char16_t *kCategoryAttributes = u"Attributes";
constexpr const char16_t *kCategoryStructure = u"Document Structure";
constexpr const char16_t *kCategoryHeadings = u"Headings";
// Shared by the HTML parser's errors and the XML side: documents that are not well-formed, a root
// element in the wrong namespace, and XHTML names that are not in HTML's lower case.
constexpr const char16_t *kCategoryParse = u"Parse Errors";
constexpr const char16_t *kCategoryContent = u"Content Models";
constexpr const char16_t *kCategoryEncoding = u"Character References and Encoding";
// In these rows "%1" and "%2" name elements, attributes or values, and "%3" is often the language
// the element belongs to. ForeignUnknownElement has the language as "%2" and ForeignObsoleteValue
// has the element as "%3", so check the row before passing arguments.
constexpr const char16_t *kCategoryForeign = u"SVG and MathML";

// Each row spells out OwnMessageRow because std::array deduces its element type and length from
// the initialisers; adding a row needs no count to be changed. Rows are found by their code, so
// their order is free except for the last one, which rowOf falls back on. Related rows keep the
// same argument order: in the CssValue rows "%1" is the property, "%2" the whole value and "%3"
// the part at fault. Keep to that order in new rows, since nothing checks arguments against the
// text.
constexpr std::array kOwnMessages{
    OwnMessageRow{OwnMessage::CssUnterminatedComment, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"The comment is not closed with \"*/\"."},
    OwnMessageRow{OwnMessage::CssUnterminatedString, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"The string is not closed before the end of the line."},
    OwnMessageRow{OwnMessage::CssUnexpectedCloseBrace, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"Unexpected \"}\": there is no open block to close."},
    OwnMessageRow{OwnMessage::CssMissingCloseBrace, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"The block opened here with \"{\" is not closed with \"}\"."},
    OwnMessageRow{OwnMessage::CssUnexpectedClose, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"Unexpected \"%1\" without a matching \"%2\"."},
    OwnMessageRow{OwnMessage::CssMissingClose, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"\"%1\" is not closed with \"%2\"."},
    OwnMessageRow{OwnMessage::CssMissingColon, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"The declaration \"%1\" has no \":\" between the property and its value."},
    OwnMessageRow{OwnMessage::CssUnknownProperty, MessageKind::Error, kGroupStyles, kCategoryCssProperties,
        u"\"%1\" is not a known CSS property."},
    OwnMessageRow{OwnMessage::CssDuplicateProperty, MessageKind::Warning, kGroupStyles, kCategoryCssProperties,
        u"The property \"%1\" is set more than once in this rule."},
    OwnMessageRow{OwnMessage::CssMissingValue, MessageKind::Error, kGroupStyles, kCategoryCssProperties,
        u"The property \"%1\" has no value."},
    OwnMessageRow{OwnMessage::CssSelectorWithoutBlock, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"\"%1\" is not followed by a declaration block in \"{\" and \"}\"."},
    OwnMessageRow{OwnMessage::CssUnterminatedUrl, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"\"url(\" is not closed with \")\"."},
    OwnMessageRow{OwnMessage::CssValueInvalid, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"The value \"%2\" is not valid for the property \"%1\"."},
    OwnMessageRow{OwnMessage::CssValueUnknownKeyword, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"Unknown keyword \"%3\" in the value \"%2\" of the property \"%1\"."},
    OwnMessageRow{OwnMessage::CssValueMissingUnit, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"The number \"%3\" needs a unit in the value \"%2\" of the property \"%1\"."},
    OwnMessageRow{OwnMessage::CssValueTooMany, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"Too many values in \"%2\" for the property \"%1\": it ends before \"%3\"."},
    OwnMessageRow{OwnMessage::CssValueBadColour, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"\"%3\" is not a valid colour in the value \"%2\" of the property \"%1\"."},
    OwnMessageRow{OwnMessage::CssValueOutOfRange, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"\"%3\" is out of the range the property \"%1\" allows, in the value \"%2\"."},
    OwnMessageRow{OwnMessage::CssValueNotChecked, MessageKind::Message, kGroupStyles, kCategoryCssValues,
        u"The value of the property \"%1\" is too long or too deeply nested to check: it was not checked."},
    OwnMessageRow{OwnMessage::CssValueReservedWord, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"\"%3\" is a reserved word and cannot be a name in the value \"%2\" of the property \"%1\"."},
    OwnMessageRow{OwnMessage::CssValueBadFeatureTag, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"The feature tag %3 is not four printable ASCII characters, in the value \"%2\" of the property "
        u"\"%1\"."},
    OwnMessageRow{OwnMessage::CssValueBadLanguageTag, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"The language tag %3 is not one to four printable ASCII characters, in the value \"%2\" of the "
        u"property \"%1\"."},
    OwnMessageRow{OwnMessage::CssValueBadAreaRow, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"The row %3 of grid areas is not a list of names and \".\" cells, in the value \"%2\" of the "
        u"property \"%1\"."},
    OwnMessageRow{OwnMessage::CssValueUnevenAreaRows, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"The row %3 of grid areas has not as many cells as the first row, in the value \"%2\" of the "
        u"property \"%1\"."},
    OwnMessageRow{OwnMessage::CssValueAreaNotRectangle, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"The grid area \"%3\" is not one rectangle, in the value \"%2\" of the property \"%1\"."},
    OwnMessageRow{OwnMessage::CssValueBadPathData, MessageKind::Error, kGroupStyles, kCategoryCssValues,
        u"The path data in the value \"%2\" of the property \"%1\" breaks SVG's path grammar at the end of \"%3\"."},
    OwnMessageRow{OwnMessage::CssNotADescriptor, MessageKind::Error, kGroupStyles, kCategoryCssProperties,
        u"\"%1\" is not a descriptor of %2: it does nothing there."},
    OwnMessageRow{OwnMessage::CssUnknownAtRule, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"\"%1\" is not a known CSS at-rule: the rule is dropped."},
    OwnMessageRow{OwnMessage::CssImportNotFirst, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"This @import is ignored: it must come before every other rule but @charset and @layer statements."},
    OwnMessageRow{OwnMessage::CssBadMediaQuery, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"Bad query \"%1\" in %2: %3"},
    OwnMessageRow{OwnMessage::CssBadPrelude, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"Bad prelude \"%1\" of %2, so the rule is dropped: %3"},
    OwnMessageRow{OwnMessage::CssMissingDescriptor, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"\"%1\" lacks the descriptor \"%2\", so the rule is dropped."},
    OwnMessageRow{OwnMessage::CssUnknownPseudo, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"\"%1\" is not a known pseudo-class or pseudo-element, in the selector \"%2\"."},
    OwnMessageRow{OwnMessage::CssBadSelector, MessageKind::Error, kGroupStyles, kCategoryCssSyntax,
        u"Bad selector \"%1\": %2"},
    OwnMessageRow{OwnMessage::CssValueObsolete, MessageKind::Warning, kGroupStyles, kCategoryCssValues,
        u"The value \"%2\" of the property \"%1\" is obsolete: older standards define it, today's CSS does not."},
    OwnMessageRow{OwnMessage::CssObsoleteDescriptor, MessageKind::Warning, kGroupStyles, kCategoryCssProperties,
        u"\"%1\" is an obsolete descriptor of %2: older standards define it, today's CSS does not."},
    OwnMessageRow{OwnMessage::JsSyntaxError, MessageKind::Error, 0, kCategoryScript, u"Syntax error in the script: %1."},
    OwnMessageRow{OwnMessage::JsCompilerUnavailable, MessageKind::Warning, 0, kCategoryScript,
        u"The script compiler could not be started: scripts were not checked."},
    OwnMessageRow{OwnMessage::DuplicateId, MessageKind::Error, 0, kCategoryAttributes,
        u"Duplicate id \u201C%1\u201D (first at line %2)."},
    OwnMessageRow{OwnMessage::SecondTitle, MessageKind::Error, 0, kCategoryStructure,
        u"Element \u201Ctitle\u201D may appear only once (first at line %1)."},
    OwnMessageRow{OwnMessage::HeadingLevelSkipped, MessageKind::Error, kGroupAccessibility, kCategoryHeadings,
        u"The heading level skips from %1 to %2."},
    OwnMessageRow{OwnMessage::ListTextNotAllowed, MessageKind::Error, 0, kCategoryContent,
        u"Text may not stand directly in this \u201C%1\u201D: put it in a \u201Cdt\u201D or a \u201Cdd\u201D."},
    OwnMessageRow{OwnMessage::ListTermWithoutDescription, MessageKind::Error, 0, kCategoryContent,
        u"The \u201C%1\u201D ends with a term that has no description: a \u201Cdd\u201D must follow the last "
        u"\u201Cdt\u201D."},
    OwnMessageRow{OwnMessage::ListDescriptionWithoutTerm, MessageKind::Error, 0, kCategoryContent,
        u"This \u201Cdd\u201D has no term before it in its \u201C%1\u201D: a group starts with one or more "
        u"\u201Cdt\u201D."},
    OwnMessageRow{OwnMessage::ListEmptyGroup, MessageKind::Error, 0, kCategoryContent,
        u"This \u201Cdiv\u201D of a \u201Cdl\u201D holds no group: it needs one or more \u201Cdt\u201D followed by "
        u"one or more \u201Cdd\u201D."},
    OwnMessageRow{OwnMessage::StyleNotFirstChild, MessageKind::Error, 0, kCategoryContent,
        u"A \u201Cstyle\u201D element in the body must come before everything else its parent holds."},
    OwnMessageRow{OwnMessage::DuplicateTerm, MessageKind::Warning, 0, kCategoryContent,
        u"The term \u201C%1\u201D is given again in this \u201Cdl\u201D: each name should have one \u201Cdt\u201D."},
    OwnMessageRow{OwnMessage::StyleScoped, MessageKind::Error, 0, kCategoryAttributes,
        u"\u201Cstyle\u201D has no \u201Cscoped\u201D attribute: rules inside \u201C@scope\u201D style only part of "
        u"the document."},
    OwnMessageRow{OwnMessage::RoleNotAllowed, MessageKind::Error, 0, kCategoryAttributes,
        u"The role \u201C%1\u201D is not allowed on %2."},
    OwnMessageRow{OwnMessage::RoleUnnecessary, MessageKind::Warning, 0, kCategoryAttributes,
        u"The role \u201C%1\u201D is what %2 is already: the \u201Crole\u201D attribute can go."},
    OwnMessageRow{OwnMessage::RoleNeedsContext, MessageKind::Error, 0, kCategoryAttributes,
        u"An element with the role \u201C%1\u201D must stand inside an element with the role %2."},
    OwnMessageRow{OwnMessage::AriaCheckedOnNativeInput, MessageKind::Error, 0, kCategoryAttributes,
        u"\u201Caria-checked\u201D may not be used on an \u201Cinput\u201D of type \u201C%1\u201D: the "
        u"\u201Cchecked\u201D attribute says its state."},
    OwnMessageRow{OwnMessage::RoleOnDecorativeImage, MessageKind::Error, 0, kCategoryAttributes,
        u"An \u201Cimg\u201D whose \u201Calt\u201D is empty is decorative and may not have a \u201Crole\u201D "
        u"attribute."},
    OwnMessageRow{OwnMessage::ImageRoleWithoutName, MessageKind::Error, 0, kCategoryAttributes,
        u"An \u201Cimg\u201D with a \u201Crole\u201D attribute needs an accessible name, such as an "
        u"\u201Calt\u201D attribute."},
    OwnMessageRow{OwnMessage::NamingProhibited, MessageKind::Error, 0, kCategoryAttributes,
        u"\u201C%1\u201D may not name a \u201C%2\u201D element unless a \u201Crole\u201D that takes a name is "
        u"given to it."},
    OwnMessageRow{OwnMessage::AriaContradictsNative, MessageKind::Error, 0, kCategoryAttributes,
        u"\u201C%1\u201D may not stand beside the \u201C%2\u201D attribute of the same element, as said here: "
        u"browsers follow \u201C%2\u201D."},
    OwnMessageRow{OwnMessage::AriaRepeatsNative, MessageKind::Warning, 0, kCategoryAttributes,
        u"\u201C%1\u201D repeats what the \u201C%2\u201D attribute says: it can go."},
    OwnMessageRow{OwnMessage::AriaDiscouraged, MessageKind::Warning, 0, kCategoryAttributes,
        u"\u201C%1\u201D should not be used on %2."},
    OwnMessageRow{OwnMessage::AriaDeprecated, MessageKind::Warning, 0, kCategoryAttributes,
        u"\u201C%1\u201D is deprecated: assistive technologies support it poorly."},
    OwnMessageRow{OwnMessage::RoleDeprecated, MessageKind::Warning, 0, kCategoryAttributes,
        u"The role \u201C%1\u201D is deprecated: use a list instead."},
    OwnMessageRow{OwnMessage::RoleNotAllowedHere, MessageKind::Error, 0, kCategoryAttributes,
        u"The role \u201C%1\u201D may not be given to this \u201C%2\u201D: %3"},
    OwnMessageRow{OwnMessage::AriaOnLabelOfControl, MessageKind::Error, 0, kCategoryAttributes,
        u"\u201C%1\u201D may not stand on a \u201Clabel\u201D that labels a form control: such a label has no "
        u"role and no name of its own."},
    OwnMessageRow{OwnMessage::NoFirstLevelHeading, MessageKind::Warning, 0, kCategoryHeadings,
        u"The document has headings, but none of level 1."},
    OwnMessageRow{OwnMessage::EmptyHeading, MessageKind::Warning, 0, kCategoryHeadings,
        u"The heading has no text."},
    OwnMessageRow{OwnMessage::SectionWithoutHeading, MessageKind::Warning, 0, kCategoryHeadings,
        u"This \u201C%1\u201D has no heading: give it one (\u201Ch2\u201D to \u201Ch6\u201D), or use a "
        u"\u201Cdiv\u201D where none is needed."},
    OwnMessageRow{OwnMessage::HtmlWithoutLang, MessageKind::Warning, 0, kCategoryStructure,
        u"The \u201Chtml\u201D start tag has no \u201Clang\u201D attribute to say the document\u2019s language."},
    OwnMessageRow{OwnMessage::ScriptTypeNotNeeded, MessageKind::Warning, 0, kCategoryAttributes,
        u"A script in JavaScript needs no \u201Ctype\u201D attribute: it can go."},
    OwnMessageRow{OwnMessage::StyleTypeNotNeeded, MessageKind::Warning, 0, kCategoryAttributes,
        u"A \u201Cstyle\u201D element needs no \u201Ctype\u201D attribute: it can go."},
    OwnMessageRow{OwnMessage::TextNotNfc, MessageKind::Warning, 0, kCategoryEncoding,
        u"The text here is not in Unicode Normalization Form C: write its characters composed."},
    OwnMessageRow{OwnMessage::MalformedBytes, MessageKind::Error, 0, kCategoryEncoding,
        u"These bytes are not valid %1 and were read as U+FFFD: %2."},
    OwnMessageRow{OwnMessage::NulCharacters, MessageKind::Error, 0, kCategoryEncoding,
        u"The text holds the character U+0000 (NUL), which a page may not hold."},
    OwnMessageRow{OwnMessage::XmlNotWellFormed, MessageKind::Error, 0, kCategoryParse,
        u"The document is not well-formed XML: %1"},
    OwnMessageRow{OwnMessage::XhtmlRootNotInNamespace, MessageKind::Error, 0, kCategoryParse,
        u"The root element \u201C%1\u201D of an XHTML document must be \u201Chtml\u201D in the namespace "
        u"\u201Chttp://www.w3.org/1999/xhtml\u201D."},
    OwnMessageRow{OwnMessage::SvgRootNotInNamespace, MessageKind::Error, 0, kCategoryParse,
        u"The root element \u201C%1\u201D of an SVG document must be \u201Csvg\u201D in the namespace "
        u"\u201Chttp://www.w3.org/2000/svg\u201D."},
    OwnMessageRow{OwnMessage::XhtmlUnknownElement, MessageKind::Error, 0, kCategoryParse,
        u"\u201C%1\u201D is no element of HTML: in XHTML, element names are written in lower case, as HTML "
        u"defines them."},
    OwnMessageRow{OwnMessage::XhtmlNoscript, MessageKind::Error, 0, kCategoryContent,
        u"\u201Cnoscript\u201D may not be used in XHTML, whose parser does not look at scripting: leave it out."},
    OwnMessageRow{OwnMessage::XhtmlAttributeCase, MessageKind::Error, 0, kCategoryParse,
        u"\u201C%1\u201D is no attribute of HTML: in XHTML, attribute names are written in lower case, as HTML "
        u"defines them."},
    OwnMessageRow{OwnMessage::ElementNotDeclared, MessageKind::Error, 0, kCategoryContent,
        u"Element \u201C%1\u201D is not declared in %2, the document type this page names."},
    OwnMessageRow{OwnMessage::AttributeNotDeclared, MessageKind::Error, 0, kCategoryAttributes,
        u"Attribute \u201C%1\u201D is not declared for element \u201C%2\u201D in %3, the document type this page "
        u"names."},
    OwnMessageRow{OwnMessage::JsonNotValid, MessageKind::Error, 0, kCategoryScript,
        u"The content of this \u201Cscript\u201D is not valid JSON: %1."},
    OwnMessageRow{OwnMessage::ImportMapNotObject, MessageKind::Error, 0, kCategoryScript,
        u"An import map must be one JSON object."},
    OwnMessageRow{OwnMessage::ImportMapUnknownKey, MessageKind::Error, 0, kCategoryScript,
        u"An import map may hold only \u201Cimports\u201D, \u201Cscopes\u201D and \u201Cintegrity\u201D, not "
        u"\u201C%1\u201D."},
    OwnMessageRow{OwnMessage::ImportMapValueNotObject, MessageKind::Error, 0, kCategoryScript,
        u"In an import map, the value of %1 must be a JSON object."},
    OwnMessageRow{OwnMessage::ImportMapEmptySpecifier, MessageKind::Error, 0, kCategoryScript,
        u"In an import map, a specifier map may not have an empty key."},
    OwnMessageRow{OwnMessage::ImportMapAddressNotString, MessageKind::Error, 0, kCategoryScript,
        u"In an import map, the address of \u201C%1\u201D must be a string that holds a URL."},
    OwnMessageRow{OwnMessage::ImportMapAddressNotUrl, MessageKind::Error, 0, kCategoryScript,
        u"In an import map, the address \u201C%2\u201D of \u201C%1\u201D is not a URL: %3."},
    OwnMessageRow{OwnMessage::ImportMapSlashMismatch, MessageKind::Error, 0, kCategoryScript,
        u"In an import map, the key \u201C%1\u201D ends with \u201C/\u201D, so its address \u201C%2\u201D must "
        u"end with \u201C/\u201D too."},
    OwnMessageRow{OwnMessage::ImportMapKeyNotUrl, MessageKind::Error, 0, kCategoryScript,
        u"In an import map, the key \u201C%1\u201D of %2 is not a URL: %3."},
    OwnMessageRow{OwnMessage::ImportMapIntegrityNotString, MessageKind::Error, 0, kCategoryScript,
        u"In an import map, the integrity metadata of \u201C%1\u201D must be a string."},
    OwnMessageRow{OwnMessage::ImportMapWithSrc, MessageKind::Error, 0, kCategoryAttributes,
        u"A \u201Cscript\u201D of type \u201Cimportmap\u201D may not have a \u201Csrc\u201D attribute: its map "
        u"stands inside it."},
    OwnMessageRow{OwnMessage::UrlDataFragment, MessageKind::Warning, 0, kCategoryAttributes,
        u"The \u201Cdata:\u201D URL \u201C%1\u201D in attribute \u201C%2\u201D of element \u201C%3\u201D ends "
        u"in a fragment, which such a URL does not take: a \u201C#\u201D that belongs to its data must be escaped."},
    OwnMessageRow{OwnMessage::SourceMediaMatchesAll, MessageKind::Error, 0, kCategoryContent,
        u"This \u201Csource\u201D has no \u201Ctype\u201D and its \u201Cmedia\u201D (\u201C%1\u201D) matches "
        u"every device, so the browser always takes it and never the images after it."},
    OwnMessageRow{OwnMessage::OneOfAttributesRequired, MessageKind::Error, 0, kCategoryAttributes,
        u"Element \u201C%1\u201D needs at least one of the attributes %2."},
    OwnMessageRow{OwnMessage::RubyWithoutAnnotation, MessageKind::Error, 0, kCategoryContent,
        u"Element \u201Cruby\u201D needs an \u201Crt\u201D element that annotates its text."},
    OwnMessageRow{OwnMessage::TitleEmpty, MessageKind::Error, 0, kCategoryContent,
        u"Element \u201Ctitle\u201D is empty: the title of a document must have text."},
    OwnMessageRow{OwnMessage::OptionEmpty, MessageKind::Error, 0, kCategoryContent,
        u"Element \u201Coption\u201D without a \u201Clabel\u201D attribute must have text."},
    OwnMessageRow{OwnMessage::ObsoleteAttributeNotConforming, MessageKind::Error, 0, kCategoryAttributes,
        u"The \u201C%1\u201D attribute on the \u201C%2\u201D element is obsolete and may not be used. %3"},
    OwnMessageRow{OwnMessage::ValueAboveLimit, MessageKind::Error, 0, kCategoryAttributes,
        u"Attribute \u201C%1\u201D is %2, more than \u201C%3\u201D (%4), which it may not exceed."},
    OwnMessageRow{OwnMessage::RubyTextAfterAnnotation, MessageKind::Error, 0, kCategoryContent,
        u"This text of the \u201Cruby\u201D has no \u201Crt\u201D after it: an annotation follows the text it "
        u"annotates."},
    OwnMessageRow{OwnMessage::TableCellsOverlap, MessageKind::Error, 0, kCategoryContent,
        u"This cell overlaps a cell of an earlier row that spans down into it."},
    OwnMessageRow{OwnMessage::TableCellPastRowGroup, MessageKind::Error, 0, kCategoryContent,
        u"This cell spans past the end of its row group (\u201C%1\u201D): it is cut off there."},
    OwnMessageRow{OwnMessage::TableRowEmpty, MessageKind::Error, 0, kCategoryContent,
        u"Row %1 of this \u201C%2\u201D has no cell that begins in it."},
    OwnMessageRow{OwnMessage::TableColumnEmpty, MessageKind::Error, 0, kCategoryContent,
        u"Column %1 of this table has no cell that begins in it."},
    OwnMessageRow{OwnMessage::TableRowNarrower, MessageKind::Warning, 0, kCategoryContent,
        u"This row is %1 columns wide, fewer than the %2 of the table\u2019s first row."},
    OwnMessageRow{OwnMessage::TableRowWider, MessageKind::Warning, 0, kCategoryContent,
        u"This row is %1 columns wide, more than the %2 of the table\u2019s first row."},
    OwnMessageRow{OwnMessage::HeadingOneNotTopLevel, MessageKind::Warning, 0, kCategoryHeadings,
        u"An \u201Ch1\u201D inside \u201C%1\u201D is read as a top-level heading by many tools: give it the "
        u"level of its place (\u201Ch2\u201D to \u201Ch6\u201D)."},
    OwnMessageRow{OwnMessage::ViewportPreventsZoom, MessageKind::Warning, 0, kCategoryAttributes,
        u"The viewport setting \u201C%1\u201D keeps users from zooming the page: leave it out."},
    OwnMessageRow{OwnMessage::PrivateUseCharacters, MessageKind::Warning, 0, kCategoryEncoding,
        u"The document uses characters of the Unicode private use areas, which mean something only by private "
        u"agreement: a document shared publicly should not use them."},
    OwnMessageRow{OwnMessage::CommentNotXml, MessageKind::Warning, 0, kCategoryStructure,
        u"This comment holds \u201C--\u201D, which a comment may not hold in XML: the document cannot be written as "
        u"XHTML as it stands."},
    OwnMessageRow{OwnMessage::TextStartsWithCombining, MessageKind::Warning, 0, kCategoryEncoding,
        u"This text begins with a combining character, which has no character before it to combine with."},
    OwnMessageRow{OwnMessage::ParseStrayEndTag, MessageKind::Error, 0, kCategoryParse,
        u"Stray end tag \u201C%1\u201D."},
    OwnMessageRow{OwnMessage::ParseNoElementInScope, MessageKind::Error, 0, kCategoryParse,
        u"No \u201C%1\u201D element in scope but a \u201C%1\u201D end tag seen."},
    OwnMessageRow{OwnMessage::ParseEndTagViolatesNesting, MessageKind::Error, 0, kCategoryParse,
        u"End tag \u201C%1\u201D violates nesting rules."},
    OwnMessageRow{OwnMessage::ParseEndTagWithOpenElements, MessageKind::Error, 0, kCategoryParse,
        u"End tag \u201C%1\u201D seen, but there were open elements."},
    OwnMessageRow{OwnMessage::ParseEofWithOpenElements, MessageKind::Error, 0, kCategoryParse,
        u"End of file seen and there were open elements."},
    OwnMessageRow{OwnMessage::ParseSameTypeOpen, MessageKind::Error, 0, kCategoryParse,
        u"Start tag \u201C%1\u201D seen but an element of the same type was already open."},
    OwnMessageRow{OwnMessage::ParseStrayStartTag, MessageKind::Error, 0, kCategoryParse,
        u"Stray start tag \u201C%1\u201D."},
    OwnMessageRow{OwnMessage::ParseStartTagInTable, MessageKind::Error, 0, kCategoryParse,
        u"Start tag \u201C%1\u201D seen in \u201Ctable\u201D."},
    OwnMessageRow{OwnMessage::ParseTextInTable, MessageKind::Error, 0, kCategoryParse, kTextNotAllowed},
    OwnMessageRow{OwnMessage::ParseTextAfterBody, MessageKind::Error, 0, kCategoryParse,
        u"Non-space character after body."},
    OwnMessageRow{OwnMessage::ParseDuplicateAttribute, MessageKind::Error, 0, kCategoryParse,
        u"Duplicate attribute \u201C%1\u201D."},
    OwnMessageRow{OwnMessage::ParseNoSpaceBetweenAttributes, MessageKind::Error, 0, kCategoryParse,
        u"No space between attributes."},
    OwnMessageRow{OwnMessage::ParseBadCharInUnquotedValue, MessageKind::Error, 0, kCategoryParse,
        u"\u201C%1\u201D in an unquoted attribute value. Probable causes: Attributes running together or a URL query string in an unquoted attribute value."},
    OwnMessageRow{OwnMessage::ParseRefSurrogate, MessageKind::Error, 0, kCategoryParse,
        u"Character reference expands to a surrogate."},
    OwnMessageRow{OwnMessage::ParseRefZero, MessageKind::Error, 0, kCategoryParse,
        u"Character reference expands to zero."},
    OwnMessageRow{OwnMessage::ParseRefC1, MessageKind::Error, 0, kCategoryParse,
        u"A numeric character reference expanded to the C1 controls range."},
    OwnMessageRow{OwnMessage::ParseRefOutOfRange, MessageKind::Error, 0, kCategoryParse,
        u"Character reference outside the permissible Unicode range."},
    OwnMessageRow{OwnMessage::ParseRefNoSemicolon, MessageKind::Error, 0, kCategoryParse,
        u"Character reference was not terminated by a semicolon."},
    OwnMessageRow{OwnMessage::ParseRefNoDigits, MessageKind::Error, 0, kCategoryParse,
        u"No digits after \u201C%1\u201D."},
    OwnMessageRow{OwnMessage::ParseNamedRefNoSemicolon, MessageKind::Error, 0, kCategoryParse,
        u"Named character reference was not terminated by a semicolon. (Or \u201C&\u201D should have been escaped as \u201C&amp;\u201D.)"},
    OwnMessageRow{OwnMessage::ParseProcessingInstruction, MessageKind::Error, 0, kCategoryParse,
        u"Saw \u201C<?\u201D. Probable cause: Attempt to use an XML processing instruction in HTML. (XML processing instructions are not supported in HTML.)"},
    OwnMessageRow{OwnMessage::ParseEmptyEndTag, MessageKind::Error, 0, kCategoryParse,
        u"Saw \u201C</>\u201D. Probable causes: Unescaped \u201C<\u201D (escape as \u201C&lt;\u201D) or mistyped end tag."},
    OwnMessageRow{OwnMessage::ParseSelfClosingNonVoid, MessageKind::Error, 0, kCategoryParse,
        u"Self-closing syntax (\u201C/>\u201D) used on a non-void HTML element. Ignoring the slash and treating as a start tag."},
    OwnMessageRow{OwnMessage::ParseForbiddenCodePoint, MessageKind::Error, 0, kCategoryParse,
        u"Forbidden code point U+%1."},
    OwnMessageRow{OwnMessage::ParseEofInTag, MessageKind::Error, 0, kCategoryParse,
        u"End of file reached inside a tag: the tag is ignored."},
    OwnMessageRow{OwnMessage::ParseEofInComment, MessageKind::Error, 0, kCategoryParse,
        u"End of file inside comment."},
    OwnMessageRow{OwnMessage::ParseEofInDoctype, MessageKind::Error, 0, kCategoryParse,
        u"End of file inside doctype."},
    OwnMessageRow{OwnMessage::ParseEofInRawText, MessageKind::Error, 0, kCategoryParse,
        u"End of file seen when expecting text or an end tag."},
    OwnMessageRow{OwnMessage::ParseBadDoctype, MessageKind::Error, 0, kCategoryParse,
        u"Bad doctype: expected \u201C<!DOCTYPE html>\u201D."},
    OwnMessageRow{OwnMessage::ParseBadTagName, MessageKind::Error, 0, kCategoryParse,
        u"Bad character \u201C%1\u201D after \u201C<\u201D. Probable cause: Unescaped \u201C<\u201D. Try escaping it as \u201C&lt;\u201D."},
    OwnMessageRow{OwnMessage::ParseBadAttributeName, MessageKind::Error, 0, kCategoryParse,
        u"Bad character \u201C%1\u201D in an attribute name. Probable cause: Missing \u201C=\u201D or quotes."},
    OwnMessageRow{OwnMessage::ParseIncorrectComment, MessageKind::Error, 0, kCategoryParse,
        u"Bogus comment."},
    OwnMessageRow{OwnMessage::ParseUnexpectedStartTag, MessageKind::Error, 0, kCategoryParse,
        u"Start tag \u201C%1\u201D not allowed here."},
    OwnMessageRow{OwnMessage::ParseUnexpectedEndTag, MessageKind::Error, 0, kCategoryParse,
        u"End tag \u201C%1\u201D not allowed here."},
    OwnMessageRow{OwnMessage::ParseUnexpectedText, MessageKind::Error, 0, kCategoryParse,
        u"Text not allowed here."},
    OwnMessageRow{OwnMessage::ParseNullCharacter, MessageKind::Error, 0, kCategoryParse,
        u"Saw U+0000 in stream."},
    OwnMessageRow{OwnMessage::ParseCellInTableBody, MessageKind::Error, 0, kCategoryParse,
        u"\u201C%1\u201D start tag in table body."},
    OwnMessageRow{OwnMessage::ParseUnclosedElement, MessageKind::Error, 0, kCategoryParse,
        u"Unclosed element \u201C%1\u201D."},
    OwnMessageRow{OwnMessage::ParseEndTagWithAttributes, MessageKind::Error, 0, kCategoryParse,
        u"End tag had attributes."},
    OwnMessageRow{OwnMessage::ParseTextFosterParented, MessageKind::Error, 0, kCategoryParse,
        u"Misplaced non-space characters inside a table."},
    OwnMessageRow{OwnMessage::ParseStrayDoctype, MessageKind::Error, 0, kCategoryParse,
        u"Stray doctype: a doctype may stand only at the start of the document."},
    OwnMessageRow{OwnMessage::ElementNotAllowedAsChild, MessageKind::Error, 0, kCategoryContent,
        u"Element \u201C%1\u201D not allowed as child of element \u201C%2\u201D in this context. (Suppressing further errors from this subtree.)"},
    OwnMessageRow{OwnMessage::InteractiveDescendant, MessageKind::Error, 0, kCategoryContent,
        u"The element \u201C%1\u201D must not appear as a descendant of the \u201C%2\u201D element."},
    OwnMessageRow{OwnMessage::BadAttributeValue, MessageKind::Error, 0, kCategoryAttributes,
        u"Bad value \u201C%1\u201D for attribute \u201C%2\u201D on element \u201C%3\u201D."},
    OwnMessageRow{OwnMessage::BadAttributeValueWhy, MessageKind::Error, 0, kCategoryAttributes,
        u"Bad value \u201C%1\u201D for attribute \u201C%2\u201D on element \u201C%3\u201D: %4"},
    OwnMessageRow{OwnMessage::MissingRequiredAttribute, MessageKind::Error, 0, kCategoryAttributes,
        u"Element \u201C%1\u201D is missing required attribute \u201C%2\u201D."},
    OwnMessageRow{OwnMessage::ObsoleteAttribute, MessageKind::Warning, 0, kCategoryAttributes,
        u"The \u201C%1\u201D attribute on the \u201C%2\u201D element is obsolete. %3"},
    OwnMessageRow{OwnMessage::ObsoleteElement, MessageKind::Error, 0, kCategoryContent,
        u"The \u201C%1\u201D element is obsolete. %2"},
    OwnMessageRow{OwnMessage::MissingAncestor, MessageKind::Error, 0, kCategoryContent,
        u"The \u201C%1\u201D element must have a \u201C%2\u201D ancestor."},
    OwnMessageRow{OwnMessage::TooManyDescendants, MessageKind::Error, 0, kCategoryContent,
        u"The \u201C%1\u201D element may contain at most one %2 descendant."},
    OwnMessageRow{OwnMessage::FigureCaptionInside, MessageKind::Error, 0, kCategoryContent,
        u"Element \u201Cfigcaption\u201D must be the first or the last child of its \u201Cfigure\u201D, not stand "
        u"amid its content."},
    OwnMessageRow{OwnMessage::FigureSecondCaption, MessageKind::Error, 0, kCategoryContent,
        u"A \u201Cfigure\u201D has one caption: this second \u201Cfigcaption\u201D is one too many."},
    OwnMessageRow{OwnMessage::IframeNotEmpty, MessageKind::Error, 0, kCategoryContent,
        u"Element \u201Ciframe\u201D must be empty: browsers show the framed document, never what stands inside "
        u"the element."},
    OwnMessageRow{OwnMessage::MissingRequiredChild, MessageKind::Error, 0, kCategoryContent,
        u"Element \u201C%1\u201D is missing a required instance of child element \u201C%2\u201D."},
    OwnMessageRow{OwnMessage::ListItemTextNotAllowed, MessageKind::Error, 0, kCategoryContent, kTextNotAllowed},
    OwnMessageRow{OwnMessage::RoleTokensUnknown, MessageKind::Error, 0, kCategoryAttributes,
        u"The \u201Crole\u201D attribute on element \u201C%1\u201D holds %2, which browsers skip: only ARIA roles "
        u"that are not abstract count."},
    OwnMessageRow{OwnMessage::XmlLangWithoutLang, MessageKind::Error, 0, kCategoryAttributes,
        u"The \u201Cxml:lang\u201D attribute on element \u201C%1\u201D needs a \u201Clang\u201D attribute of the "
        u"same value beside it."},
    OwnMessageRow{OwnMessage::LabelForNoControl, MessageKind::Error, 0, kCategoryAttributes,
        u"The \u201Cfor\u201D attribute of element \u201C%1\u201D must name the id of a form control that is not "
        u"hidden, and \u201C%2\u201D is none."},
    OwnMessageRow{OwnMessage::ListNoDatalist, MessageKind::Error, 0, kCategoryAttributes,
        u"The \u201Clist\u201D attribute of element \u201C%1\u201D must name the id of a \u201Cdatalist\u201D "
        u"element, and \u201C%2\u201D is none."},
    OwnMessageRow{OwnMessage::FormNoForm, MessageKind::Error, 0, kCategoryAttributes,
        u"The \u201Cform\u201D attribute of element \u201C%1\u201D must name the id of a \u201Cform\u201D "
        u"element, and \u201C%2\u201D is none."},
    OwnMessageRow{OwnMessage::HeadersNoHeaderCell, MessageKind::Error, 0, kCategoryAttributes,
        u"The \u201Cheaders\u201D attribute of element \u201C%1\u201D names the id \u201C%2\u201D, which no "
        u"\u201Cth\u201D element of the same table has."},
    OwnMessageRow{OwnMessage::UsemapNoMap, MessageKind::Error, 0, kCategoryAttributes,
        u"The \u201Cusemap\u201D attribute of element \u201C%1\u201D names the map \u201C%2\u201D, but no "
        u"\u201Cmap\u201D element has that \u201Cname\u201D."},
    OwnMessageRow{OwnMessage::IdReferenceNoElement, MessageKind::Error, 0, kCategoryAttributes,
        u"The \u201C%3\u201D attribute of element \u201C%1\u201D names the id \u201C%2\u201D, which no element "
        u"of the document has."},
    OwnMessageRow{OwnMessage::LabelControlNotNamed, MessageKind::Error, 0, kCategoryAttributes,
        u"The \u201C%1\u201D element stands in a \u201Clabel\u201D whose \u201Cfor\u201D names \u201C%2\u201D: a "
        u"form control inside that label must have this id."},
    OwnMessageRow{OwnMessage::ValueLikelyMistaken, MessageKind::Warning, 0, kCategoryAttributes,
        u"The value \u201C%1\u201D of attribute \u201C%2\u201D on element \u201C%3\u201D is allowed, but likely a "
        u"mistake: %4"},
    OwnMessageRow{OwnMessage::AttributeNotAllowedHere, MessageKind::Error, 0, kCategoryAttributes,
        u"Element \u201C%2\u201D cannot have attribute \u201C%1\u201D here: %3"},
    OwnMessageRow{OwnMessage::AttributeNeedsAnother, MessageKind::Error, 0, kCategoryAttributes,
        u"Attribute \u201C%1\u201D on element \u201C%2\u201D needs attribute \u201C%3\u201D beside it: %4"},
    OwnMessageRow{OwnMessage::ImageWithoutSource, MessageKind::Error, 0, kCategoryAttributes,
        u"Element \u201Cimg\u201D names no image: give it a \u201Csrc\u201D or a \u201Csrcset\u201D attribute."},
    OwnMessageRow{OwnMessage::PictureWithoutImg, MessageKind::Error, 0, kCategoryContent,
        u"Element \u201Cpicture\u201D needs one \u201Cimg\u201D element, after its \u201Csource\u201D elements."},
    OwnMessageRow{OwnMessage::PictureHoldsText, MessageKind::Error, 0, kCategoryContent,
        u"Element \u201Cpicture\u201D cannot hold text, only \u201Csource\u201D elements, one \u201Cimg\u201D "
        u"element and scripts."},
    OwnMessageRow{OwnMessage::SourceWithoutCondition, MessageKind::Error, 0, kCategoryContent,
        u"This \u201Csource\u201D has neither \u201Cmedia\u201D nor \u201Ctype\u201D, so the browser always takes "
        u"it and never the images after it."},
    OwnMessageRow{OwnMessage::CustomDataNameNotXml, MessageKind::Error, 0, kCategoryAttributes,
        u"The name of attribute \u201C%1\u201D on element \u201C%2\u201D is not a name XML allows: %3"},
    OwnMessageRow{OwnMessage::UrlInvalid, MessageKind::Error, 0, kCategoryAttributes,
        u"The URL \u201C%1\u201D in attribute \u201C%2\u201D of element \u201C%3\u201D is not valid: %4."},
    OwnMessageRow{OwnMessage::UrlEmpty, MessageKind::Error, 0, kCategoryAttributes,
        u"Attribute \u201C%2\u201D of element \u201C%3\u201D must hold a URL, and it is empty."},
    OwnMessageRow{OwnMessage::UrlNotAbsolute, MessageKind::Error, 0, kCategoryAttributes,
        u"Attribute \u201C%2\u201D of element \u201C%3\u201D needs an absolute URL, with a scheme such as "
        u"\u201Chttps:\u201D, and \u201C%1\u201D has none."},
    OwnMessageRow{OwnMessage::UrlNotHttp, MessageKind::Error, 0, kCategoryAttributes,
        u"Attribute \u201C%2\u201D of element \u201C%3\u201D may list only absolute \u201Chttp:\u201D and "
        u"\u201Chttps:\u201D URLs, and \u201C%1\u201D is not one."},
    OwnMessageRow{OwnMessage::MetaCharsetNotInHead, MessageKind::Error, 0, kCategoryEncoding,
        u"Attribute \u201Ccharset\u201D not allowed on element \u201Cmeta\u201D at this point."},
    OwnMessageRow{OwnMessage::MetaCharsetAfter1024Bytes, MessageKind::Error, 0, kCategoryEncoding,
        u"A \u201Ccharset\u201D attribute on a \u201Cmeta\u201D element found after the first 1024 bytes."},
    OwnMessageRow{OwnMessage::SecondCharsetDeclaration, MessageKind::Error, 0, kCategoryEncoding,
        u"A document must not include more than one character encoding declaration."},
    OwnMessageRow{OwnMessage::CharsetNotUtf8, MessageKind::Error, 0, kCategoryEncoding,
        u"Bad value \u201C%1\u201D for attribute \u201C%2\u201D on element \u201Cmeta\u201D: \u201Cutf-8\u201D is the only allowed value."},
    OwnMessageRow{OwnMessage::BomDisagreesWithDeclaration, MessageKind::Error, 0, kCategoryEncoding,
        u"Internal encoding declaration \u201C%1\u201D disagrees with the actual encoding of the document (\u201C%2\u201D)."},
    OwnMessageRow{OwnMessage::StyleRuleInBody, MessageKind::Error, 0, kCategoryContent,
        u"Style rule \u201C%1\u201D not allowed outside an \u201C@scope\u201D rule in a \u201Cstyle\u201D element in \u201Cbody\u201D."},
    OwnMessageRow{OwnMessage::StyleImportInBody, MessageKind::Error, 0, kCategoryContent,
        u"Rule \u201C@import\u201D not allowed in a \u201Cstyle\u201D element in \u201Cbody\u201D."},
    OwnMessageRow{OwnMessage::StyleScopeStartInBody, MessageKind::Error, 0, kCategoryContent,
        u"Rule \u201C@scope\u201D with a scope start (\u201C%1\u201D) not allowed outside another \u201C@scope\u201D rule in a \u201Cstyle\u201D element in \u201Cbody\u201D."},
    OwnMessageRow{OwnMessage::LinkInBody, MessageKind::Error, 0, kCategoryContent,
        u"A \u201Clink\u201D element must not appear as a descendant of a \u201Cbody\u201D element unless the \u201Clink\u201D element has an \u201Citemprop\u201D attribute or has a \u201Crel\u201D attribute whose value contains \u201Cdns-prefetch\u201D, \u201Cmodulepreload\u201D, \u201Cpingback\u201D, \u201Cpreconnect\u201D, \u201Cprefetch\u201D, \u201Cpreload\u201D, \u201Cprerender\u201D, or \u201Cstylesheet\u201D."},
    OwnMessageRow{OwnMessage::MetaInBody, MessageKind::Error, 0, kCategoryContent,
        u"Element \u201Cmeta\u201D is missing one or more of the following attributes: \u201Citemprop\u201D, \u201Cproperty\u201D."},
    OwnMessageRow{OwnMessage::ForbiddenDescendant, MessageKind::Error, 0, kCategoryContent,
        u"The element \u201C%1\u201D must not appear as a descendant of the \u201C%2\u201D element."},
    OwnMessageRow{OwnMessage::MainForbiddenDescendant, MessageKind::Error, 0, kCategoryContent,
        u"The \u201Cmain\u201D element must not appear as a descendant of the \u201C%1\u201D element."},
    OwnMessageRow{OwnMessage::ForeignUnknownElement, MessageKind::Error, 0, kCategoryForeign,
        u"\u201C%1\u201D is not an element of %2."},
    OwnMessageRow{OwnMessage::ForeignChildNotAllowed, MessageKind::Error, 0, kCategoryForeign,
        u"The %3 element \u201C%1\u201D may not stand as a child of \u201C%2\u201D."},
    OwnMessageRow{OwnMessage::ForeignAttributeNotAllowed, MessageKind::Error, 0, kCategoryForeign,
        u"The %3 element \u201C%1\u201D takes no attribute \u201C%2\u201D."},
    OwnMessageRow{OwnMessage::ForeignMissingAttribute, MessageKind::Error, 0, kCategoryForeign,
        u"The %3 element \u201C%1\u201D is missing its required attribute \u201C%2\u201D."},
    OwnMessageRow{OwnMessage::ForeignChildRepeated, MessageKind::Error, 0, kCategoryForeign,
        u"The %3 element \u201C%2\u201D may hold one \u201C%1\u201D at most."},
    OwnMessageRow{OwnMessage::ForeignTextNotAllowed, MessageKind::Error, 0, kCategoryForeign, kTextNotAllowed},
    OwnMessageRow{OwnMessage::ForeignObsoleteValue, MessageKind::Warning, 0, kCategoryForeign,
        u"Obsolete value \u201C%1\u201D for attribute \u201C%2\u201D on element \u201C%3\u201D: %4"},
    OwnMessageRow{OwnMessage::SpellingUnknownWord, MessageKind::Warning, 0, kCategorySpelling,
        u"The word \"%1\" may be misspelled."},
    OwnMessageRow{OwnMessage::TooManyMessages, MessageKind::Message, 0, kCategoryGeneral,
        u"Too many messages: the rest of this document's messages are not shown."},
    OwnMessageRow{OwnMessage::NestingTooDeep, MessageKind::Error, 0, kCategoryGeneral,
        u"Elements are nested more than %1 levels deep: the markup of this document was not checked."},
    OwnMessageRow{OwnMessage::TooManyAttributes, MessageKind::Error, 0, kCategoryGeneral,
        u"This tag has more than %1 attributes: the markup of this document was not checked."},
    OwnMessageRow{OwnMessage::TooManyElements, MessageKind::Error, 0, kCategoryGeneral,
        u"The document has more than %1 elements: its markup was not checked."},
    OwnMessageRow{OwnMessage::CheckTimeUp, MessageKind::Error, 0, kCategoryGeneral,
        u"Checking stopped after %1 s: only the messages found until then are shown."},
    OwnMessageRow{OwnMessage::CheckStopped, MessageKind::Error, 0, kCategoryGeneral,
        u"Checking was stopped: only the messages found until then are shown."},
    OwnMessageRow{OwnMessage::CheckOutOfMemory, MessageKind::Error, 0, kCategoryGeneral,
        u"Checking stopped: the markup needs more than the %1 MB the check may use. Only the messages found until then "
        u"are shown."},
    OwnMessageRow{OwnMessage::ParserReportsWithoutEnd, MessageKind::Error, 0, kCategoryGeneral,
        u"Checking stopped: the HTML parser reported the same problems again and again without end. Only the "
        u"messages found until then are shown."},
    OwnMessageRow{OwnMessage::EncodingNotAllowed, MessageKind::Error, 0, kCategoryGeneral,
        u"The encoding \"%1\" may not be used by web pages: the document was read as %2."},
};

// Finds the row of a code by walking the table from the start, so the cost grows with the number
// of rows and, if a code stood there twice, the first row would win. The reference points into a
// constant table and stays valid after the call.
const OwnMessageRow &rowOf(OwnMessage which)
{
    for (const auto &row : kOwnMessages)
        if (row.which == which)
            return row;
    // A code without a row gets the last row, which is EncodingNotAllowed as the table stands, so
    // callers receive a usable row and need no check. Give every new OwnMessage a row of its own,
    // or it is shown with that text; and mind that a row added at the very end becomes the new
    // fallback.
    return kOwnMessages.back();
}

/// Override codes: 1 error, 2 warning, 3 comment, 4 message, else default.
bool overriddenKind(int code, MessageKind &kind)
{
    // Indexed by code minus 1, so the order of these four entries is the mapping itself: code 3
    // reads index 2, which is Comment. It does not depend on the numeric values of MessageKind and
    // must not be reordered to match them.
    static constexpr MessageKind kByCode[] = {
        MessageKind::Error, MessageKind::Warning, MessageKind::Comment, MessageKind::Message};
    // This test keeps the index below within 0 to 3. For any other code, such as 0 or 5, kind is
    // left as it was, which is how "default" works: the caller's value simply stands.
    if (code < 1 || code > 4)
        return false;
    kind = kByCode[code - 1];
    return true;
}

} // namespace

// Gives numbers the string form that formatText takes, for rows such as HeadingLevelSkipped or
// TableRowNarrower. A negative value keeps its minus sign: -5 becomes u"-5". The caller has to
// keep the returned string alive while a view of it is in use.
std::u16string toDecimal(long long value)
{
    const std::string digits = std::to_string(value);
    // std::to_string yields ASCII digits and perhaps a minus sign, so widening char by char gives
    // the right UTF-16. The same step would be wrong for text with characters beyond ASCII.
    return std::u16string(digits.begin(), digits.end());
}

// Builds the text in one pass over format, copying characters and putting in arguments where a
// placeholder stands. Inserted arguments are not scanned again, so a page's own text holding "%2"
// comes out unchanged. With the format u"\"%1\" lacks \"%2\"" and the arguments "a" and "b" the
// result is "a" lacks "b", with the quotes of the format kept.
std::u16string formatText(std::u16string_view format, std::initializer_list<std::u16string_view> args)
{
    std::u16string out;
    // The 32 extra units are room for short arguments. Longer ones make the string grow, so this
    // affects speed and not the result.
    out.reserve(format.size() + 32);
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        // The length is tested before the next character is read, so a "%" at the very end is
        // copied as plain text. Just one digit counts: "%10" is argument 1 followed by "0", and
        // "%0" is no placeholder. There is no escape either: in "%%1" the first "%" is copied and
        // the "%1" after it is replaced.
        if (c == u'%' && i + 1 < format.size() && format[i + 1] >= u'1' && format[i + 1] <= u'9') {
            const size_t index = static_cast<size_t>(format[i + 1] - u'1');
            // A placeholder without an argument vanishes from the text instead of reading past the
            // list. With two arguments, "%3" has index 2, which is not below 2, so nothing is
            // appended. Surplus arguments are ignored in the same way, without any sign of a
            // mismatch.
            if (index < args.size())
                out.append(*(args.begin() + index));
            // Steps from the "%" onto its digit; the loop's own increment then steps past the
            // digit. Without this line the digit would be printed after the argument.
            ++i;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Stores what later calls work with, and takes a copy of the kind mask in reportKinds_ so that the
// mode can narrow it without touching the options. The output vector need not be empty: entries
// already in it count towards the limit in add.
MessageSink::MessageSink(const CheckOptions &options, const TextMap &map, std::vector<CheckMessage> &out)
    : options_(options)
    , map_(map)
    , out_(out)
    , reportKinds_(options.reportKinds)
{
    // Mode 1 cuts the mask down to kReportError. Being an AND, it can clear bits but not set them:
    // if the options leave errors out of reportKinds, this mode does not bring them back.
    if (options.mode == 1)
        reportKinds_ &= kReportError;
}

// Decides whether a message with this id is wanted. On entry kind must hold the default kind from
// the table; on a true return it holds the kind to report, which may differ. On a false return
// kind may have been changed as well, so callers should not use it then.
bool MessageSink::accept(int id, MessageKind &kind)
{
    // After the limit is reached nothing more can be added, so the callbacks are not asked any
    // more.
    if (capped_)
        return false;
    // Without an idEnabled callback all ids count as enabled. The test for the callback comes
    // first because it is optional.
    if (options_.idEnabled && !options_.idEnabled(id))
        return false;
    // The override has to come before the mask is tested, so that the mask judges the new kind. A
    // warning raised to an error by code 1 is then kept where errors alone are reported, and an
    // error lowered to a comment by code 3 is dropped there. The result of overriddenKind is not
    // needed: on a code it does not know, kind keeps the table's value.
    if (options_.typeOverride)
        overriddenKind(options_.typeOverride(id), kind);
    // The mask has one bit per kind, at the position of the enumerator's value: a kind with the
    // value 2 is tested against bit 4. The values of MessageKind and the report masks must
    // therefore be changed together.
    return (reportKinds_ & (1u << static_cast<int>(kind))) != 0;
}

// Tells whether add would let this problem through its filters at this moment, without adding
// anything, so a caller can skip work whose result would be dropped. It runs the same callbacks as
// add does. A true answer is no promise that the message is stored: if the vector has just become
// full, the next add puts the closing notice there instead.
bool MessageSink::accepts(OwnMessage which)
{
    // A local copy, since accept writes to its argument. The overridden kind is thrown away here
    // and worked out again in add.
    MessageKind kind = rowOf(which).kind;
    return accept(static_cast<int>(which), kind);
}

// Builds a message that belongs to no place in the text: line, character and span are not set and
// keep the defaults of CheckMessage. It does not go through a sink, so neither the enabled ids nor
// the overrides nor the kind mask apply, and the kind is the one in the table. A caller who wants
// those filters has to apply them itself.
CheckMessage unplacedMessage(OwnMessage which, std::initializer_list<std::u16string_view> args)
{
    const auto &row = rowOf(which);
    CheckMessage message;
    message.kind = row.kind;
    // Taken from the row found and not from the argument, so that the id matches the text even
    // when rowOf has fallen back on its last row.
    message.id = static_cast<int>(row.which);
    message.text = formatText(row.format, args);
    // Messages from this table have one wording, so both text fields get the same string. It is
    // set after text because it copies the finished result.
    message.exactText = message.text;
    message.category = row.category;
    message.groupBits = row.groupBits;
    message.flags = ownMessageFlags(which);
    // Set here alone: messages built by MessageSink::add leave this field at its default. It fits
    // a notice such as TooManyMessages, which is put in the output without asking the idEnabled
    // callback.
    message.canBeDisabled = false;
    return message;
}

// The one way into the output vector, used by the other add as well, so the limit holds for both.
// A message passed here directly is not checked against the enabled ids, the overrides or the kind
// mask; whoever builds it has to see to that first. It is moved from only when it is really
// stored.
void MessageSink::add(CheckMessage &&message)
{
    // Has to come before the size test: once the notice is in, the vector is still at or over the
    // limit, and each further call would append another notice.
    if (capped_)
        return;
    // Counts what is in the vector, not what this sink has added. With a limit of N, the first N
    // messages fill the indexes 0 to N - 1. The next call finds size N, drops its message and puts
    // the notice at index N, so the vector ends with N + 1 entries. Exactly N messages bring no
    // notice, since nothing was left out.
    if (out_.size() >= kMaxMessages) {
        capped_ = true;
        // Appended straight to the vector, because going through add would be stopped by the flag
        // just set. It also skips accept, so the notice appears even when the options report
        // errors alone: a user must be able to see that the list is not complete.
        out_.push_back(unplacedMessage(OwnMessage::TooManyMessages));
        return;
    }
    out_.push_back(std::move(message));
}

// Filters first and builds afterwards, so a problem nobody wants costs neither a position lookup
// nor any text. The arguments are views and are copied into the text during the call, so they need
// to live no longer than that. The offset is one into the text that map_ describes, and span is
// stored as given.
void MessageSink::add(OwnMessage which, size_t offset, int span, std::initializer_list<std::u16string_view> args)
{
    const auto &row = rowOf(which);
    // A copy, because accept may replace it while the row is constant and shared by all later
    // messages of this code.
    MessageKind kind = row.kind;
    if (!accept(static_cast<int>(which), kind))
        return;
    CheckMessage message;
    // Uses the kind that accept settled on. Taking row.kind here would lose the caller's override.
    message.kind = kind;
    // The map turns the offset into a line and a character, so callers can work with plain offsets
    // and need not count lines.
    const TextPosition at = map_.position(offset);
    message.line = at.line;
    message.character = at.character;
    message.span = span;
    message.id = static_cast<int>(which);
    message.text = formatText(row.format, args);
    message.exactText = message.text;
    message.category = row.category;
    message.groupBits = row.groupBits;
    message.flags = ownMessageFlags(which);
    // Hands over to the other overload for the limit. accept has already returned false if the cap
    // was reached earlier, but this very message may be the one that reaches it and is replaced by
    // the notice.
    add(std::move(message));
}

// Reports a problem at the first place it is found and ignores it from then on, for as long as
// this sink lives. The list of codes seen belongs to this method: add does not read or fill it, so
// calling add with the same code still gives a further message.
void MessageSink::addOnce(OwnMessage which, size_t offset)
{
    // A linear search is enough, since once_ holds a code at most once and so cannot grow beyond
    // the number of different codes passed in.
    if (std::find(once_.begin(), once_.end(), which) != once_.end())
        return;
    // Noted before add is called and whatever add decides. If the message is filtered out the
    // first time, later calls for this code do not try again, even at another offset.
    once_.push_back(which);
    // Passes no arguments and a span of 0. This suits rows whose text has no placeholders, such as
    // NulCharacters; in other rows formatText would leave out the "%1" and with it a part of the
    // sentence.
    add(which, offset, 0);
}

} // namespace qx::engine
