#include "engine/check/textbytes.h"

#include "engine/check/textmap.h"

#include "support/utf8escape.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace qx::engine {

namespace {

bool isEscapedByte(std::u16string_view text, size_t at)
{
    if (!qx::support::isEscapedByteUnit(text[at]))
        return false;
    // A low surrogate after a high one is half of a real character.
    return at == 0 || text[at - 1] < 0xD800 || text[at - 1] > 0xDBFF;
}

std::u16string hexByte(char16_t escaped)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    const unsigned byte = escaped - 0xDC00u;
    return {kDigits[byte >> 4], kDigits[byte & 0xF]};
}

// No character below this can stand outside Unicode Normalization Form C.
constexpr char16_t kFirstNotComposed = 0x300;

/// The code point at text[at], a surrogate pair read as one.
UChar32 codePointAt(std::u16string_view text, size_t at)
{
    const char16_t c = text[at];
    if (c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF)
        return 0x10000 + ((c - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    return c;
}

/// Warns when the line around text[at] is not in Normalization Form C, at
/// its first such character; the end of the line.
size_t checkLineNormalization(std::u16string_view text, size_t at, MessageSink &sink)
{
    const size_t end = std::min(text.find(u'\n', at), text.size());
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return end;
    const size_t newline = text.rfind(u'\n', at);
    const size_t begin = newline == std::u16string_view::npos ? 0 : newline + 1;
    const auto *line = reinterpret_cast<const UChar *>(text.data() + begin);
    const auto length = static_cast<int32_t>(end - begin);
    if (unorm2_isNormalized(nfc, line, length, &status) || U_FAILURE(status))
        return end;
    status = U_ZERO_ERROR;
    const int32_t normalized = unorm2_spanQuickCheckYes(nfc, line, length, &status);
    sink.add(OwnMessage::TextNotNfc, begin + static_cast<size_t>(std::max(0, normalized)), 1);
    return end;
}

bool isPrivateUse(UChar32 c)
{
    return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) || (c >= 0x100000 && c <= 0x10FFFD);
}

/// The code point of the numeric character reference at text[at] ("&#233;", "&#xE9;"), or -1.
UChar32 referenceAt(std::u16string_view text, size_t at, size_t &end)
{
    size_t i = at + 2;
    const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
    i += hex ? 1 : 0;
    const size_t digits = i;
    UChar32 value = 0;
    for (; i < text.size() && i - digits < 8; ++i) {
        const char16_t d = text[i];
        const int digit = d >= u'0' && d <= u'9' ? d - u'0'
            : hex && (d | 0x20) >= u'a' && (d | 0x20) <= u'f' ? (d | 0x20) - u'a' + 10
                                                                : -1;
        if (digit < 0)
            break;
        if (value <= 0x10FFFF) // past the last code point the digits are only read to their end
            value = value * (hex ? 16 : 10) + digit;
    }
    end = i;
    return i > digits && value <= 0x10FFFF ? value : -1;
}

/// Characters a valid page may hold but had better not: private use ones
/// (said once), and a combining character that begins the text after a tag.
class CharacterWarnings {
public:
    explicit CharacterWarnings(MessageSink &sink)
        : sink_(sink)
    {
    }

    void character(std::u16string_view text, size_t at, UChar32 c)
    {
        if (isPrivateUse(c) && !privateUseSeen_) {
            privateUseSeen_ = true;
            sink_.add(OwnMessage::PrivateUseCharacters, at, 1);
        }
        if (at > 0 && text[at - 1] == u'>' && u_getCombiningClass(c) != 0)
            sink_.add(OwnMessage::TextStartsWithCombining, at, 1);
    }

    /// The characters of text[from, end) that may earn a warning.
    void characters(std::u16string_view text, size_t from, size_t end)
    {
        const std::u16string_view part = text.substr(0, end);
        for (size_t at = from; at < end;) {
            at += asciiRun(part, at, 1);
            if (at >= end)
                break;
            if (text[at] < kFirstNotComposed) {
                ++at;
                continue;
            }
            const UChar32 c = codePointAt(text, at);
            character(text, at, c);
            at += U16_LENGTH(c);
        }
    }

    /// The characters numeric character references stand for.
    void references(std::u16string_view text)
    {
        for (size_t at = findUnit(text, 0, u'&'); at != std::u16string_view::npos; at = findUnit(text, at + 1, u'&')) {
            size_t end = at;
            if (at + 1 < text.size() && text[at + 1] == u'#')
                if (const UChar32 c = referenceAt(text, at, end); c > 0)
                    character(text, at, c);
        }
    }

private:
    MessageSink &sink_;
    bool privateUseSeen_ = false;
};

} // namespace

void checkTextCharacters(std::u16string_view text, bool bytesEscaped, MessageSink &sink)
{
    CharacterWarnings warnings(sink);
    warnings.references(text);
    constexpr size_t kMostBytesShown = 8;
    for (size_t at = 0; at < text.size();) {
        at += asciiRun(text, at, 1); // nearly every character of a page
        if (at >= text.size())
            break;
        const char16_t c = text[at];
        if (c != 0 && c < kFirstNotComposed) {
            ++at; // nearly every character
            continue;
        }
        if (c == 0) {
            const size_t begin = at;
            while (at < text.size() && text[at] == 0)
                ++at;
            sink.add(OwnMessage::NulCharacters, begin, static_cast<int>(at - begin));
            continue;
        }
        if (bytesEscaped && isEscapedByte(text, at)) {
            const size_t begin = at;
            std::u16string shown;
            for (; at < text.size() && isEscapedByte(text, at); ++at) {
                if (at - begin == kMostBytesShown) {
                    shown += u" \u2026";
                    continue;
                }
                if (at - begin < kMostBytesShown) {
                    if (!shown.empty())
                        shown += u' ';
                    shown += hexByte(text[at]);
                }
            }
            sink.add(OwnMessage::MalformedBytes, begin, static_cast<int>(at - begin), {u"UTF-8", shown});
            continue;
        }
        const UChar32 point = codePointAt(text, at);
        warnings.character(text, at, point);
        if (u_getIntPropertyValue(point, UCHAR_NFC_QUICK_CHECK) == UNORM_YES) {
            at += U16_LENGTH(point);
            continue;
        }
        // The rest of the line, which the normalization check passes over, may earn warnings of its own.
        const size_t lineEnd = checkLineNormalization(text, at, sink);
        warnings.characters(text, at + U16_LENGTH(point), lineEnd);
        at = lineEnd + 1;
    }
}

} // namespace qx::engine
