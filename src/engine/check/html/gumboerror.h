/*
 * gumbo 0.10.1 keeps the record of a parse error out of its public header
 * ("the API for errors hasn't been fully fleshed out"); the layout below is
 * that version's. Html5Parser checks it against a known document before it
 * trusts it, so another gumbo build costs the parse errors, never a crash.
 */
#pragma once

#include "engine/engineprivate.h"

#include <gumbo.h>

#include <cstdint>

namespace qx::engine::gumbo {

enum class ErrorType : int {
    Utf8Invalid = 0,
    Utf8Truncated,
    Utf8Null,
    NumericRefNoDigits,
    NumericRefWithoutSemicolon,
    NumericRefInvalid,
    NamedRefWithoutSemicolon,
    NamedRefInvalid,
    TagStartsWithQuestion,
    TagEof,
    TagInvalid,
    CloseTagEmpty,
    CloseTagEof,
    CloseTagInvalid,
    ScriptEof,
    AttrNameEof,
    AttrNameInvalid,
    AttrDoubleQuoteEof,
    AttrSingleQuoteEof,
    AttrUnquotedEof,
    AttrUnquotedRightBracket,
    AttrUnquotedEquals,
    AttrAfterEof,
    AttrAfterInvalid,
    DuplicateAttr,
    SolidusEof,
    SolidusInvalid,
    DashesOrDoctype,
    CommentEof,
    CommentInvalid,
    CommentBangAfterDoubleDash,
    CommentDashAfterDoubleDash,
    CommentSpaceAfterDoubleDash,
    CommentEndBangEof,
    DoctypeEof,
    DoctypeInvalid,
    DoctypeSpace,
    DoctypeRightBracket,
    DoctypeSpaceOrRightBracket,
    DoctypeEnd,
    Parser,
    UnacknowledgedSelfClosingTag,
};

/// The token that met a tree-construction error.
enum class TokenType : int { Doctype, StartTag, EndTag, Comment, Whitespace, Character, Cdata, Null, Eof };

/// The insertion modes of the tree construction, in gumbo's order.
enum class Mode : int {
    Initial,
    BeforeHtml,
    BeforeHead,
    InHead,
    InHeadNoscript,
    AfterHead,
    InBody,
    Text,
    InTable,
    InTableText,
    InCaption,
    InColumnGroup,
    InTableBody,
    InRow,
    InCell,
    InSelect,
    InSelectInTable,
    InTemplate,
    AfterBody,
    InFrameset,
    AfterFrameset,
    AfterAfterBody,
    AfterAfterFrameset,
};

struct ParserError {
    TokenType inputType;
    GumboTag inputTag;
    Mode mode;
    GumboVector tagStack; ///< GumboTag values stored in the pointers
};

struct Error {
    ErrorType type;
    GumboSourcePosition position; ///< offset: bytes into the UTF-8 input
    const char *originalText;
    union {
        uint64_t codepoint;
        const char *text;
        struct {
            const char *name;
            unsigned originalIndex, newIndex;
        } duplicateAttr;
        ParserError parser;
    } v;
};

} // namespace qx::engine::gumbo
