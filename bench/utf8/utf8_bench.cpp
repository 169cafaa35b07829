/*
 * Opening a UTF-8 document checks its bytes (validateUtf8) and converts them
 * to UTF-16 (setStringFromCodePage). This measures both on a generated 50 MB
 * web text (markup, English, accented Latin, Cyrillic, CJK, emoji) beside
 * ICU's own UTF-8 to UTF-16 conversion of the same bytes. The goal: ours
 * within 1.5 times ICU's time.
 *
 * Ours makes a new string each time (the document's text), so the like-for-
 * like reference is ICU converting into a newly allocated buffer of the same
 * size (BM_Icu_StrFromUtf8_NewBuffer). BM_Icu_StrFromUtf8 converts into one
 * buffer reused across iterations: the conversion alone, without the cost
 * of fresh memory (which is large on some machines); its like-for-like is
 * BM_Quillox_ValidateAndDecodeIntoBuffer, our check and the conversion that
 * setStringFromCodePage runs, into a reused buffer.
 */
#include "support/codepages.h"
#include "support/jyxunicode.h"
#include "support/strstorew.h"

#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kTextBytes = 50u * 1024 * 1024;

const std::string &webText()
{
    static const std::string text = [] {
        const char *pieces[] = {
            "<p class=\"intro\">", "</p>\n", "<a href=\"https://example.com/page.html\">", "</a>",
            "The quick brown fox jumps over the lazy dog. ", "Validation of documents, ",
            ("caf\xC3\xA9" " cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e "), ("Stra\xC3\x9F" "e "),
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80 ",
            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0 ",
            "\xE2\x82\xAC 10 \xE2\x80\x94 ", "\xF0\x9F\x98\x80 ", "<div>\n  <span>", "</span>\n</div>\n",
        };
        std::mt19937 rng(2024);
        std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
        std::string t;
        t.reserve(kTextBytes + 64);
        while (t.size() < kTextBytes)
            t += pieces[pick(rng)];
        return t;
    }();
    return text;
}

void BM_Quillox_ValidateAndConvert(benchmark::State &state)
{
    const std::string &t = webText();
    StrStoreW target;
    for (auto _ : state) {
        const char *message = nullptr;
        validateUtf8(t.data(), t.size(), &message, nullptr);
        if (message)
            state.SkipWithError("unexpected bad UTF-8");
        target.setStringFromCodePage(t.data(), t.size(), 65001, 0);
        benchmark::DoNotOptimize(target.getString());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}

void BM_Quillox_ValidateAndDecodeIntoBuffer(benchmark::State &state)
{
    const std::string &t = webText();
    std::vector<char16_t> out(qx::support::maxDecodedUnits(t.size()));
    for (auto _ : state) {
        const char *message = nullptr;
        validateUtf8(t.data(), t.size(), &message, nullptr);
        if (message)
            state.SkipWithError("unexpected bad UTF-8");
        if (qx::support::decodeCodePage(65001, t.data(), t.size(), out.data()) < 0)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}

void BM_Quillox_ValidateOnly(benchmark::State &state)
{
    const std::string &t = webText();
    for (auto _ : state) {
        const char *message = nullptr;
        benchmark::DoNotOptimize(validateUtf8(t.data(), t.size(), &message, nullptr));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}

void BM_Icu_StrFromUtf8(benchmark::State &state)
{
    const std::string &t = webText();
    std::vector<UChar> out(t.size() + 1);
    for (auto _ : state) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        u_strFromUTF8WithSub(out.data(), int32_t(out.size()), &length, t.data(), int32_t(t.size()), 0xFFFD,
                             nullptr, &status);
        if (U_FAILURE(status))
            state.SkipWithError("ICU conversion failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}

void BM_Icu_StrFromUtf8_NewBuffer(benchmark::State &state)
{
    const std::string &t = webText();
    for (auto _ : state) {
        std::unique_ptr<UChar[]> out(new UChar[t.size() + 2]);
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        u_strFromUTF8WithSub(out.get(), int32_t(t.size() + 2), &length, t.data(), int32_t(t.size()), 0xFFFD,
                             nullptr, &status);
        if (U_FAILURE(status))
            state.SkipWithError("ICU conversion failed");
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}

} // namespace

BENCHMARK(BM_Quillox_ValidateAndConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quillox_ValidateAndDecodeIntoBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quillox_ValidateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Icu_StrFromUtf8_NewBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Icu_StrFromUtf8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
