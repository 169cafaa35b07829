#include "engine/check/serverblocks.h"

#include "support/asciitext.h"
#include "support/charclass.h"

#include <cstdint>
#include <cstring>

namespace qx::engine {

namespace {

/// The end marker of the server block opening at text[at] (a "<"), or empty.
std::u16string_view blockEnd(std::u16string_view text, size_t at)
{
    const std::u16string_view rest = text.substr(at);
    if (rest.starts_with(u"<%"))
        return u"%>";
    if (!rest.starts_with(u"<?"))
        return {};
    const std::u16string_view after = rest.substr(2);
    if (support::ascii::startsWithNoCase(after, u"php") || after.starts_with(u"=") ||
        (!after.empty() && support::isAsciiWhiteSpace(after[0])))
        return u"?>";
    return {};
}

/// The next "<" at or after from; npos when none. Four units at a time: a
/// page holds a "<" in every tag, and each one passes through here.
size_t nextLessThan(std::u16string_view text, size_t from)
{
    constexpr uint64_t kOnes = 0x0001000100010001ULL, kHighs = 0x8000800080008000ULL;
    constexpr uint64_t kLess = kOnes * u'<';
    size_t at = from;
    for (; at + 4 <= text.size(); at += 4) {
        uint64_t units;
        std::memcpy(&units, text.data() + at, sizeof units);
        const uint64_t x = units ^ kLess;
        if (((x - kOnes) & ~x & kHighs) != 0)
            break;
    }
    for (; at < text.size(); ++at)
        if (text[at] == u'<')
            return at;
    return std::u16string_view::npos;
}

} // namespace

std::optional<std::u16string> blankServerBlocks(std::u16string_view text)
{
    std::optional<std::u16string> out;
    for (size_t at = nextLessThan(text, 0); at != std::u16string_view::npos; at = nextLessThan(text, at)) {
        const std::u16string_view end = blockEnd(text, at);
        if (end.empty()) {
            ++at;
            continue;
        }
        const size_t close = text.find(end, at + 2);
        // A PHP file may end inside its last block; a lone "<%" or "<?=" is a
        // stray "<" in text, and the parser's to report.
        const bool php = support::ascii::startsWithNoCase(text.substr(at + 2), u"php");
        if (close == std::u16string_view::npos && !php) {
            at += 2;
            continue;
        }
        const size_t stop = close == std::u16string_view::npos ? text.size() : close + end.size();
        if (!out)
            out.emplace(text);
        for (size_t i = at; i < stop; ++i)
            if ((*out)[i] != u'\n' && (*out)[i] != u'\r')
                (*out)[i] = u' ';
        at = stop;
    }
    return out;
}

} // namespace qx::engine
