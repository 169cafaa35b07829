/*
 * A forgiving tokenizer for markup that the tools rewrite in place. It only
 * finds where things are (tag names, attribute names and values, comments,
 * declarations, server blocks, raw text of script and style) and never
 * changes or normalises anything, so a tool that copies the text between the
 * spans it touches keeps every other character. Bad markup never fails: what
 * does not look like a tag is text, and an unterminated construct runs to the
 * end of the text.
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace qx::engine::tools {

/// A span [begin, end) of the tokenized text.
struct Span {
    size_t begin = 0;
    size_t end = 0;
    size_t size() const { return end - begin; }
};

/// One attribute of a tag; value spans exclude the quotes.
struct TagAttribute {
    Span name;
    Span value;
    bool hasValue = false;
    char16_t quote = 0; ///< '"', '\'' or 0 for an unquoted value
};

enum class TokenKind {
    Text,        ///< character data between tags
    StartTag,    ///< <name ...> or <name .../>
    EndTag,      ///< </name ...>
    Comment,     ///< <!-- ... -->
    Declaration, ///< <!DOCTYPE ...>, <![CDATA[ ... ]]> and other <! ... >
    ServerBlock, ///< <? ... ?> and <% ... %>
    RawText,     ///< contents of script, style and similar elements
};

struct Token {
    TokenKind kind = TokenKind::Text;
    Span whole;                        ///< the whole token
    Span name;                         ///< tag name (tags only)
    std::vector<TagAttribute> attributes; ///< start tags only; reused between tokens
};

class TagTokenizer {
public:
    explicit TagTokenizer(std::u16string_view text) : m_text(text) {}

    /// Fills token with the next token; false at the end of the text.
    bool next(Token &token);

private:
    void readTag(Token &token, size_t open);
    void readAttributes(Token &token, size_t &at);
    size_t skipServerBlock(size_t at) const;
    size_t findRawTextEnd(size_t from) const;
    bool startsTag(size_t at) const;

    std::u16string_view m_text;
    size_t m_pos = 0;
    std::u16string_view m_rawTextElement; ///< set after a start tag whose contents are raw text
};

/// ASCII letter test and case-insensitive comparison of ASCII names.
bool isAsciiLetter(char16_t c);
bool sameNameNoCase(std::u16string_view a, std::u16string_view b);

} // namespace qx::engine::tools
