// Feeds arbitrary documents to the checking core in every document kind.
// First byte: kind (low 3 bits), accessibility (0x08), CSS checking off
// (0x10), "Errors only" mode (0x20), text as raw UTF-16LE units (0x40, so
// lone surrogates get in) instead of UTF-8. Every reported place must lie
// inside the text.
#include "engine/check/checker.h"
#include "engine/check/textmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace qx::engine;

namespace {

constexpr int kKinds[] = {kKindHtml, kKindLinksOnly, kKindSpelling, kKindCss, kKindJavaScript, kKindText};

void requireInside(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    ++data;
    --size;
    std::u16string text;
    if (control & 0x40) {
        for (size_t i = 0; i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    } else {
        text = utf8ToUtf16(std::string_view(reinterpret_cast<const char *>(data), size));
    }
    CheckOptions options;
    options.documentKind = kKinds[(control & 0x07) % std::size(kKinds)];
    options.accessibility = (control & 0x08) != 0;
    options.accessibilityLevel = 3;
    options.cssChecking = (control & 0x10) == 0;
    options.mode = (control & 0x20) ? 1 : 0;
    options.spelling = [](const char16_t *word, int) -> intptr_t { return word[0] != u'q'; };
    const CheckResult result = checkDocument(text, options);
    const TextMap map(text, false);
    for (const CheckMessage &m : result.messages) {
        if (m.line == -1)
            continue;
        requireInside(m.line >= 1 && m.line <= map.lineCount());
        requireInside(m.character >= 1 && static_cast<size_t>(m.character) <= text.size() + 1);
    }
    for (const CheckLink &link : result.links)
        requireInside(link.line >= 1 && link.line <= map.lineCount());
    return 0;
}
