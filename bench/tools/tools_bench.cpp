/*
 * Find Matching Tag from the first tag of a 5 MB page to its partner at the
 * very end, through the document as the command reads it (the editor's own
 * text, the search, the partner's offset), beside its floor: one linear scan
 * of the same text as UTF-16 with std::u16string_view::find for '<'. Goal:
 * the search takes at most twice the scan.
 *
 *   QT_QPA_PLATFORM=offscreen tools_bench
 */
#include "documents/editor/editdocument.h"
#include "tools/matchingtag.h"

#include "privatehome.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <string>
#include <string_view>

namespace {

constexpr qsizetype kPageBytes = 5 * 1024 * 1024;

// A page of nested blocks, paragraphs with links and non-ASCII text,
// comments and scripts, wrapped in one html element.
QByteArray makePage()
{
    QByteArray page = "<html lang=\"en\"><head><title>t</title></head>\n<body>\n";
    const QByteArray block = "<div class=\"section\">\n"
                             "  <h2 id=\"a\">Caf\xC3\xA9 \xE4\xB8\xAD heading</h2>\n"
                             "  <p>Some text with <a href=\"x.html\">a link</a> and <b>bold</b> words.</p>\n"
                             "  <!-- a comment with <div> inside -->\n"
                             "  <ul><li>one</li><li>two <img src=\"i.png\" alt=\"\"></li></ul>\n"
                             "  <script>if (a < b && c > d) { x = \"<p>\"; }</script>\n"
                             "  <div><span>nested</span><br></div>\n"
                             "</div>\n";
    while (page.size() < kPageBytes)
        page += block;
    page += "</body>\n</html>\n";
    return page;
}

struct Page {
    EditDocument document;
    std::u16string utf16;
    Page()
    {
        const QByteArray bytes = makePage();
        document.setUtf8Text(bytes);
        const QString text = QString::fromUtf8(bytes);
        utf16.assign(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
    }
};

Page &page()
{
    static Page p;
    return p;
}

void BM_MatchingTag_FirstToLast(benchmark::State &state)
{
    EditDocument &doc = page().document;
    int offset = -1;
    for (auto _ : state) {
        const QByteArray text = doc.utf8View();
        const MatchingTagResult result = findMatchingTag(std::string_view(text.constData(), size_t(text.size())), 0);
        offset = doc.offsetFromPosition(result.target);
        benchmark::DoNotOptimize(offset);
    }
    if (offset != doc.characterCount() - 6)
        state.SkipWithError("the search did not find the html end tag");
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.utf8View().size());
}
BENCHMARK(BM_MatchingTag_FirstToLast)->Unit(benchmark::kMillisecond);

// The floor: every '<' of the text found once with u16string_view::find.
void BM_MatchingTag_Floor_FindEveryLessThan(benchmark::State &state)
{
    const std::u16string_view text = page().utf16;
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (size_t at = text.find(u'<'); at != std::u16string_view::npos; at = text.find(u'<', at + 1))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["tags"] = double(found);
    state.SetBytesProcessed(int64_t(state.iterations()) * page().document.utf8View().size());
}
BENCHMARK(BM_MatchingTag_Floor_FindEveryLessThan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    page();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
