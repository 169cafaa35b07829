/*
 * Messages found on the HTML standard's parse of a document, placed by the
 * byte offsets the parser gives in the bytes it read (Html5Source): they are
 * gathered first and placed in the UTF-16 text once the parse is done.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/html/html5source.h"
#include "engine/check/messagesink.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

class Html5Messages {
public:
    /// sink, when given, decides at once which messages it would take: only
    /// the place of the others is kept, and of a flood of messages only as
    /// many as it can hold, the first in the text.
    explicit Html5Messages(MessageSink *sink = nullptr)
        : sink_(sink)
    {
    }

    /// A message at byteOffset covering byteSpan bytes of the source's bytes.
    void add(OwnMessage which, size_t byteOffset, size_t byteSpan, std::u16string first = {},
        std::u16string second = {}, std::u16string third = {}, std::u16string fourth = {});
    bool empty() const { return items_.empty() && dropped_.empty(); }

    /// Places every message in text, which source was made of, and hands
    /// them to sink, the first in the text first, until budget (may be
    /// null) is gone; returns the lines they stand on, sorted.
    std::vector<int> flush(
        const Html5Source &source, std::u16string_view text, MessageSink &sink, CheckBudget *budget = nullptr);

private:
    struct Item {
        size_t byteOffset;
        size_t byteSpan;
        OwnMessage which;
        std::u16string args[4];
    };
    /// Keeps the kMaxMessages items first in the text.
    void keepFirst();

    MessageSink *sink_;
    std::vector<Item> items_;
    std::vector<size_t> dropped_; ///< byte offsets of messages the sink turns down
};

} // namespace qx::engine
