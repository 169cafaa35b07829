#include "engine/check/textbytes.h"

#include "support/utf8escape.h"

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

} // namespace

void checkTextCharacters(std::u16string_view text, bool bytesEscaped, MessageSink &sink)
{
    constexpr size_t kMostBytesShown = 8;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == 0) {
            const size_t begin = at;
            while (at < text.size() && text[at] == 0)
                ++at;
            sink.add(OwnMessage::NulCharacters, begin, static_cast<int>(at - begin));
            continue;
        }
        if (!bytesEscaped || !isEscapedByte(text, at)) {
            ++at;
            continue;
        }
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
    }
}

} // namespace qx::engine
