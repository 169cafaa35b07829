/*
 * The editor's road through the engine's entry points over the HTML pages of
 * Debian's python3-doc (about 530 pages, 50 MB), beside libtidy called
 * directly on the same UTF-8 bytes the way "tidy -e" works. Per page the
 * road does what the editor's Validate does: a job is set up, the text goes
 * in line by line, the job runs with a configuration, and the messages (every
 * field the results window reads), the links (every array the link list
 * reads, with each absolute URL) and the structure outline are read back.
 * The goal: the whole road within 1.3 times libtidy's own time. The pages'
 * UTF-16 lines are made once, outside the timing, as the editor holds them.
 *
 * As in engine_check_bench's BM_Alternating, the two sides run in turn on
 * each page, each timed by the thread's CPU clock, so that the machine's
 * drift does not skew the ratio. The engine checks these shallow pages on the
 * calling thread, so that thread's clock holds the whole road.
 *
 * "engine_road_bench --dump <file> [<library>]" writes instead everything the
 * road reads back, page by page, from the built library or another build of
 * it: two builds' files are the same when a change kept the output.
 */
#include "engine_ids.h"
#include "pyxvalidator.h"

#include "enginebinding.h"
#include "libtidyreference.h"
#include "privatehome.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace qx::engine;

struct Page {
    std::u16string name;
    std::string utf8;
    std::vector<std::u16string> lines;
};

const std::vector<Page> &pages()
{
    static const std::vector<Page> list = [] {
        std::vector<QString> paths;
        QDirIterator it(QStringLiteral("/usr/share/doc/python3/html"), {QStringLiteral("*.html")}, QDir::Files,
            QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            paths.push_back(it.next());
        std::sort(paths.begin(), paths.end());
        std::vector<Page> out;
        for (const QString &path : paths) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            Page page;
            const QByteArray bytes = f.readAll();
            page.utf8.assign(bytes.constData(), size_t(bytes.size()));
            page.name = path.toStdU16String();
            // The editor's lines: split at LF, CR LF or CR, without their ends.
            const std::u16string text = QString::fromUtf8(bytes).toStdU16String();
            size_t at = 0;
            while (at <= text.size()) {
                size_t end = text.find_first_of(u"\r\n", at);
                if (end == std::u16string::npos)
                    end = text.size();
                page.lines.push_back(text.substr(at, end - at));
                if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
                    ++end;
                at = end + 1;
            }
            out.push_back(std::move(page));
        }
        return out;
    }();
    return list;
}

/// What the road read back, so that nothing of it is optimised away.
struct ReadBack {
    size_t messages = 0, links = 0, outline = 0, characters = 0, failures = 0;
    void text(const char16_t *t)
    {
        if (t)
            characters += std::char_traits<char16_t>::length(t);
    }
};

/// The configuration the editor runs with: the engine's settings read and its default file loaded.
int32_t editorConfiguration(const BenchEngine &e)
{
    const int32_t config = e.PYXGetNewHandle(id::kKindConfiguration);
    if (config < 0)
        return config;
    e.PYXSetStringW(config, id::kCfgCallerName, u"PYXEditor");
    e.PYXReadFromRegistry(config, 0);
    e.PYXHTMLConfiguration(0, config, id::kCfgLoad);
    return config;
}

void readMessages(const BenchEngine &e, int32_t result, ReadBack &out)
{
    e.PYXGetFlag(result, id::kResInfoFlags, 0);
    const int32_t n = e.PYXGetIntegerEZ(result, id::kResMessageCount);
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t kind = e.PYXGetInteger2EZ(result, id::kMsgKind, i);
        for (const int32_t field : {id::kMsgLine, id::kMsgCharacter, id::kMsgSpan, id::kMsgGroup, id::kMsgCanDisable,
                 id::kMsgFirstFlag, id::kMsgSecondFlag, id::kMsgId})
            out.characters += size_t(e.PYXGetInteger2EZ(result, field, i) & 1);
        out.text(e.PYXGetString2W(result, id::kMsgText, i));
        out.text(e.PYXGetString2W(result, id::kMsgExactText, i));
        out.text(e.PYXGetString2W(result, id::kMsgCategory, i));
        out.text(e.PYXGetString6W(id::kMessageTypeName, kind));
    }
    out.messages += size_t(std::max(n, 0));
}

void readLinks(const BenchEngine &e, int32_t result, ReadBack &out)
{
    const auto find = [&](const char16_t *name) { return e.PYXGetInteger4EZW(result, id::kArrayIdByName, name); };
    const int32_t links = find(id::kArrLinks), types = find(id::kArrLinkTypes), chars = find(id::kArrLinkChar),
                  lines = find(id::kArrLinkLine), comments = find(id::kArrLinkComments),
                  flags = find(id::kArrLinkFlags), status = find(id::kArrLinkStatus),
                  statusText = find(id::kArrLinkStatusText), mediaType = find(id::kArrLinkMediaType);
    out.text(e.PYXGetStringW(result, id::kResBase));
    if (links < 0)
        return;
    const int32_t n = e.PYXGetInteger2EZ(result, id::kArrayCount, links);
    for (int32_t i = 0; i < n; ++i) {
        const char16_t *url = e.PYXGetString4W(result, id::kArrayText, links, i);
        if (!url)
            continue;
        const std::u16string link(url);
        const int32_t f = e.PYXGetInteger7EZ(result, id::kArrayNumber, flags, i);
        if (!(f & id::kLinkNoAbsoluteUrl))
            out.text(e.PYXGetString8W(result, id::kAbsoluteUrl, link.c_str()));
        out.characters += size_t(e.PYXGetInteger7EZ(result, id::kArrayNumber, lines, i) & 1);
        out.characters += size_t(e.PYXGetInteger7EZ(result, id::kArrayNumber, chars, i) & 1);
        out.text(e.PYXGetString4W(result, id::kArrayText, types, i));
        out.text(e.PYXGetString4W(result, id::kArrayText, comments, i));
        out.text(e.PYXGetString4W(result, id::kArrayText, mediaType, i));
        if (f & id::kLinkLocal) {
            out.characters += size_t(e.PYXGetInteger7EZ(result, id::kArrayNumber, status, i) & 1);
            out.text(e.PYXGetString4W(result, id::kArrayText, statusText, i));
        }
    }
    out.links += size_t(std::max(n, 0));
}

void readOutline(const BenchEngine &e, int32_t result, ReadBack &out)
{
    const int32_t n = e.PYXGetIntegerEZ(result, id::kResStructureCount);
    for (int32_t i = 0; i < n; ++i) {
        out.text(e.PYXGetString2W(result, id::kStructText, i));
        out.characters += size_t(e.PYXGetInteger2EZ(result, id::kStructLine, i) & 1);
        out.characters += size_t(e.PYXGetInteger2EZ(result, id::kStructCharacter, i) & 1);
    }
    out.outline += size_t(std::max(n, 0));
}

/// A job set up as the editor sets one up, with the page's lines.
int32_t editorJob(const BenchEngine &e, const Page &page)
{
    const int32_t job = e.PYXGetNewHandle(id::kKindJob);
    e.PYXSetInteger(job, id::kJobCodePage, 65001);
    e.PYXSetFlag(job, id::kJobFlags, id::kJobUnicodeCodePage, 1);
    e.PYXSetInteger(job, id::kJobKind, id::kDocHtml);
    e.PYXSetInteger(job, id::kJobMode, 0);
    e.PYXSetFlag(job, id::kJobFlags2, 32, 1);
    e.PYXSetFlag(job, id::kJobFlags, 0x4000, 1);
    e.PYXSetFlag(job, id::kJobFlags, 0x8000, 1);
    e.PYXSetInteger(job, id::kJobReset, 0);
    e.PYXSetInteger(job, id::kJobLineBreak, id::kLineBreakLf);
    for (const std::u16string &line : page.lines)
        e.PYXSetStringW(job, id::kJobLine, line.c_str());
    e.PYXSetFlag(job, id::kJobFlags, id::kJobAsText, 1);
    e.PYXSetStringW(job, id::kJobName, page.name.c_str());
    return job;
}

/// One page along the editor's road: job set-up, lines, run, everything read back.
void editorRoad(const BenchEngine &e, int32_t config, const Page &page, ReadBack &out)
{
    const int32_t job = editorJob(e, page);
    const int32_t result = e.PYXRunJob(0, config, job, 0);
    if (result < 0) {
        ++out.failures;
    } else {
        readMessages(e, result, out);
        readLinks(e, result, out);
        readOutline(e, result, out);
        e.PYXFreeHandle(result, 0);
    }
    e.PYXFreeHandle(job, 0);
}

/// CPU seconds the calling thread has used.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool ready(benchmark::State &state, const BenchEngine &e)
{
    if (pages().empty()) {
        state.SkipWithError("python3-doc is not installed");
        return false;
    }
    if (!e.ok()) {
        state.SkipWithError("cannot load the engine library");
        return false;
    }
    return true;
}

void BM_EditorRoad(benchmark::State &state)
{
    const BenchEngine &e = BenchEngine::instance();
    if (!ready(state, e))
        return;
    const int32_t config = editorConfiguration(e);
    ReadBack out;
    for (auto _ : state)
        for (const Page &page : pages())
            editorRoad(e, config, page, out);
    e.PYXFreeHandle(config, 0);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["pages"] = static_cast<double>(pages().size());
    state.counters["messages"] = static_cast<double>(out.messages) / iterations;
    state.counters["links"] = static_cast<double>(out.links) / iterations;
    state.counters["outline"] = static_cast<double>(out.outline) / iterations;
    state.counters["failures"] = static_cast<double>(out.failures);
}

void BM_RoadAlternating(benchmark::State &state)
{
    const BenchEngine &e = BenchEngine::instance();
    if (!ready(state, e))
        return;
    const int32_t config = editorConfiguration(e);
    ReadBack out;
    double tidySeconds = 0, roadSeconds = 0;
    const auto timeTidy = [&](const Page &page) {
        const double start = threadSeconds();
        qxbench::directLibtidy(page.utf8);
        tidySeconds += threadSeconds() - start;
    };
    const auto timeRoad = [&](const Page &page) {
        const double start = threadSeconds();
        editorRoad(e, config, page, out);
        roadSeconds += threadSeconds() - start;
    };
    for (auto _ : state) {
        // Each side goes first on every other page: neither gets the other's warm caches.
        bool tidyFirst = true;
        for (const Page &page : pages()) {
            if (tidyFirst) {
                timeTidy(page);
                timeRoad(page);
            } else {
                timeRoad(page);
                timeTidy(page);
            }
            tidyFirst = !tidyFirst;
        }
    }
    e.PYXFreeHandle(config, 0);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["tidy_ms"] = tidySeconds * 1000 / iterations;
    state.counters["road_ms"] = roadSeconds * 1000 / iterations;
    state.counters["ratio"] = tidySeconds > 0 ? roadSeconds / tidySeconds : 0;
    state.counters["messages"] = static_cast<double>(out.messages) / iterations;
    state.counters["failures"] = static_cast<double>(out.failures);
}

} // namespace

namespace {

std::string utf8(const char16_t *text)
{
    return text ? QString::fromUtf16(text).toStdString() : std::string("<null>");
}

/// Every field the road reads, and the counts, element statistics and CSV export besides.
void dumpResult(const BenchEngine &e, int32_t result, FILE *f)
{
    const int32_t n = e.PYXGetIntegerEZ(result, id::kResMessageCount);
    for (int32_t i = 1; i <= n; ++i) {
        std::fprintf(f, "M");
        for (const int32_t field : {id::kMsgKind, id::kMsgLine, id::kMsgCharacter, id::kMsgSpan, id::kMsgGroup,
                 id::kMsgCanDisable, id::kMsgFirstFlag, id::kMsgSecondFlag, id::kMsgId})
            std::fprintf(f, " %d", e.PYXGetInteger2EZ(result, field, i));
        for (const int32_t field : {id::kMsgText, id::kMsgExactText, id::kMsgCategory})
            std::fprintf(f, " |%s", utf8(e.PYXGetString2W(result, field, i)).c_str());
        std::fprintf(f, " |%s\n", utf8(e.PYXGetString6W(id::kMessageTypeName, e.PYXGetInteger2EZ(result, id::kMsgKind, i))).c_str());
    }
    for (const char16_t *name : {id::kArrLinks, id::kArrLinkTypes, id::kArrLinkChar, id::kArrLinkLine,
             id::kArrLinkComments, id::kArrLinkFlags, id::kArrLinkStatus, id::kArrLinkStatusText,
             id::kArrLinkMediaType, id::kArrBaseHref, id::kArrTitle, id::kArrMetaDescription}) {
        const int32_t a = e.PYXGetInteger4EZW(result, id::kArrayIdByName, name);
        const int32_t count = e.PYXGetInteger2EZ(result, id::kArrayCount, a);
        std::fprintf(f, "A %s %d %d\n", utf8(name).c_str(), a, count);
        for (int32_t i = 0; i < count; ++i) {
            const char16_t *text = e.PYXGetString4W(result, id::kArrayText, a, i);
            const std::u16string link = text ? text : u"";
            std::fprintf(f, " %s %d", utf8(text).c_str(), e.PYXGetInteger7EZ(result, id::kArrayNumber, a, i));
            if (std::u16string_view(name) == id::kArrLinks)
                std::fprintf(f, " -> %s", utf8(e.PYXGetString8W(result, id::kAbsoluteUrl, link.c_str())).c_str());
            std::fprintf(f, "\n");
        }
    }
    std::fprintf(f, "B %s\nE %s\n", utf8(e.PYXGetStringW(result, id::kResBase)).c_str(),
        utf8(e.PYXGetStringW(result, id::kResBaseError)).c_str());
    for (const int32_t count : {id::kResErrors, id::kResWarnings, id::kResMessages, id::kResComments,
             id::kResStructureCount, id::kResElementCount})
        std::fprintf(f, "C %d %d\n", count, e.PYXGetIntegerEZ(result, count));
    for (int32_t i = 0, n = e.PYXGetIntegerEZ(result, id::kResStructureCount); i < n; ++i)
        std::fprintf(f, "O %d %d %s\n", e.PYXGetInteger2EZ(result, id::kStructLine, i),
            e.PYXGetInteger2EZ(result, id::kStructCharacter, i), utf8(e.PYXGetString2W(result, id::kStructText, i)).c_str());
    for (int32_t i = 0, n = e.PYXGetIntegerEZ(result, id::kResElementCount); i < n; ++i)
        std::fprintf(f, "S %s %d %d %d\n", utf8(e.PYXGetString2W(result, id::kElemName, i)).c_str(),
            e.PYXGetInteger2EZ(result, id::kElemUsed, i), e.PYXGetInteger2EZ(result, id::kElemStarted, i),
            e.PYXGetInteger2EZ(result, id::kElemEnded, i));
    for (int32_t i = 0; const char16_t *line = e.PYXGetString2W(result, id::kExportCsvLine, i); ++i)
        std::fprintf(f, "X %s\n", utf8(line).c_str());
}

int dump(const char *path, const char *library)
{
    const BenchEngine e = BenchEngine::load(library);
    if (!e.ok()) {
        std::fprintf(stderr, "cannot load %s\n", library);
        return 1;
    }
    FILE *f = std::fopen(path, "w");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    const int32_t config = editorConfiguration(e);
    for (const Page &page : pages()) {
        const int32_t job = editorJob(e, page);
        const int32_t result = e.PYXRunJob(0, config, job, 0);
        std::fprintf(f, "PAGE %s %d\n", utf8(page.name.c_str()).c_str(), result);
        if (result >= 0)
            dumpResult(e, result, f);
        e.PYXFreeHandle(result, 0);
        e.PYXFreeHandle(job, 0);
    }
    e.PYXFreeHandle(config, 0);
    return std::fclose(f) == 0 ? 0 : 1;
}

} // namespace

BENCHMARK(BM_EditorRoad)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_RoadAlternating)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--dump") == 0) {
        QTemporaryDir home;
        usePrivateHome(home);
        QCoreApplication app(argc, argv);
        return dump(argv[2], argc >= 4 ? argv[3] : QX_ENGINE_LIBRARY);
    }
    return runEngineBenchmarks(argc, argv);
}
