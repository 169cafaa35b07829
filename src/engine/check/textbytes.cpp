#include "engine/check/textbytes.h"

#include "support/utf8escape.h"

#include <unicode/unorm2.h>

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

/// One warning per line whose text is not in Normalization Form C, at its first such character.
void checkNormalization(std::u16string_view text, MessageSink &sink)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] < kFirstNotComposed)
            continue;
        const size_t newline = text.rfind(u'\n', at);
        const size_t begin = newline == std::u16string_view::npos ? 0 : newline + 1;
        const size_t end = std::min(text.find(u'\n', at), text.size());
        const auto length = static_cast<int32_t>(end - begin);
        status = U_ZERO_ERROR;
        const bool normalized = unorm2_isNormalized(nfc, reinterpret_cast<const UChar *>(text.data() + begin), length, &status);
        if (U_SUCCESS(status) && !normalized) {
            status = U_ZERO_ERROR;
            const int32_t yes = unorm2_spanQuickCheckYes(nfc, reinterpret_cast<const UChar *>(text.data() + begin), length, &status);
            sink.add(OwnMessage::TextNotNfc, begin + static_cast<size_t>(std::max(0, yes)), 1);
        }
        at = end;
    }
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
    checkNormalization(text, sink);
}

} // namespace qx::engine
