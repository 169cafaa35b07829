/*
 * Messages found on the HTML standard's parse of a document, placed by the
 * UTF-8 byte offsets the parser gives: they are gathered first and placed in
 * one forward walk over the UTF-16 text once the parse is done.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/messagesink.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

class Html5Messages {
public:
    /// A message at byteOffset covering byteSpan bytes of the UTF-8 text.
    void add(OwnMessage which, size_t byteOffset, size_t byteSpan, std::u16string first = {},
        std::u16string second = {}, std::u16string third = {}, std::u16string fourth = {});
    bool empty() const { return items_.empty(); }

    /// Places every message in text (whose UTF-8 form held the offsets) and
    /// hands them to sink; returns the lines they stand on, sorted.
    std::vector<int> flush(std::u16string_view text, MessageSink &sink);

private:
    struct Item {
        size_t byteOffset;
        size_t byteSpan;
        OwnMessage which;
        std::u16string args[4];
    };
    std::vector<Item> items_;
};

} // namespace qx::engine
