// Appending and copying StrStoreW against std::u16string doing the same work.
// Each pair of benchmarks shares its argument (the number of units) so the
// report shows them side by side.
#include "support/strstorew.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// The array holds nine units, because the literal ends with a terminating zero.
constexpr char16_t kWord[] = u"element ";  // 8 units, as a tokenizer appends
// Leaves out the terminator. The word loops advance by this number and pass it as the append
// length, so it must change together with kWord.
constexpr int kWordLength = 8;

// The string is made inside the timed loop, so the figure covers growth from empty and destruction
// as well as the appends.
void StrStoreW_AppendChar(benchmark::State &state)
{
    const int64_t n = state.range(0);
    for (auto _ : state) {
        StrStoreW s;
        // The mask keeps the units in the range 'a' to 'p': i = 15 gives 'p' and i = 16 starts
        // again at 'a'.
        for (int64_t i = 0; i < n; ++i)
            s.append(char16_t(u'a' + (i & 15)));
        benchmark::DoNotOptimize(s.getString());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void U16String_AppendChar(benchmark::State &state)
{
    const int64_t n = state.range(0);
    for (auto _ : state) {
        std::u16string s;
        for (int64_t i = 0; i < n; ++i)
            s.push_back(char16_t(u'a' + (i & 15)));
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// With n = 16 the loop appends twice, at i = 0 and i = 8. The registered sizes are multiples of 8,
// so exactly n units are appended and the item count below is true; a size such as 20 would append
// 24.
void StrStoreW_AppendWord(benchmark::State &state)
{
    const int64_t n = state.range(0);
    for (auto _ : state) {
        StrStoreW s;
        for (int64_t i = 0; i < n; i += kWordLength)
            s.append(kWord, kWordLength);
        benchmark::DoNotOptimize(s.getString());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void U16String_AppendWord(benchmark::State &state)
{
    const int64_t n = state.range(0);
    for (auto _ : state) {
        std::u16string s;
        for (int64_t i = 0; i < n; i += kWordLength)
            s.append(kWord, kWordLength);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The source is filled before the loop, so the time covers making, reading and destroying the
// copy.
void StrStoreW_CopyConstruct(benchmark::State &state)
{
    StrStoreW source;
    source.appendRepeatedChar(u'x', int(state.range(0)));
    for (auto _ : state) {
        StrStoreW copy(source);
        benchmark::DoNotOptimize(copy.getString());
    }
    // Two bytes per UTF-16 unit.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

void U16String_CopyConstruct(benchmark::State &state)
{
    // Parentheses select the constructor taking a count and a unit; braces would be read as a list
    // of units.
    const std::u16string source(size_t(state.range(0)), u'x');
    for (auto _ : state) {
        std::u16string copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

// Copying into a string that already holds a buffer, as lists of strings
// are refilled.
void StrStoreW_Assign(benchmark::State &state)
{
    StrStoreW source;
    source.appendRepeatedChar(u'x', int(state.range(0)));
    // Declared outside the loop, so from the second pass on the assignment meets a string that
    // already holds the text.
    StrStoreW target;
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(target.getString());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

void U16String_Assign(benchmark::State &state)
{
    const std::u16string source(size_t(state.range(0)), u'x');
    std::u16string target;
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

// Setting a text of known length (no scan), alternating a long and a short
// one, which lets StrStoreW fall back from a large buffer.
void StrStoreW_SetKnownLength(benchmark::State &state)
{
    // At the smallest argument, 16, both texts have the same length; from 256 upwards the target
    // swings between long and short.
    const std::u16string longText(size_t(state.range(0)), u'y');
    const std::u16string shortText(16, u'z');
    StrStoreW target;
    for (auto _ : state) {
        target.setStringAndStringLength(longText.c_str(), int(longText.size()));
        target.setStringAndStringLength(shortText.c_str(), int(shortText.size()));
        benchmark::DoNotOptimize(target.getString());
    }
}

// Passing the length to assign spares the search for a terminator, which matches the known-length
// calls of the other side.
void U16String_SetKnownLength(benchmark::State &state)
{
    const std::u16string longText(size_t(state.range(0)), u'y');
    const std::u16string shortText(16, u'z');
    std::u16string target;
    for (auto _ : state) {
        target.assign(longText.c_str(), longText.size());
        target.assign(shortText.c_str(), shortText.size());
        benchmark::DoNotOptimize(target.data());
    }
}

} // namespace

// The arguments run 16, 256, 4096, 65536 and 1048576. Both sides of a pair go through this macro,
// so their sizes cannot drift apart.
#define QX_STRING_BENCH(name) BENCHMARK(name)->RangeMultiplier(16)->Range(16, 1 << 20)

QX_STRING_BENCH(StrStoreW_AppendChar);
QX_STRING_BENCH(U16String_AppendChar);
QX_STRING_BENCH(StrStoreW_AppendWord);
QX_STRING_BENCH(U16String_AppendWord);
QX_STRING_BENCH(StrStoreW_CopyConstruct);
QX_STRING_BENCH(U16String_CopyConstruct);
QX_STRING_BENCH(StrStoreW_Assign);
QX_STRING_BENCH(U16String_Assign);
QX_STRING_BENCH(StrStoreW_SetKnownLength);
QX_STRING_BENCH(U16String_SetKnownLength);

BENCHMARK_MAIN();
