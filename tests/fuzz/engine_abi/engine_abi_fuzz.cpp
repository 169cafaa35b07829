// Feeds arbitrary documents to the engine through its entry points and reads
// everything back as the editor would: messages, exports, structure, element
// statistics, named arrays and the absolute URL of every link.
//
// Input: byte 0 picks the document kind, byte 1 the mode; the rest is the
// document, taken as UTF-16 code units (so lone surrogates and NULs occur),
// split into lines at U+000A.
#include "engine_ids.h"
#include "pyxvalidator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace qx::engine;

namespace {

constexpr int32_t kKinds[] = {id::kDocHtml, id::kDocLinksOnly, id::kDocCss, id::kDocJavaScript, id::kDocText, 0};

void readAll(int32_t result)
{
    const int32_t n = PYXGetIntegerEZ(result, id::kResMessageCount);
    for (int32_t i = 1; i <= n; ++i) {
        for (int32_t integer : id::kMsgIntegerIds)
            PYXGetInteger2EZ(result, integer, i);
        for (int32_t text : id::kMsgTextIds)
            PYXGetString2W(result, text, i);
    }
    for (int32_t line : {id::kExportXmlLine, id::kExportCsvLine})
        for (int32_t i = 0; PYXGetString2W(result, line, i); ++i) {
        }
    for (int32_t i = 0; PYXGetString2W(result, id::kStructText, i); ++i)
        PYXGetInteger2EZ(result, id::kStructLine, i);
    PYXSetInteger(result, id::kResPrepareElements, 1);
    const int32_t elements = PYXGetIntegerEZ(result, id::kResElementCount);
    for (int32_t i = 0; i < elements; ++i) {
        PYXGetString2W(result, id::kElemName, i);
        PYXGetInteger2EZ(result, id::kElemStarted, i);
    }
    const int32_t links = PYXGetInteger4EZW(result, id::kArrayIdByName, id::kArrLinks);
    const int32_t base = PYXGetInteger4EZW(result, id::kArrayIdByName, id::kArrBaseHref);
    if (base > 0) {
        const char16_t *b = PYXGetString4W(result, id::kArrayText, base, 0);
        PYXSetStringW(result, id::kResBase, b ? std::u16string(b).c_str() : u"https://example.org/dir/page.html");
    } else {
        PYXSetStringW(result, id::kResBase, u"https://example.org/dir/page.html");
    }
    PYXGetStringW(result, id::kResBaseError);
    const int32_t count = links > 0 ? PYXGetInteger2EZ(result, id::kArrayCount, links) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const char16_t *t = PYXGetString4W(result, id::kArrayText, links, i);
        if (t) {
            const std::u16string link(t);
            PYXGetString8W(result, id::kAbsoluteUrl, link.c_str());
        }
    }
    for (const char16_t *name : {id::kArrLinkLine, id::kArrLinkFlags, id::kArrLinkStatus})
        if (const int32_t a = PYXGetInteger4EZW(result, id::kArrayIdByName, name); a > 0)
            for (int32_t i = 0; i < count; ++i)
                PYXGetInteger7EZ(result, id::kArrayNumber, a, i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
    const int32_t mode = data[1] % 4; // one past the last mode: a refused run
    std::u16string text((size - 2) / 2, u'\0');
    std::memcpy(text.data(), data + 2, text.size() * 2);

    const int32_t job = PYXGetNewHandle(id::kKindJob);
    PYXSetInteger(job, id::kJobKind, kind);
    PYXSetInteger(job, id::kJobMode, mode);
    PYXSetInteger(job, id::kJobReset, 0);
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find(u'\n', start);
        if (nl == std::u16string::npos)
            nl = text.size();
        std::u16string line = text.substr(start, nl - start);
        line.push_back(u'\0'); // lines are NUL-terminated: an inner NUL ends the line early
        PYXSetStringW(job, id::kJobLine, line.c_str());
        start = nl + 1;
    }
    const int32_t result = PYXRunJob(0, -1, job, 0);
    if (result >= 0) {
        readAll(result);
        PYXFreeHandle(result, 0);
    }
    PYXGetString2W(job, id::kJobSourceLine, 0);
    PYXFreeHandle(job, 0);
    return 0;
}
