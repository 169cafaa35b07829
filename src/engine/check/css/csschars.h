/*
 * The character classes of CSS's tokenizer that the style sheet checks
 * share: name characters (ASCII letters, digits, "-", "_" and everything
 * past ASCII) and white space.
 */
#pragma once

namespace qx::engine::css {

constexpr bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

constexpr bool isNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}

constexpr bool isNameChar(char16_t c) { return isNameStart(c) || isDigit(c) || c == u'-'; }

constexpr bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

} // namespace qx::engine::css
