#include "engine/check/serverblocks.h"

#include "support/asciitext.h"
#include "support/charclass.h"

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

} // namespace

std::optional<std::u16string> blankServerBlocks(std::u16string_view text)
{
    std::optional<std::u16string> out;
    for (size_t at = text.find(u'<'); at != std::u16string_view::npos; at = text.find(u'<', at)) {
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
