// Builds documents from the patterns that once crashed the checks or made
// them take time growing with the square of the input: the input is a list
// of (pattern, repeat) byte pairs; the first byte picks the document kind and
// accessibility. Every check must end in its time budget, and every place
// lie inside the text.
#include "engine/check/checker.h"
#include "engine/check/textmap.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace qx::engine;
using namespace std::string_view_literals;

namespace {

constexpr int kKinds[] = {kKindHtml, kKindLinksOnly, kKindCss, kKindJavaScript};

constexpr std::u16string_view kPatterns[] = {u"<div>", u"</x>", u"</div>", u"<span>", u"<b><i>", u"</b>",
    u"<table><tr><td>", u"<p", u" a=1", u" b=\"2\"", u">", u"&lt ", u"&#xD800;", u"(", u")", u"]", u"{", u"}",
    u"-x-p:1;", u"color:red;", u"<style>p{", u"</style>", u"<script>", u"</script>", u"<script type=module>",
    u" onclick=\"f(", u"\"", u"<title>t</title>", u" id=\"A.b\"", u"<h1>x</h1>", u"<h4>y</h4>", u"<svg>",
    u"</svg>", u"<!--", u"-->", u"<![CDATA[", u"`${", u"/*", u"\n", u"\0"sv, u"<a href=\"x\0y\">"sv, u"<meta charset=utf-7>"};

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
    std::u16string text;
    for (size_t i = 1; i + 1 < size && text.size() < (size_t(1) << 18); i += 2) {
        const std::u16string_view pattern = kPatterns[data[i] % std::size(kPatterns)];
        const size_t times = size_t(data[i + 1]) * 16 + 1;
        for (size_t t = 0; t < times; ++t)
            text += pattern;
    }
    CheckOptions options;
    options.documentKind = kKinds[control % std::size(kKinds)];
    options.accessibility = (control & 0x10) != 0;
    options.mode = (control & 0x20) ? 1 : 0;
    options.timeLimitSeconds = 2; // the budget ends anything slow, well inside the fuzzer's time-out
    const CheckResult result = checkDocument(text, options);
    const TextMap map(text, false);
    for (const CheckMessage &m : result.messages) {
        if (m.line == -1)
            continue;
        requireInside(m.line >= 1 && m.line <= map.lineCount());
        requireInside(m.character >= 1 && static_cast<size_t>(m.character) <= text.size() + 1);
    }
    return 0;
}
