#include "engine/check/html5messages.h"

#include <algorithm>

namespace qx::engine {

namespace {

/// Bytes the UTF-16 unit at i takes in UTF-8 (appendUtf8's way); units: how many units it used.
size_t utf8Bytes(std::u16string_view text, size_t i, size_t &units)
{
    const char16_t c = text[i];
    units = 1;
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        units = 2;
        return 4;
    }
    return 3;
}

} // namespace

void Html5Messages::add(OwnMessage which, size_t byteOffset, size_t byteSpan, std::u16string first,
    std::u16string second, std::u16string third, std::u16string fourth)
{
    items_.push_back(
        {byteOffset, byteSpan, which, {std::move(first), std::move(second), std::move(third), std::move(fourth)}});
}

std::vector<int> Html5Messages::flush(std::u16string_view text, MessageSink &sink)
{
    std::vector<int> lines;
    std::stable_sort(
        items_.begin(), items_.end(), [](const Item &a, const Item &b) { return a.byteOffset < b.byteOffset; });
    size_t unit = 0, byte = 0;
    // Unit offset of a byte offset at or after the last one asked.
    const auto unitAt = [&](size_t target) {
        while (unit < text.size() && byte < target) {
            size_t units = 1;
            byte += utf8Bytes(text, unit, units);
            unit += units;
        }
        return unit;
    };
    for (const Item &item : items_) {
        const size_t begin = unitAt(item.byteOffset);
        // The span rarely leaves ASCII; counted in bytes it is close enough.
        const size_t span = std::min(item.byteSpan, text.size() - begin);
        sink.add(item.which, begin, static_cast<int>(span), {item.args[0], item.args[1], item.args[2], item.args[3]});
        const int line = sink.map().position(begin).line;
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
    }
    items_.clear();
    return lines;
}

} // namespace qx::engine
