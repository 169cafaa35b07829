/*
 * Quick markup tools over the tag tokenizer. The case tool patches a copy in
 * place (same length); the others copy the text between the spans they skip
 * or rewrite.
 */
#include "engine/tools/markuptools.h"

#include "engine/tools/tagtokenizer.h"

namespace qx::engine::tools {

namespace {

// The tools walk the text once with a tokenizer whose tokens are offsets into the original text.
// The case tool uses those offsets directly on its copy, while the rewriting and removing tools
// append the pieces they keep to a new string. Quoting is the general attribute rewrite with a
// callback that supplies the quotes. The case tool also shows start and end tags to
// ForeignContent, in document order, to learn which names to leave alone.
char16_t toCase(char16_t c, bool upper)
{
    if (upper && c >= u'a' && c <= u'z')
        return char16_t(c - 32);
    if (!upper && c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    return c;
}

// Looks for the opening marker only, so a block that is not closed within the value counts too.
bool holdsServerCode(std::u16string_view value)
{
    return value.find(u"<?") != std::u16string_view::npos || value.find(u"<%") != std::u16string_view::npos;
}

void appendQuoted(std::u16string &out, std::u16string_view value)
{
    const bool hasDouble = value.find(u'"') != std::u16string_view::npos;
    const bool hasSingle = value.find(u'\'') != std::u16string_view::npos;
    // Single quotes are used only for a value with double quotes and no single ones: a"b becomes
    // 'a"b'. With both kinds, a"b'c becomes "a&quot;b'c", and it's simply becomes "it's".
    if (!hasDouble || hasSingle) {
        out.push_back(u'"');
        for (char16_t c : value) {
            if (c == u'"')
                out.append(u"&quot;");
            else
                out.push_back(c);
        }
        out.push_back(u'"');
        return;
    }
    out.push_back(u'\'');
    out.append(value);
    out.push_back(u'\'');
}

/// Elements whose contents are not document text.
bool isScriptOrStyle(std::u16string_view name)
{
    return sameNameNoCase(name, u"script") || sameNameNoCase(name, u"style");
}

/// Roots of foreign content: the names inside (clipPath, foreignObject,
/// annotation-xml...) are case-sensitive in XHTML, so they keep their case.
bool isForeignRoot(std::u16string_view name)
{
    return sameNameNoCase(name, u"svg") || sameNameNoCase(name, u"math");
}

/// Follows svg and math elements: inside() is true between a root's start
/// tag and its end tag, the root's own tags excluded.
class ForeignContent {
public:
    // Must be called for start and end tags in document order, before inside() is asked about the
    // same tag.
    void see(std::u16string_view text, const Token &token)
    {
        const std::u16string_view name = text.substr(token.name.begin, token.name.size());
        // The last character of a tag is its closing bracket, so the slash of <svg/> is at end -
        // 2. Such a root has no contents and opens nothing.
        const bool selfClosing = token.whole.size() >= 2 && text[token.whole.end - 2] == u'/';
        if (m_depth == 0) {
            if (token.kind == TokenKind::StartTag && isForeignRoot(name) && !selfClosing) {
                m_root = name;
                m_depth = 1;
                m_rootTag = true;
            }
            return;
        }
        m_rootTag = false;
        // Only tags named like the root move the depth, so an unclosed child cannot upset it. For
        // svg, svg, /svg, /svg the depth runs 1, 2, 1, 0; the inner pair counts as inside and
        // keeps its case.
        if (!sameNameNoCase(name, m_root))
            return;
        if (token.kind == TokenKind::StartTag && !selfClosing)
            ++m_depth;
        else if (token.kind == TokenKind::EndTag && --m_depth == 0)
            m_rootTag = true;
    }
    bool inside() const { return m_depth > 0 && !m_rootTag; }

private:
    // A view into the text given to see(), which must outlive this object.
    std::u16string_view m_root;
    int m_depth = 0;
    bool m_rootTag = false; ///< the token seen last is the root's start or end tag
};

} // namespace

ToolText changeTagCase(std::u16string_view text, bool upper)
{
    // The tokenizer reads the original while the copy is changed; equal lengths keep each token's
    // offsets valid in both.
    ToolText out{std::u16string(text), 0};
    TagTokenizer tokenizer(text);
    Token token;
    ForeignContent foreign;
    while (tokenizer.next(token)) {
        if (token.kind != TokenKind::StartTag && token.kind != TokenKind::EndTag)
            continue;
        foreign.see(text, token);
        if (foreign.inside())
            continue;
        for (size_t i = token.name.begin; i < token.name.end; ++i) {
            const char16_t c = toCase(out.text[i], upper);
            if (c != out.text[i]) {
                out.text[i] = c;
                ++out.count;
            }
        }
    }
    return out;
}

ToolText rewriteAttributeValues(std::u16string_view text, const AttributeRewrite &rewrite)
{
    ToolText out;
    out.text.reserve(text.size() + text.size() / 16);
    // End of the source already dealt with. In <a b=c d=e> with both values replaced, units 0 to 4
    // are copied, then the new value, then 6 to 8, the second value, and finally the bracket from
    // 10. This relies on attributes arriving in text order; otherwise the subtraction below would
    // wrap.
    size_t copied = 0;
    TagTokenizer tokenizer(text);
    Token token;
    while (tokenizer.next(token)) {
        if (token.kind != TokenKind::StartTag)
            continue;
        for (const TagAttribute &a : token.attributes) {
            if (!a.hasValue)
                continue;
            const std::optional<std::u16string> value = rewrite(
                text.substr(a.name.begin, a.name.size()), text.substr(a.value.begin, a.value.size()), a.quote);
            if (!value)
                continue;
            out.text.append(text.substr(copied, a.value.begin - copied));
            out.text.append(*value);
            copied = a.value.end;
            ++out.count;
        }
    }
    out.text.append(text.substr(copied));
    return out;
}

ToolText quoteAttributeValues(std::u16string_view text)
{
    return rewriteAttributeValues(
        text, [](std::u16string_view, std::u16string_view value, char16_t quote) -> std::optional<std::u16string> {
            // A nonzero quote means the value is already quoted. Returning nothing leaves the
            // source text as it is and the value uncounted.
            if (quote || value.empty() || holdsServerCode(value))
                return std::nullopt;
            std::u16string quoted;
            appendQuoted(quoted, value);
            return quoted;
        });
}

ToolText removeTags(std::u16string_view text)
{
    ToolText out;
    out.text.reserve(text.size());
    // A raw text token is judged by the start tag before it, so that name is remembered here.
    std::u16string_view lastStartTag;
    TagTokenizer tokenizer(text);
    Token token;
    while (tokenizer.next(token)) {
        switch (token.kind) {
        case TokenKind::StartTag:
            lastStartTag = text.substr(token.name.begin, token.name.size());
            ++out.count;
            break;
        case TokenKind::RawText:
            if (!isScriptOrStyle(lastStartTag))
                out.text.append(text.substr(token.whole.begin, token.whole.size()));
            break;
        case TokenKind::Text:
            out.text.append(text.substr(token.whole.begin, token.whole.size()));
            break;
        // What is neither text nor a start tag is dropped but counted, end tags included:
        // a<b>c</b> gives ac and a count of 2. Dropped script and style contents are not counted.
        default:
            ++out.count;
            break;
        }
    }
    return out;
}

} // namespace qx::engine::tools
