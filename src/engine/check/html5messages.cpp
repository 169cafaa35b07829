/*
 * Gathers messages in any order, then sorts them by byte offset, places them in the UTF-16 text
 * and hands them to the sink. Flushing empties the list, so the object can gather anew.
 */
#include "engine/check/html5messages.h"

#include <algorithm>

namespace qx::engine {

void Html5Messages::add(OwnMessage which, size_t byteOffset, size_t byteSpan, std::u16string first,
    std::u16string second, std::u16string third, std::u16string fourth)
{
    items_.push_back(
        {byteOffset, byteSpan, which, {std::move(first), std::move(second), std::move(third), std::move(fourth)}});
}

std::vector<int> Html5Messages::flush(const Html5Source &source, std::u16string_view text, MessageSink &sink)
{
    std::vector<int> lines;
    // Stable, so messages at one offset keep the order in which they were added.
    std::stable_sort(
        items_.begin(), items_.end(), [](const Item &a, const Item &b) { return a.byteOffset < b.byteOffset; });
    for (const Item &item : items_) {
        // Held to the text's length, so the subtraction below cannot wrap.
        const size_t begin = std::min(source.unitOf(item.byteOffset), text.size());
        // The span rarely leaves ASCII; counted in bytes it is close enough.
        const size_t span = std::min(item.byteSpan, text.size() - begin);
        sink.add(item.which, begin, static_cast<int>(span), {item.args[0], item.args[1], item.args[2], item.args[3]});
        const int line = sink.map().position(begin).line;
        // Offsets ascend, so a repeated line can only equal the last one.
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
    }
    items_.clear();
    return lines;
}

} // namespace qx::engine
