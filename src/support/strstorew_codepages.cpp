/*
 * StrStoreW and 8-bit texts: ANSI (Windows-1252) and any listed code page
 * through the converters of codepages.h, character-set names, Unicode
 * normalisation through ICU and C-locale number formatting.
 */
#include "support/strstorew.h"

#include "support/charclass.h"
#include "support/codepages.h"
#include "support/jyxmemory.h"
#include "support/numbertext.h"
#include "support/textcompare.h"

#include <unicode/unorm2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

using namespace qx::support;

namespace {

namespace msg {
constexpr char16_t setStringFromCodePage[] = u"StrStoreW::setStringFromCodePage()";
constexpr char16_t getStringANoMemory[] = u"StrStoreW::getStringA(): can't allocate memory";
constexpr char16_t getStringAFailed[] = u"StrStoreW::getStringA(): WideCharToMultiByte() failed";
constexpr char16_t ansiFailed[] = u"StrStoreW::setStringAndStringLength(): needed<0";
} // namespace msg

constexpr char16_t kCharsetMarker[] = u"charset=";
// One below the 32-bit maximum, so a length at this limit plus one for the NUL still fits in
// uint32_t.
constexpr uint32_t kMaxLength = std::numeric_limits<uint32_t>::max() - 1;

// ANSI bytes (n < 0: to the NUL), cut at the first NUL, in UTF-16. Raises
// JyxException when the converter fails.
std::u16string ansiToUtf16(const char *text, int64_t n)
{
    // strnlen stops at n even when no NUL comes before it, so a counted text needs no terminator.
    const size_t count = n < 0 ? std::strlen(text) : strnlen(text, size_t(n));
    // The buffer starts at the upper estimate and is cut to the k units the converter reports, so
    // no zero filling stays in the result.
    std::u16string out(maxDecodedUnits(count), u'\0');
    const int64_t k = decodeCodePage(kCodePageAnsi, text, count, out.data());
    if (k < 0)
        throw JyxException(std::u16string_view(msg::ansiFailed));
    out.resize(size_t(k));
    return out;
}

// Deleter for blocks from std::malloc; blocks from jyxMalloc belong to JyxFree, and the two must
// not be mixed.
struct MallocFree {
    void operator()(void *p) const noexcept { std::free(p); }
};
struct JyxFree {
    void operator()(void *p) const noexcept { jyxFree(p); }
};

// ICU owns the instances returned here, so callers must not close them. Null stands for an unknown
// form as well as an ICU failure, and normalizeUnicode turns both into false.
const UNormalizer2 *normalizerFor(int form)
{
    UErrorCode err = U_ZERO_ERROR;
    const UNormalizer2 *n = nullptr;
    switch (form) {
    case StrStoreW::kNormFormC: n = unorm2_getNFCInstance(&err); break;
    case StrStoreW::kNormFormD: n = unorm2_getNFDInstance(&err); break;
    case StrStoreW::kNormFormKC: n = unorm2_getNFKCInstance(&err); break;
    case StrStoreW::kNormFormKD: n = unorm2_getNFKDInstance(&err); break;
    default: return nullptr;
    }
    return U_SUCCESS(err) ? n : nullptr;
}

} // namespace

StrStoreW &StrStoreW::setStringAndStringLength(const char *text, int n)
{
    // n == 0 is tested before text[0], so a text of zero length is not read at all.
    if (!text || n == 0 || text[0] == 0)
        return setStringAndStringLength(u"", 0);
    const std::u16string wide = ansiToUtf16(text, n);
    return setStringAndStringLength(wide.c_str(), int(wide.size()));
}

StrStoreW &StrStoreW::appendA(const char *text, int n)
{
    if (!text)
        return *this;
    const std::u16string wide = ansiToUtf16(text, n);
    return append(wide.c_str(), int(wide.size()));
}

// end points at the last byte, not past it, hence the + 1 below: offsets 2 and 4 take three bytes.
// A null end reads to the NUL, and an end before start leaves the string empty.
StrStoreW &StrStoreW::setStringFromRangeA(const char *start, const char *end)
{
    clear();
    if (!start || (end && end < start)) {
        unAllocate(1);
        return *this;
    }
    const int64_t count = end ? int64_t(end - start) + 1 : -1;
    const std::u16string wide = ansiToUtf16(start, count);
    unAllocate(uint32_t(std::min<size_t>(wide.size() + 1, kMaxLength)));
    return append(wide.c_str(), int(wide.size()));
}

// Returns the string's length after the call, 0 when there is nothing to convert, and -1 for a
// negative count, an unsupported page or a failed conversion. With kAppendConverted the old text
// is kept in the early exits; without it the string is emptied.
int64_t StrStoreW::setStringFromCodePage(const char *bytes, int64_t count, int32_t codePage, uint32_t options)
{
    const bool appending = options & kAppendConverted;
    if (!bytes || count <= 0) {
        if (!appending)
            clear();
        return count < 0 ? -1 : 0;
    }
    if (!isSupportedCodePage(codePage)) {
        if (!appending)
            clear();
        return -1;
    }
    const size_t room = maxDecodedUnits(size_t(count)) + 1;
    if (room > kMaxLength)
        throw EOutOfMemoryError(std::u16string_view(msg::setStringFromCodePage));
    // Until adoptBuffer takes the block over, the unique_ptr frees it on each exit, including a
    // throw from the ANSI fallback.
    std::unique_ptr<char16_t, JyxFree> block(static_cast<char16_t *>(jyxMalloc(room * sizeof(char16_t))));
    if (!block)
        throw EOutOfMemoryError(std::u16string_view(msg::setStringFromCodePage));
    const int64_t k = decodeCodePage(codePage, bytes, size_t(count), block.get());
    if (k < 0) {
        // Keep something readable rather than nothing.
        const std::u16string ansi = ansiToUtf16(bytes, std::min<int64_t>(count, std::numeric_limits<int>::max()));
        appending ? append(ansi.c_str(), int(ansi.size())) : setStringAndStringLength(ansi.c_str(), int(ansi.size()));
        return -1;
    }
    // room is one unit more than the converter's estimate, so index k lies inside the block even
    // when the estimate is fully used.
    block.get()[k] = 0;
    if (appending) {
        append(block.get(), -1);
        return length;
    }
    // Give back what the worst-case estimate did not use.
    if (size_t(k) + 1 < room) {
        // After a successful realloc the old pointer is dead, so it is released without being
        // freed. After a failed one the larger block is still valid and is adopted as it is.
        if (void *smaller = jyxRealloc(block.get(), (size_t(k) + 1) * sizeof(char16_t))) {
            (void)block.release();
            block.reset(static_cast<char16_t *>(smaller));
        }
    }
    adoptBuffer(block.release(), uint32_t(k));
    return length;
}

// The result belongs to slot, which must be null or hold a malloc block; it stays valid until slot
// is replaced or freed. An empty string returns a literal instead and leaves slot alone.
const char *StrStoreW::getStringA(char *&slot, int32_t codePage) const
{
    if (length == 0)
        return "";
    const size_t room = maxEncodedBytes(codePage, size_t(length) + 1);
    if (room == 0)
        throw JyxException(std::u16string_view(msg::getStringAFailed));
    std::unique_ptr<char, MallocFree> block(static_cast<char *>(std::malloc(room)));
    if (!block)
        throw EOutOfMemoryError(std::u16string_view(msg::getStringANoMemory));
    // The terminator is converted with the text, as the platform call did.
    const int64_t k = encodeCodePage(codePage, buffer, size_t(length) + 1, block.get());
    if (k <= 0)
        throw JyxException(std::u16string_view(msg::getStringAFailed));
    block.get()[k - 1] = 0;
    if (slot) {
        // Compare as texts: an old text shorter than this one is never read
        // beyond its own NUL.
        const size_t oldLength = std::strlen(slot);
        // An equal text keeps its old block, so pointers handed out earlier stay valid. Comparing
        // k bytes includes the NUL.
        if (oldLength == size_t(k) - 1 && std::memcmp(slot, block.get(), size_t(k)) == 0)
            return slot;
    }
    if (char *smaller = static_cast<char *>(std::realloc(block.get(), size_t(k)))) {
        (void)block.release();
        block.reset(smaller);
    }
    // The old text is freed here, after the last step that can throw, so a failed call leaves slot
    // as it was.
    std::free(slot);
    slot = block.release();
    return slot;
}

bool StrStoreW::normalizeUnicode(const StrStoreW &source, int form)
{
    const StrStoreW input(source);  // source may be this string
    // From here on a false return leaves the string empty, whatever it held before.
    clear();
    const UNormalizer2 *normalizer = normalizerFor(form);
    if (!normalizer || input.length > uint32_t(std::numeric_limits<int32_t>::max()))
        return false;
    const UChar *src = reinterpret_cast<const UChar *>(input.getString());
    const int32_t srcLength = int32_t(input.length);
    UErrorCode err = U_ZERO_ERROR;
    // Most texts already are in the form: copy them as they are.
    if (unorm2_spanQuickCheckYes(normalizer, src, srcLength, &err) == srcLength && U_SUCCESS(err)) {
        setStringAndStringLength(input.getString(), int(input.length));
        return true;
    }
    // A quarter more plus 16 units: a text of 100 units gets 141.
    std::u16string out(size_t(srcLength) + size_t(srcLength) / 4 + 16, u'\0');
    // A longer result than estimated reports its size: one more try suffices,
    // the bound only guards against a normaliser that keeps asking.
    for (int attempt = 0; attempt < 10; ++attempt) {
        err = U_ZERO_ERROR;
        const int32_t n = unorm2_normalize(normalizer, src, srcLength, reinterpret_cast<UChar *>(out.data()),
                                           int32_t(std::min<size_t>(out.size(), INT32_MAX)), &err);
        // On overflow n is the size ICU needs, so the next try gets n + 1 units and err is reset
        // before it.
        if (err == U_BUFFER_OVERFLOW_ERROR && n > 0) {
            out.assign(size_t(n) + 1, u'\0');
            continue;
        }
        if (U_FAILURE(err))
            return false;
        setStringAndStringLength_NoTerminatingNull(out.data(), uint32_t(n));
        return true;
    }
    return false;
}

const char16_t *StrStoreW::setCharsetFromText(const char16_t *text)
{
    clear();
    if (!text)
        return getString();
    const size_t marker = findInTerminated(text, kCharsetMarker, true);
    if (marker == kNoMatch)
        return getString();
    // std::size counts the marker's NUL, hence the - 1. In "text/html; charset=utf-8" the marker
    // is at 11, the name starts at 19, and the scan stops at the NUL with "utf-8".
    const char16_t *name = text + marker + std::size(kCharsetMarker) - 1;
    const char16_t *end = name;
    while (isLetter(*end) || isDecimalDigit(*end) || *end == u'-' || *end == u'_')
        ++end;
    setStringAndStringLength_NoTerminatingNull(name, uint32_t(end - name));
    return getString();
}

// The text is built in a local first, and a format that formatDouble refuses leaves the string
// empty rather than with its old value.
bool StrStoreW::setFormattedDouble(double value, const char16_t *format)
{
    std::u16string text;
    if (!formatDouble(value, format, text)) {
        clear();
        return false;
    }
    setStringAndStringLength_NoTerminatingNull(text.data(), uint32_t(text.size()));
    return true;
}
