/*
 * Turns UTF-8 attribute values into UTF-16 wording for messages, quoting a whole text or just the
 * character at a byte offset.
 */
#include "engine/check/values/valuetext.h"

#include "engine/check/textmap.h"

namespace qx::engine {

std::u16string shownValue(std::string_view value)
{
    constexpr size_t kShownUnits = 120;
    std::u16string text = utf8ToUtf16(value);
    if (text.size() > kShownUnits)
        text = text.substr(0, kShownUnits) + u"\u2026";
    return text;
}

std::u16string quotedText(std::string_view text)
{
    // The temporary UTF-16 string lives until the full expression ends, after the callee has
    // copied it.
    return quotedText(std::u16string_view(utf8ToUtf16(text)));
}

std::u16string quotedText(std::u16string_view text)
{
    return u"\u201C" + std::u16string(text) + u"\u201D";
}

std::u16string quotedCodePoint(std::string_view text, size_t at)
{
    size_t end = at + 1;
    // Continuation bytes have the form 10xxxxxx: for C3 A9, end moves from at + 1 to at + 2.
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return quotedText(text.substr(at, end - at));
}

std::u16string foundInstead(std::string_view text, size_t at, std::u16string_view expected)
{
    // Past the end there is no character to quote.
    if (at >= text.size())
        return u"The value ends where " + std::u16string(expected) + u" should follow.";
    return u"Found " + quotedCodePoint(text, at) + u" where " + std::u16string(expected) + u" should be.";
}

} // namespace qx::engine
