// Validating the ~530 HTML pages of Debian's python3-doc in one process
// through the engine's entry points, side by side with "tidy -e -q" run once
// per page and with libtidy called directly. Each benchmark reports the peak
// resident memory of the process (run one benchmark per process, with
// --benchmark_filter, to attribute it) and the tidy runs their children's.
//
//   engine_bench --benchmark_filter=Engine
//   engine_bench --benchmark_filter=TidyProgram
//   engine_bench --benchmark_filter=LibTidy
#include "engine_ids.h"
#include "pyxvalidator.h"

#include "enginebinding.h"

#include <benchmark/benchmark.h>
#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

extern char **environ;

namespace {

using namespace qx::engine;

constexpr const char *kPagesFolder = "/usr/share/doc/python3/html";

const std::vector<std::string> &pages()
{
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        QDirIterator it(QString::fromLatin1(kPagesFolder), {QStringLiteral("*.html")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            out.push_back(it.next().toStdString());
        std::sort(out.begin(), out.end());
        return out;
    }();
    return list;
}

double peakRssMb(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

bool havePages(benchmark::State &state)
{
    if (!pages().empty())
        return true;
    state.SkipWithError("python3-doc is not installed (no pages in /usr/share/doc/python3/html)");
    return false;
}

// The engine reads each page itself (by path) and the messages are read back
// as the editor reads them.
void BM_EngineAbi(benchmark::State &state)
{
    const BenchEngine &e = BenchEngine::instance();
    if (!havePages(state))
        return;
    if (!e.ok()) {
        state.SkipWithError("cannot load the engine library");
        return;
    }
    int64_t messages = 0, failures = 0;
    for (auto _ : state) {
        messages = failures = 0;
        for (const std::string &page : pages()) {
            const QString path = QString::fromStdString(page);
            const int32_t job = e.PYXGetNewHandle(id::kKindJob);
            e.PYXSetInteger(job, id::kJobKind, id::kDocHtml);
            e.PYXSetInteger(job, id::kJobInputKind, id::kInputFile);
            e.PYXSetStringW(job, id::kJobName, reinterpret_cast<const char16_t *>(path.utf16()));
            const int32_t result = e.PYXRunJob(0, -1, job, 0);
            if (result < 0) {
                ++failures;
            } else {
                const int32_t n = e.PYXGetIntegerEZ(result, id::kResMessageCount);
                for (int32_t i = 1; i <= n; ++i) {
                    benchmark::DoNotOptimize(e.PYXGetString2W(result, id::kMsgText, i));
                    benchmark::DoNotOptimize(e.PYXGetInteger2EZ(result, id::kMsgLine, i));
                }
                messages += n;
                e.PYXFreeHandle(result, 0);
            }
            e.PYXFreeHandle(job, 0);
        }
    }
    state.counters["pages"] = double(pages().size());
    state.counters["messages"] = double(messages);
    state.counters["failures"] = double(failures);
    state.counters["peak_rss_MB"] = peakRssMb(RUSAGE_SELF);
}

// libtidy in process doing what "tidy -e -q" does for each page: parse,
// clean and repair, diagnostics, with the checker's reporting options.
void BM_LibTidyDirect(benchmark::State &state)
{
    if (!havePages(state))
        return;
    int64_t messages = 0;
    for (auto _ : state) {
        messages = 0;
        for (const std::string &page : pages()) {
            QFile f(QString::fromStdString(page));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            TidyDoc doc = tidyCreate();
            TidyBuffer errors{};
            tidyBufInit(&errors);
            tidySetErrorBuffer(doc, &errors);
            tidyOptSetInt(doc, TidyTabSize, 1);
            tidyOptSetBool(doc, TidyKeepTabs, yes);
            tidyOptSetBool(doc, TidyMark, no);
            tidyOptSetBool(doc, TidyQuiet, yes);
            tidyOptSetBool(doc, TidyShowWarnings, yes);
            tidyOptSetBool(doc, TidyShowInfo, yes);
            tidySetInCharEncoding(doc, "utf8");
            tidyParseString(doc, bytes.constData());
            tidyCleanAndRepair(doc);
            tidyRunDiagnostics(doc);
            messages += tidyWarningCount(doc) + tidyErrorCount(doc);
            tidyBufFree(&errors);
            tidyRelease(doc);
        }
    }
    state.counters["pages"] = double(pages().size());
    state.counters["messages"] = double(messages);
    state.counters["peak_rss_MB"] = peakRssMb(RUSAGE_SELF);
}

// The tidy program once per page, as a user would run it from a script.
void BM_TidyProgram(benchmark::State &state)
{
    if (!havePages(state))
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    int64_t failures = 0;
    for (auto _ : state) {
        failures = 0;
        for (const std::string &page : pages()) {
            char tidy[] = "tidy", e[] = "-e", q[] = "-q";
            std::string file = page;
            char *argv[] = {tidy, e, q, file.data(), nullptr};
            pid_t pid = 0;
            if (posix_spawnp(&pid, "tidy", &actions, nullptr, argv, environ) != 0) {
                ++failures;
                continue;
            }
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) > 2)
                ++failures;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["pages"] = double(pages().size());
    state.counters["failures"] = double(failures);
    state.counters["peak_rss_MB"] = peakRssMb(RUSAGE_SELF);
    state.counters["child_peak_rss_MB"] = peakRssMb(RUSAGE_CHILDREN);
}

BENCHMARK(BM_EngineAbi)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_LibTidyDirect)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_TidyProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runEngineBenchmarks(argc, argv);
}
