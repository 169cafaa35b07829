/*
 * Tag tokenizer. Names follow what browsers accept closely enough for
 * rewriting: a tag opens with "<" and a letter, attribute values are quoted
 * or run to white space or ">", and the contents of script-like elements are
 * raw text up to their end tag. Server blocks (<? ?>, <% %>) are skipped
 * whole, also inside tags, so template code is never taken apart.
 */
#include "engine/tools/tagtokenizer.h"

#include "support/asciitext.h"

#include <array>

namespace qx::engine::tools {

namespace {

/// Elements whose contents are text, not markup.
constexpr std::array<std::u16string_view, 8> kRawTextElements{
    u"script", u"style", u"textarea", u"title", u"xmp", u"iframe", u"noembed", u"noframes"};

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// "=" counts as a name character here; readAttributes() excludes it itself where it ends an
// attribute name.
bool isNameChar(char16_t c) { return !isSpace(c) && c != u'/' && c != u'>' && c != u'<'; }

} // namespace

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool sameNameNoCase(std::u16string_view a, std::u16string_view b) { return qx::support::ascii::equalsNoCase(a, b); }

// Decides between markup and text for next(). "a < b", "</3" and a lone "<" at the end are text. A
// true result also guarantees that a character follows the "<", which readTag() relies on when it
// reads rest[1].
bool TagTokenizer::startsTag(size_t at) const
{
    if (at + 1 >= m_text.size() || m_text[at] != u'<')
        return false;
    const char16_t c = m_text[at + 1];
    if (isAsciiLetter(c) || c == u'!' || c == u'?' || c == u'%')
        return true;
    return c == u'/' && at + 2 < m_text.size() && isAsciiLetter(m_text[at + 2]);
}

size_t TagTokenizer::skipServerBlock(size_t at) const
{
    // at points at "<?" or "<%"; the block ends with the same mark before ">".
    const char16_t mark = m_text[at + 1];
    const char16_t close[] = {mark, u'>'};
    // The search starts behind the opening mark, so the "?" of "<?>" cannot serve as the closing
    // one too.
    const size_t end = m_text.find(std::u16string_view(close, 2), at + 2);
    return end == std::u16string_view::npos ? m_text.size() : end + 2;
}

size_t TagTokenizer::findRawTextEnd(size_t from) const
{
    for (size_t at = m_text.find(u"</", from); at != std::u16string_view::npos; at = m_text.find(u"</", at + 2)) {
        const size_t nameEnd = at + 2 + m_rawTextElement.size();
        // Later matches lie even closer to the end, so none of them could hold the name either.
        if (nameEnd > m_text.size())
            break;
        if (!sameNameNoCase(m_text.substr(at + 2, m_rawTextElement.size()), m_rawTextElement))
            continue;
        // The name must end here: "</scripts>" does not close a script element, but "</script>"
        // and "</script >" do.
        if (nameEnd == m_text.size() || !isNameChar(m_text[nameEnd]) || m_text[nameEnd] == u'/')
            return at;
    }
    return m_text.size();
}

// Tokens follow one another without gaps, each starting at m_pos where the last one ended, and
// none is empty. Attributes and name are reset first because callers pass the same token again.
bool TagTokenizer::next(Token &token)
{
    token.attributes.clear();
    token.name = {};
    if (m_pos >= m_text.size())
        return false;
    if (!m_rawTextElement.empty()) {
        const size_t end = findRawTextEnd(m_pos);
        // Cleared whether or not there is raw text, so the end tag found here is read as an
        // ordinary tag. For "<script></script>" the contents are empty, no RawText token is made,
        // and the code below goes straight to the end tag.
        m_rawTextElement = {};
        if (end > m_pos) {
            token.kind = TokenKind::RawText;
            token.whole = {m_pos, end};
            m_pos = end;
            return true;
        }
    }
    if (!startsTag(m_pos)) {
        // At least one character is taken, so a "<" that opens no tag cannot stall the loop; it
        // becomes part of the text. In "a < b<i>" the text token is [0, 5) and the start tag [5,
        // 8).
        size_t end = m_pos + 1;
        for (end = m_text.find(u'<', end); end != std::u16string_view::npos && !startsTag(end);
             end = m_text.find(u'<', end + 1)) {
        }
        if (end == std::u16string_view::npos)
            end = m_text.size();
        token.kind = TokenKind::Text;
        token.whole = {m_pos, end};
        m_pos = end;
        return true;
    }
    readTag(token, m_pos);
    m_pos = token.whole.end;
    return true;
}

void TagTokenizer::readTag(Token &token, size_t open)
{
    const std::u16string_view rest = m_text.substr(open);
    const auto until = [&](std::u16string_view close, size_t from) {
        const size_t end = m_text.find(close, from);
        return end == std::u16string_view::npos ? m_text.size() : end + close.size();
    };
    // Comments and CDATA sections also begin with "<!", so they must be tested before the general
    // declaration, which would end at the first ">" inside them.
    if (rest.substr(0, 4) == u"<!--") {
        token.kind = TokenKind::Comment;
        token.whole = {open, until(u"-->", open + 4)};
        return;
    }
    if (rest.substr(0, 9) == u"<![CDATA[") {
        token.kind = TokenKind::Declaration;
        token.whole = {open, until(u"]]>", open + 9)};
        return;
    }
    if (rest[1] == u'!') {
        token.kind = TokenKind::Declaration;
        token.whole = {open, until(u">", open + 2)};
        return;
    }
    if (rest[1] == u'?' || rest[1] == u'%') {
        token.kind = TokenKind::ServerBlock;
        token.whole = {open, skipServerBlock(open)};
        return;
    }
    const bool isEnd = rest[1] == u'/';
    size_t at = open + (isEnd ? 2 : 1);
    const size_t nameStart = at;
    while (at < m_text.size() && isNameChar(m_text[at]))
        ++at;
    token.kind = isEnd ? TokenKind::EndTag : TokenKind::StartTag;
    token.name = {nameStart, at};
    if (isEnd) {
        token.whole = {open, until(u">", at)};
        return;
    }
    readAttributes(token, at);
    token.whole = {open, at};
    // A tag written with "/>" is taken to have no contents, so no raw text is expected after it.
    const bool selfClosed = at >= 2 && m_text[at - 1] == u'>' && m_text[at - 2] == u'/';
    if (selfClosed)
        return;
    const std::u16string_view name = m_text.substr(token.name.begin, token.name.size());
    // Tells the following next() call to read raw text. The member refers to the constant table,
    // not to the name in the document.
    for (std::u16string_view raw : kRawTextElements)
        if (sameNameNoCase(name, raw))
            m_rawTextElement = raw;
}

// Moves at from the end of the tag name to just behind the closing ">", or to the end of the text
// or the next "<" if the tag is never closed. The caller takes the final position as the end of
// the token.
void TagTokenizer::readAttributes(Token &token, size_t &at)
{
    const size_t n = m_text.size();
    const auto isServerStart = [&](size_t i) {
        return i + 1 < n && m_text[i] == u'<' && (m_text[i + 1] == u'?' || m_text[i + 1] == u'%');
    };
    while (at < n) {
        const char16_t c = m_text[at];
        if (isSpace(c) || c == u'/') {
            ++at;
            continue;
        }
        if (c == u'>') {
            ++at;
            return;
        }
        // Must come before the test for "<", or a server block between attributes would end the
        // tag.
        if (isServerStart(at)) {
            at = skipServerBlock(at);
            continue;
        }
        if (c == u'<')
            return; // a new tag begins: this one was never closed
        TagAttribute attribute;
        const size_t nameStart = at;
        // Taking the first character unseen also keeps the loop moving: the scan below stops at
        // "=", so a stray one would otherwise never be passed.
        ++at; // the first character may be anything, even "="
        while (at < n && isNameChar(m_text[at]) && m_text[at] != u'=')
            ++at;
        attribute.name = {nameStart, at};
        // A second cursor looks past white space for the "=", as in "href = x". When there is
        // none, as in "checked disabled", at stays behind the name and the attribute has no value.
        size_t look = at;
        while (look < n && isSpace(m_text[look]))
            ++look;
        if (look < n && m_text[look] == u'=') {
            at = look + 1;
            while (at < n && isSpace(m_text[at]))
                ++at;
            attribute.hasValue = true;
            if (at < n && (m_text[at] == u'"' || m_text[at] == u'\'')) {
                attribute.quote = m_text[at];
                // White space and ">" are part of a quoted value; only the same quote character
                // ends it, so the other kind may appear inside.
                const size_t close = m_text.find(attribute.quote, at + 1);
                const size_t end = close == std::u16string_view::npos ? n : close;
                attribute.value = {at + 1, end};
                at = close == std::u16string_view::npos ? n : close + 1;
            } else {
                const size_t valueStart = at;
                while (at < n && !isSpace(m_text[at]) && m_text[at] != u'>') {
                    // Skipping the block whole keeps the ">" of its "?>" or "%>" from ending the
                    // tag, and its white space from ending the value.
                    if (isServerStart(at))
                        at = skipServerBlock(at);
                    else
                        ++at;
                }
                // For "<a href=>" this is an empty span with hasValue set, which tells it apart
                // from an attribute without "=".
                attribute.value = {valueStart, at};
            }
        }
        token.attributes.push_back(attribute);
    }
}

} // namespace qx::engine::tools
