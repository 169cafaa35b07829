// Upper-casing the tags of a 20 MB HTML document: the engine's tool job
// through its entry points (lines handed in one by one, the output read back
// line by line, as the editor does) beside libtidy parsing the same document
// and printing it with "uppercase-tags: yes". The document is generated:
// varied markup (attributes quoted and not, comments, scripts, tables) in
// many lines.
//
//   engine_tools_bench --benchmark_filter=EngineUpperCase
//   engine_tools_bench --benchmark_filter=LibTidyUpperCase
#include "engine_ids.h"
#include "pyxvalidator.h"

#include "enginebinding.h"

#include <benchmark/benchmark.h>
#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <QString>


#include <string>
#include <vector>

namespace {

using namespace qx::engine;

// Generation stops at the first whole block that reaches this size, so the document ends slightly
// above it.
constexpr size_t kDocumentBytes = 20u * 1024 * 1024;

// The same text in the form each side takes: UTF-16 lines without line ends for the engine, one
// UTF-8 string with '\n' after every line for libtidy. Whatever is added to one must be added to
// the other, or the two benchmarks no longer do the same work.
struct Document {
    std::vector<std::u16string> lines;
    std::string utf8;
};

// Built on the first call and kept for the process. Both benchmarks call it ahead of their timed
// loop, so generating the text is not measured.
const Document &document()
{
    static const Document doc = [] {
        Document d;
        const char *block[] = {
            "<div class=section id=s%1>",
            "  <h2 class=\"title\">Section %1</h2>",
            "  <p>Some <b>bold</b> and <i>italic</i> text with a <a href=page%1.html title='Page %1'>link</a>.</p>",
            "  <!-- a comment with <tags> inside -->",
            "  <table border=1 cellpadding=\"2\"><tr><td>a</td><td>b &amp; c</td></tr></table>",
            "  <ul><li>one</li><li>two</li><li><img src=img%1.png alt=picture width=10 height=10></li></ul>",
            "  <script>if (a < b) { document.write(\"<p>\"); }</script>",
            "</div>",
        };
        d.utf8 = "<!DOCTYPE html>\n<html><head><title>Benchmark</title></head><body>\n";
        d.lines = {u"<!DOCTYPE html>", u"<html><head><title>Benchmark</title></head><body>"};
        for (int n = 0; d.utf8.size() < kDocumentBytes; ++n) {
            for (const char *line : block) {
                QString text = QString::fromLatin1(line);
                // One arg() call replaces every %1 in the line: with n = 7 the link becomes
                // href=page7.html title='Page 7'. Lines without a marker are passed by, because
                // arg() prints a warning when it finds nothing to replace.
                if (text.contains(QLatin1String("%1")))
                    text = text.arg(n);
                d.lines.emplace_back(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
                d.utf8 += text.toStdString();
                d.utf8 += '\n';
            }
        }
        d.lines.emplace_back(u"</body></html>");
        d.utf8 += "</body></html>\n";
        return d;
    }();
    return doc;
}

void BM_EngineUpperCase(benchmark::State &state)
{
    const BenchEngine &e = BenchEngine::instance();
    if (!e.ok()) {
        state.SkipWithError("cannot load the engine library");
        return;
    }
    const Document &doc = document();
    int64_t lines = 0;
    for (auto _ : state) {
        // Creating the job, handing in the lines, running it, reading the output and freeing both
        // handles all count towards the time.
        const int32_t job = e.PYXGetNewHandle(id::kKindJob);
        e.PYXSetInteger(job, id::kJobKind, id::kToolUpperCase);
        e.PYXSetInteger(job, id::kJobReset, 0);
        for (const std::u16string &line : doc.lines)
            e.PYXSetStringW(job, id::kJobLine, line.c_str());
        const int32_t result = e.PYXRunJob(0, -1, job, 0);
        // A negative result is no handle, so it is tested before the flag is read from it.
        if (result < 0 || e.PYXGetFlag(result, id::kResToolFlags, id::kResToolFailed) > 0) {
            state.SkipWithError("the tool failed");
            return;
        }
        lines = e.PYXGetIntegerEZ(result, id::kJobOutputLineCount);
        for (int32_t i = 0; i < lines; ++i)
            benchmark::DoNotOptimize(e.PYXGetString2W(result, id::kJobOutputLine, i));
        e.PYXFreeHandle(result, 0);
        e.PYXFreeHandle(job, 0);
    }
    state.counters["lines"] = double(lines);
    // Counted in UTF-8 bytes although the engine receives UTF-16, so that the rates of both
    // benchmarks compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.utf8.size()));
}

void BM_LibTidyUpperCase(benchmark::State &state)
{
    const Document &doc = document();
    size_t printed = 0;
    for (auto _ : state) {
        TidyDoc tdoc = tidyCreate();
        TidyBuffer errors{}, out{};
        tidyBufInit(&errors);
        tidyBufInit(&out);
        // Collects the messages in memory; by default libtidy writes them to stderr.
        tidySetErrorBuffer(tdoc, &errors);
        tidyOptSetBool(tdoc, TidyUpperCaseTags, yes);
        // Keeps libtidy from adding its own generator meta element to the output.
        tidyOptSetBool(tdoc, TidyMark, no);
        // Without this libtidy prints nothing for a document in which it has found errors.
        tidyOptSetBool(tdoc, TidyForceOutput, yes);
        tidySetCharEncoding(tdoc, "utf8");
        tidyParseString(tdoc, doc.utf8.c_str());
        tidySaveBuffer(tdoc, &out);
        // Read before tidyBufFree, which resets the size to zero.
        printed = out.size;
        tidyBufFree(&out);
        tidyBufFree(&errors);
        tidyRelease(tdoc);
    }
    state.counters["printed_bytes"] = double(printed);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.utf8.size()));
}

BENCHMARK(BM_EngineUpperCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibTidyUpperCase)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The engine is loaded by the first BenchEngine::instance() call inside a benchmark, thus
    // after the settings folders have been redirected.
    return runEngineBenchmarks(argc, argv);
}
