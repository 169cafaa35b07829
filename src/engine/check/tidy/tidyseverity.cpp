#include "engine/check/tidy/tidyseverity.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace qx::engine {

namespace {

constexpr TidySeverity E = TidySeverity::Error;
constexpr TidySeverity W = TidySeverity::Warning;
constexpr TidySeverity D = TidySeverity::Dropped;
constexpr TidySeverity P = TidySeverity::Parser;

// Sorted by key. Every report key of libtidy's report list has a row;
// accessibility reports are warnings of their own group and have none.
constexpr TidyReportRule kRules[] = {
    // A repair: libtidy added a charset declaration.
    {"ADDED_MISSING_CHARSET", D, D, nullptr},
    // The engine's own check compares every id exactly.
    {"ANCHOR_NOT_UNIQUE", D, D, nullptr},
    // "&apos;" is valid HTML5 and XHTML; HTML 4.01 lacks it.
    {"APOS_UNDEFINED", D, W, nullptr},
    {"ATTRIBUTE_IS_NOT_ALLOWED", E, E, u"Attribute \u201C%2\u201D is not allowed on element \u201C%1\u201D."},
    {"ATTRIBUTE_VALUE_REPLACED", D, D, nullptr},
    {"ATTR_VALUE_NOT_LCASE", D, W, nullptr},
    // The URL check (urlcheck.h) parses URLs in HTML5 documents as browsers do.
    {"BACKSLASH_IN_URI", D, E, nullptr},
    {"BAD_ATTRIBUTE_VALUE", E, E, u"Bad value \u201C%3\u201D for attribute \u201C%2\u201D on element \u201C%1\u201D."},
    {"BAD_ATTRIBUTE_VALUE_REPLACED", E, E,
        u"Bad value \u201C%3\u201D for attribute \u201C%2\u201D on element \u201C%1\u201D."},
    // "</" inside a script is fine in HTML5 unless it ends the script.
    {"BAD_CDATA_CONTENT", D, W, nullptr},
    {"BAD_SUMMARY_HTML5", E, E, nullptr},
    {"BAD_SURROGATE_LEAD", P, E, nullptr},
    {"BAD_SURROGATE_PAIR", P, E, nullptr},
    {"BAD_SURROGATE_TAIL", P, E, nullptr},
    {"CANT_BE_NESTED", P, E, u"Element \u201C%1\u201D cannot be nested inside another \u201C%1\u201D."},
    {"COERCE_TO_ENDTAG", P, E, u"Start tag \u201C%1\u201D where the end tag \u201C/%2\u201D was probably meant."},
    {"CONTENT_AFTER_BODY", E, E, u"Content after the end of the \u201Cbody\u201D element."},
    // Custom elements are valid HTML5.
    {"CUSTOM_TAG_DETECTED", D, D, nullptr},
    {"DISCARDING_UNEXPECTED", P, E, u"Stray end tag \u201C%1\u201D."},
    {"DOCTYPE_AFTER_TAGS", E, E, nullptr},
    {"DUPLICATE_FRAMESET", E, E, nullptr},
    {"ELEMENT_NOT_EMPTY", E, E, u"Element \u201C%1\u201D is not empty or not closed."},
    {"ELEMENT_VERS_MISMATCH_ERROR", E, E, nullptr},
    {"ELEMENT_VERS_MISMATCH_WARN", W, W, nullptr},
    {"ENCODING_MISMATCH", W, W, nullptr},
    {"ESCAPED_ILLEGAL_URI", D, E, nullptr},
    {"FILE_CANT_OPEN", D, D, nullptr},
    {"FILE_CANT_OPEN_CFG", D, D, nullptr},
    {"FILE_NOT_FILE", D, D, nullptr},
    {"FIXED_BACKSLASH", D, E, nullptr},
    {"FOUND_STYLE_IN_BODY", E, W, u"Element \u201Cstyle\u201D is not allowed in \u201Cbody\u201D."},
    // HTML5 lets an "a" name differ from its own id (only not another element's); older types do not.
    {"ID_NAME_MISMATCH", D, E, nullptr},
    {"ILLEGAL_NESTING", E, E, u"Element \u201C%1\u201D must not be nested here."},
    // Non-ASCII characters are valid in the URLs of HTML5 documents.
    {"ILLEGAL_URI_CODEPOINT", D, E, nullptr},
    {"ILLEGAL_URI_REFERENCE", D, E, nullptr},
    {"INSERTING_AUTO_ATTRIBUTE", D, D, nullptr},
    {"INSERTING_TAG", P, E, u"An element \u201C%1\u201D is missing around this content."},
    {"INVALID_ATTRIBUTE", E, E, nullptr},
    {"INVALID_NCR", P, E, nullptr},
    {"INVALID_SGML_CHARS", P, E, nullptr},
    {"INVALID_UTF16", E, E, nullptr},
    {"INVALID_UTF8", E, E, nullptr},
    {"INVALID_XML_ID", D, W, nullptr},
    {"JOINING_ATTRIBUTE", P, E, u"Duplicate attribute \u201C%2\u201D on element \u201C%1\u201D."},
    {"MALFORMED_COMMENT", E, E, nullptr},
    {"MALFORMED_COMMENT_DROPPING", E, E, nullptr},
    {"MALFORMED_COMMENT_EOS", P, E, nullptr},
    // Adjacent hyphens inside a comment are valid HTML5.
    {"MALFORMED_COMMENT_WARN", D, W, nullptr},
    {"MALFORMED_DOCTYPE", E, E, nullptr},
    {"MISMATCHED_ATTRIBUTE_ERROR", E, E, u"Attribute \u201C%2\u201D is not allowed on element \u201C%1\u201D."},
    {"MISMATCHED_ATTRIBUTE_WARN", E, W, u"Attribute \u201C%2\u201D is not allowed on element \u201C%1\u201D."},
    {"MISSING_ATTRIBUTE", E, E, u"Element \u201C%1\u201D lacks the required attribute \u201C%2\u201D."},
    // An empty value ("href=\"\"") or none at all is valid for most attributes.
    {"MISSING_ATTR_VALUE", D, W, nullptr},
    {"MISSING_DOCTYPE", E, W, u"The document has no doctype: HTML documents start with \u201C<!DOCTYPE html>\u201D."},
    {"MISSING_ENDTAG_BEFORE", P, E, u"Element \u201C%1\u201D is not closed before \u201C%2\u201D."},
    {"MISSING_ENDTAG_FOR", P, E, u"Element \u201C%1\u201D is not closed."},
    // An end tag the standard lets a page leave out.
    {"MISSING_ENDTAG_OPTIONAL", D, D, nullptr},
    {"MISSING_IMAGEMAP", W, W, nullptr},
    {"MISSING_QUOTEMARK", E, E, u"The value of an attribute of element \u201C%1\u201D lacks its closing quote."},
    // Unquoted values are valid HTML5: the HTML standard's parser reports the characters they may not hold.
    {"MISSING_QUOTEMARK_OPEN", P, E, nullptr},
    {"MISSING_SEMICOLON", P, W, nullptr},
    {"MISSING_SEMICOLON_NCR", P, E, nullptr},
    {"MISSING_STARTTAG", P, E, u"End tag \u201C/%1\u201D without its start tag."},
    {"MISSING_TITLE_ELEMENT", E, E, u"The document has no \u201Ctitle\u201D element."},
    {"MOVED_STYLE_TO_HEAD", D, D, nullptr},
    {"NESTED_EMPHASIS", W, W, u"Element \u201C%1\u201D is nested inside another \u201C%1\u201D."},
    {"NESTED_QUOTATION", W, W, nullptr},
    {"NEWLINE_IN_URI", D, E, nullptr},
    {"NOFRAMES_CONTENT", W, W, nullptr},
    {"NON_MATCHING_ENDTAG", P, E, u"Unexpected end tag \u201C%1\u201D: it does not close the open element."},
    {"OBSOLETE_ELEMENT", E, W, u"Element \u201C%1\u201D is obsolete."},
    {"OPTION_REMOVED", D, D, nullptr},
    {"OPTION_REMOVED_APPLIED", D, D, nullptr},
    {"OPTION_REMOVED_UNAPPLIED", D, D, nullptr},
    {"PREVIOUS_LOCATION", D, D, nullptr},
    {"PROPRIETARY_ATTRIBUTE", E, E, u"Attribute \u201C%2\u201D is not allowed on element \u201C%1\u201D."},
    {"PROPRIETARY_ATTR_VALUE", E, E, nullptr},
    {"PROPRIETARY_ELEMENT", E, E, u"Element \u201C%1\u201D is not part of HTML."},
    {"REMOVED_HTML5", E, E, nullptr},
    {"REPEATED_ATTRIBUTE", P, E, u"Duplicate attribute \u201C%3\u201D on element \u201C%1\u201D."},
    {"REPLACING_ELEMENT", D, D, nullptr},
    {"REPLACING_UNEX_ELEMENT", E, E, u"Unexpected \u201C%1\u201D."},
    {"SPACE_PRECEDING_XMLDECL", E, E, nullptr},
    {"STRING_ARGUMENT_BAD", D, D, nullptr},
    {"STRING_CONTENT_LOOKS", D, D, nullptr},
    {"STRING_DOCTYPE_GIVEN", D, D, nullptr},
    {"STRING_MISSING_MALFORMED", D, D, nullptr},
    {"STRING_MUTING_TYPE", D, D, nullptr},
    {"STRING_NO_SYSID", D, D, nullptr},
    {"STRING_UNKNOWN_OPTION", D, D, nullptr},
    {"SUSPECTED_MISSING_QUOTE", E, E, nullptr},
    {"TAG_NOT_ALLOWED_IN", P, E, u"Element \u201C%1\u201D is not allowed in \u201C%2\u201D."},
    {"TOO_MANY_ELEMENTS", E, E, u"Element \u201C%1\u201D may appear only once."},
    {"TOO_MANY_ELEMENTS_IN", E, E, u"Element \u201C%1\u201D may appear only once in \u201C%2\u201D."},
    {"TRIM_EMPTY_ELEMENT", D, D, nullptr},
    // A lone "&" is valid HTML5; older document types want "&amp;".
    {"UNESCAPED_AMPERSAND", D, W, nullptr},
    {"UNEXPECTED_ENDTAG", P, E, u"Stray end tag \u201C/%1\u201D."},
    {"UNEXPECTED_ENDTAG_ERR", P, E, u"Stray end tag \u201C/%1\u201D."},
    {"UNEXPECTED_ENDTAG_IN", P, E, u"Stray end tag \u201C/%1\u201D in \u201C%2\u201D."},
    {"UNEXPECTED_END_OF_FILE", P, E, u"The document ends inside \u201C%1\u201D."},
    {"UNEXPECTED_END_OF_FILE_ATTR", E, E, u"The document ends inside an attribute of \u201C%1\u201D."},
    {"UNEXPECTED_EQUALSIGN", E, E, nullptr},
    {"UNEXPECTED_GT", E, E, nullptr},
    {"UNEXPECTED_QUOTEMARK", E, E, nullptr},
    {"UNKNOWN_ELEMENT", E, E, u"Unknown element \u201C%1\u201D."},
    {"UNKNOWN_ELEMENT_LOOKS_CUSTOM", D, E, nullptr},
    // "&x" without a semicolon is text in HTML5; "&x;" is an error.
    {"UNKNOWN_ENTITY", W, W, nullptr},
    {"USING_BR_INPLACE_OF", D, D, nullptr},
    {"VENDOR_SPECIFIC_CHARS", W, W, nullptr},
    {"WHITE_IN_URI", D, E, nullptr},
    {"XML_DECLARATION_DETECTED", W, D, nullptr},
    {"XML_ID_SYNTAX", D, W, nullptr},
};

bool keyLess(const TidyReportRule &rule, const char *key)
{
    return std::strcmp(rule.key, key) < 0;
}

} // namespace

const TidyReportRule *tidyReportRule(const char *key)
{
    if (!key)
        return nullptr;
    const auto it = std::lower_bound(std::begin(kRules), std::end(kRules), key, keyLess);
    return it != std::end(kRules) && std::strcmp(it->key, key) == 0 ? &*it : nullptr;
}

const TidyReportRule *tidyReportRulesBegin()
{
    return std::begin(kRules);
}

const TidyReportRule *tidyReportRulesEnd()
{
    return std::end(kRules);
}

} // namespace qx::engine
