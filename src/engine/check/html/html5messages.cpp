/*
 * Gathers messages by byte offset and later hands them to a sink in text order. Adding either
 * queues a message or, when the constructor's sink turns it down, keeps its offset alone. Flushing
 * sorts the queue, turns byte offsets into places in the UTF-16 text, and returns the lines of
 * both sorts.
 */
#include "engine/check/html/html5messages.h"

#include <algorithm>

namespace qx::engine {

namespace {

bool byOffset(const auto &a, const auto &b)
{
    return a.byteOffset < b.byteOffset;
}

} // namespace

void Html5Messages::add(OwnMessage which, size_t byteOffset, size_t byteSpan, std::u16string first,
    std::u16string second, std::u16string third, std::u16string fourth)
{
    if (sink_ && !sink_->accepts(which)) {
        dropped_.push_back(byteOffset); // its line still holds libtidy's report of the fault back
        return;
    }
    items_.push_back(
        {byteOffset, byteSpan, which, {std::move(first), std::move(second), std::move(third), std::move(fourth)}});
    // Trimming only at twice the limit spreads the cost of a sort over at least kMaxMessages
    // additions.
    if (items_.size() >= 2 * kMaxMessages)
        keepFirst();
}

// Stable, so that of messages at one place those added first stay first.
void Html5Messages::keepFirst()
{
    std::stable_sort(items_.begin(), items_.end(), byOffset<Item, Item>);
    // Needs at least kMaxMessages items, or the erase would start past the end; add() calls it
    // with twice that.
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(kMaxMessages), items_.end());
}

std::vector<int> Html5Messages::flush(
    const Html5Source &source, std::u16string_view text, MessageSink &sink, CheckBudget *budget)
{
    std::vector<int> lines;
    // An offset past the text's end is held to the end.
    const auto lineOf = [&](size_t byteOffset) {
        return sink.map().position(std::min(source.unitOf(byteOffset), text.size())).line;
    };
    std::stable_sort(items_.begin(), items_.end(), byOffset<Item, Item>);
    for (const Item &item : items_) {
        if (budgetSpent(budget, CheckBudget::kMessageUnits))
            break;
        const size_t begin = std::min(source.unitOf(item.byteOffset), text.size());
        // The span rarely leaves ASCII; counted in bytes it is close enough.
        const size_t span = std::min(item.byteSpan, text.size() - begin);
        sink.add(item.which, begin, static_cast<int>(span), {item.args[0], item.args[1], item.args[2], item.args[3]});
        lines.push_back(lineOf(item.byteOffset));
    }
    // Turned-down messages give their line too, but nothing reaches the sink.
    for (const size_t byteOffset : dropped_) {
        if (budgetSpent(budget, CheckBudget::kTagUnits))
            break;
        lines.push_back(lineOf(byteOffset));
    }
    std::sort(lines.begin(), lines.end());
    // unique drops only neighbouring duplicates, so the sort must come first.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    items_.clear();
    dropped_.clear();
    return lines;
}

} // namespace qx::engine
