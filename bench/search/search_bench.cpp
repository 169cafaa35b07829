/*
 * Search and replace over a 10 MB text, StrStoreW beside QString doing the
 * same work. The text is generated: words of mixed case, some non-ASCII
 * letters, and the searched word in varying case every few kilobytes.
 *
 *   bench_search --benchmark_filter=NoCase
 */
#include "support/strstorew.h"
#include "support/textsearch.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <climits>
#include <malloc.h>
#include <random>
#include <string>

namespace {

// Times case-insensitive searches, and replacements with and without regard to case, in pairs that
// give StrStoreW and QString the same text. One generated text is built on first use and shared by
// all pairs. The search benchmarks copy it once before their loop, while the replace benchmarks
// restore it in every pass with the timer paused, since a replacement uses up its input. main sets
// the allocator's limits before any of this allocates.
constexpr size_t kTextUnits = 10u * 1024 * 1024;
constexpr char16_t kNeedle[] = u"quillox";
// 21 units for a needle of 7, so each match lengthens the text by 14. It contains the needle
// itself when case is ignored, so a replace-all must go on after the inserted text and not search
// it again.
constexpr char16_t kReplacement[] = u"<b>Quillox editor</b>";
// Two units for seven: each match shortens the text by 5, so the rest moves towards the front.
constexpr char16_t kShortReplacement[] = u"qx";

const std::u16string &sampleText()
{
    static const std::u16string text = [] {
        // Words such as quill, qUILL, boxes and xox share parts with the needle, so a search meets
        // partial matches that it has to reject.
        const char16_t *words[] = {u"the",    u"Editor", u"checks", u"HTML",   u"\u00e9l\u00e8ve", u"Stra\u00dfe",
                                   u"style",  u"SHEETS", u"links",  u"<p>",    u"</p>",            u"quill",
                                   u"boxes",  u"Valid",  u"qUILL",  u"report", u"\u00c4rger",      u"xox"};
        const char16_t *needles[] = {u"Quillox", u"QUILLOX", u"quillox", u"qUiLlOx"};
        // The fixed seed, with plain remainders in place of a library distribution, makes the same
        // text in every run.
        std::mt19937 rng(2024);
        std::u16string t;
        t.reserve(kTextUnits + 64);
        size_t sinceNeedle = 0;
        while (t.size() < kTextUnits) {
            // The limit is drawn again before each word, from 2000 to 3999, so a needle is certain
            // once the count reaches 4000. The count covers the letters of the words, not the
            // separators between them.
            if (sinceNeedle > 2000 + rng() % 2000) {
                t += needles[rng() % std::size(needles)];
                sinceNeedle = 0;
            } else {
                const std::u16string_view w = words[rng() % std::size(words)];
                t += w;
                sinceNeedle += w.size();
            }
            t += (rng() % 12 == 0) ? u'\n' : u' ';
        }
        // The last word and its separator can run a few units past the target; cutting them off
        // makes the length exact for the byte counts.
        t.resize(kTextUnits);
        return t;
    }();
    return text;
}

QString sampleQString()
{
    return QString::fromUtf16(sampleText().data(), qsizetype(sampleText().size()));
}

// Counts the needle in the text, without regard to case.

void FindAllNoCase_StrStoreW(benchmark::State &state)
{
    const StrStoreW text(sampleText().c_str());
    for (auto _ : state) {
        int count = 0;
        // The step of 7 is the needle's length and must change with kNeedle. A match at 100
        // continues the search at 107, so matches are counted without overlap.
        for (int at = 0; (at = findTextNoCaseFrom(text.getString(), kNeedle, at, 0)) >= 0; at += 7)
            ++count;
        benchmark::DoNotOptimize(count);
    }
    // Two bytes per UTF-16 unit, so each pass counts as 20971520 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextUnits * 2));
}
BENCHMARK(FindAllNoCase_StrStoreW)->Unit(benchmark::kMillisecond);

void FindAllNoCase_QString(benchmark::State &state)
{
    const QString text = sampleQString();
    const QString needle = QString::fromUtf16(kNeedle);
    for (auto _ : state) {
        int count = 0;
        for (qsizetype at = 0; (at = text.indexOf(needle, at, Qt::CaseInsensitive)) >= 0; at += 7)
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextUnits * 2));
}
BENCHMARK(FindAllNoCase_QString)->Unit(benchmark::kMillisecond);

// One search for a word that only the end of the text holds.

void FindFirstNoCase_StrStoreW(benchmark::State &state)
{
    StrStoreW text(sampleText().c_str());
    // No word of the sample contains "pyx", so the search has to pass all 10485760 units before it
    // matches. The different case of the searched word makes it depend on case folding.
    text.append(u"PYX-Marker");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.findEx(u"pyx-marker", kFindTextNoCase));
}
BENCHMARK(FindFirstNoCase_StrStoreW)->Unit(benchmark::kMillisecond);

void FindFirstNoCase_QString(benchmark::State &state)
{
    const QString text = sampleQString() + QStringLiteral("PYX-Marker");
    const QString needle = QStringLiteral("pyx-marker");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.indexOf(needle, 0, Qt::CaseInsensitive));
}
BENCHMARK(FindFirstNoCase_QString)->Unit(benchmark::kMillisecond);

// Replace-all on a fresh copy of the text (the copy is not timed).

template <class Replace>
void replaceStrStoreW(benchmark::State &state, Replace replace)
{
    StrStoreW text;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the original text back, since the previous pass left it with its matches replaced.
        text.setStringAndStringLength(sampleText().c_str(), int(sampleText().size()));
        state.ResumeTiming();
        benchmark::DoNotOptimize(replace(text));
    }
}

// The QString counterpart; the replacement need not return anything, because the resulting size is
// what keeps the work from being optimized away.
template <class Replace>
void replaceQString(benchmark::State &state, Replace replace)
{
    const QString source = sampleQString();
    for (auto _ : state) {
        state.PauseTiming();
        QString text = source;
        // Assigning a QString only shares its data. Without detaching here, the replacement would
        // make the deep copy itself, inside the timed part.
        text.detach();
        state.ResumeTiming();
        replace(text);
        benchmark::DoNotOptimize(text.size());
    }
}

void ReplaceAllNoCaseLonger_StrStoreW(benchmark::State &state)
{
    replaceStrStoreW(state, [](StrStoreW &t) { return t.replaceEx(kNeedle, kReplacement, false, 0); });
}
BENCHMARK(ReplaceAllNoCaseLonger_StrStoreW)->Unit(benchmark::kMillisecond);

void ReplaceAllNoCaseLonger_QString(benchmark::State &state)
{
    const QString needle = QString::fromUtf16(kNeedle), replacement = QString::fromUtf16(kReplacement);
    replaceQString(state, [&](QString &t) { t.replace(needle, replacement, Qt::CaseInsensitive); });
}
BENCHMARK(ReplaceAllNoCaseLonger_QString)->Unit(benchmark::kMillisecond);

void ReplaceAllNoCaseShorter_StrStoreW(benchmark::State &state)
{
    replaceStrStoreW(state, [](StrStoreW &t) { return t.replaceEx(kNeedle, kShortReplacement, false, 0); });
}
BENCHMARK(ReplaceAllNoCaseShorter_StrStoreW)->Unit(benchmark::kMillisecond);

void ReplaceAllNoCaseShorter_QString(benchmark::State &state)
{
    const QString needle = QString::fromUtf16(kNeedle), replacement = QString::fromUtf16(kShortReplacement);
    replaceQString(state, [&](QString &t) { t.replace(needle, replacement, Qt::CaseInsensitive); });
}
BENCHMARK(ReplaceAllNoCaseShorter_QString)->Unit(benchmark::kMillisecond);

// Case-sensitive replace-all of a frequent short word.

void ReplaceAllFrequent_StrStoreW(benchmark::State &state)
{
    // Old and new word have the same length, so the text keeps its size. One word in 18 is "the",
    // about one per 105 units, which makes roughly 100000 matches.
    replaceStrStoreW(state, [](StrStoreW &t) { return t.replaceAll(u"the", u"THE"); });
}
BENCHMARK(ReplaceAllFrequent_StrStoreW)->Unit(benchmark::kMillisecond);

void ReplaceAllFrequent_QString(benchmark::State &state)
{
    replaceQString(state, [](QString &t) { t.replace(QStringLiteral("the"), QStringLiteral("THE")); });
}
BENCHMARK(ReplaceAllFrequent_QString)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Keep freed blocks in the process: on machines where first-touching
    // fresh pages is slow, returning each 20 MB copy to the system would make
    // both sides measure page faults rather than searching and copying.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // The trim limit decides how much free memory at the top of the heap is kept before it goes
    // back to the system; INT_MAX is the largest value the parameter can take.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the options it knows; anything left over is reported and ends the run
    // with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
