// "Check links" to "completed" for a page with 500 distinct links on a local
// server (every tenth one missing), through the document's link store and
// the engine's background checker; then Debian's linkchecker on the same
// page to depth 1. Both report the broken links they found.
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "documents/jobs/documentjobs.h"
#include "documents/links/linkcheck.h"
#include "documents/schemes/parserclass.h"
#include "engine_ids.h"
#include "http_test_server.h"
#include "benchengine.h"
#include "benchprogram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace id = qx::engine::id;

namespace {

// Used for the served page and for the page on disk, so both checkers face the same number of
// links.
constexpr int kLinks = 500;
// Points at the folder owned by the BenchProgram in main, which sets it before any benchmark runs.
QTemporaryDir *g_dir = nullptr;

qxtest::HttpTestServer &server()
{
    static qxtest::HttpTestServer s([](const qxtest::HttpRequest &req, qxtest::HttpConnection &c) {
        if (req.target == "/page.html") {
            std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n";
            for (int i = 0; i < kLinks; ++i)
                page += "<a href=\"/p/" + std::to_string(i) + "\">" + std::to_string(i) + "</a>\n";
            page += "</body></html>\n";
            return c.respond(200, "OK", {{"Content-Type", "text/html"}}, page);
        }
        // Skips "/p/": "/p/120" gives 120 and a 404, "/p/7" gives 7 and a 200. Numbers 0 to 499
        // make 50 missing targets. A name without digits there, such as "/robots.txt", reads as 0
        // and is a 404 as well.
        const int n = std::atoi(req.target.c_str() + 3);
        if (n % 10 == 0)
            return c.respond(404, "Not Found", {{"Content-Type", "text/html"}}, "missing");
        c.respond(200, "OK", {{"Content-Type", "text/html"}}, "<p>ok</p>");
    });
    return s;
}

void BM_BackgroundCheck_Program(benchmark::State &state)
{
    const std::string base = server().url("/");
    // The page is opened from disk, so the base element is what turns "p/7" into a URL on the
    // local server.
    QByteArray page = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title>\n<base href=\"" +
                      QByteArray::fromStdString(base) + "\"></head><body>\n";
    for (int i = 0; i < kLinks; ++i)
        page += "<a href=\"p/" + QByteArray::number(i) + "\">x</a>\n";
    page += "</body></html>\n";
    const QString path = g_dir->filePath(QStringLiteral("page.html"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(page);
    // Closed first, so that the whole page is on disk when the document loads it.
    f.close();
    // Stays in the list of open documents after the benchmark; main frees it with the others.
    auto *doc = new fileinfoclass(&prg->vol->openDocuments);
    prg->vol->openDocuments.appendPointer(doc);
    doc->path.setQString(path);
    doc->hasDiskFile = true;
    doc->loadFile(doc->path);
    doc->assignScheme();
    // Loading, validating and taking over the results happen once, ahead of the loop; only the
    // link check is timed.
    runValidationOfDocument(doc, 0, 0);
    doc->loadResultsFromEngine(1);
    int bad = 0;
    for (auto _ : state) {
        pyx.PYXSetInteger3(id::kLinksToCheck, 0); // a fresh cache: every link is fetched
        // Goes with the cleared cache above: the document must forget its earlier answers too, or
        // later iterations would not repeat the first one's work.
        doc->resetLinkCheckState();
        startBackgroundLinkChecks(doc->links.get(), nullptr);
        const int32_t job = pyx.PYXGetNewHandle(id::kKindJob);
        pyx.PYXSetInteger(job, id::kJobKind, id::kDocLinkCheck);
        // Both values are set under the same id, so only the order of the calls tells them apart.
        pyx.PYXSetStringW(job, id::kJobLine, u"");
        pyx.PYXSetStringW(job, id::kJobLine, u"32769");
        const int32_t result = pyx.PYXRunJob(0, -1, job, 0);
        // The result has a handle of its own, so the job can go first. A negative result is an
        // error and there is nothing to free.
        pyx.PYXFreeHandle(job, 0);
        if (result >= 0)
            pyx.PYXFreeHandle(result, 0);
        // The job returns while checks may still be running, so the end is found by polling. This
        // can add about 2 ms to an iteration.
        while (pyx.PYXGetInteger3EZ(id::kLinkChecksRunning) > 0)
            QThread::msleep(2);
        // Called only once the running count is down to zero, so the number read next covers all
        // the links. It belongs to the timed work.
        fileinfoclass::updateLinkArray(doc->links.get(), 2);
        bad = doc->getInteger(64);
    }
    state.counters["links"] = int(doc->linkCount);
    state.counters["broken"] = bad;
}
// Sleeping between polls uses hardly any CPU time, so the wall clock is measured.
BENCHMARK(BM_BackgroundCheck_Program)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DebianLinkchecker_Depth1(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("linkchecker"));
    if (tool.isEmpty()) {
        state.SkipWithError("linkchecker is not installed");
        return;
    }
    const QString config = g_dir->filePath(QStringLiteral("linkcheckerrc"));
    QFile f(config);
    f.open(QIODevice::WriteOnly);
    f.write("[checking]\nmaxrequestspersecond=100000\nthreads=10\n");
    f.close();
    int broken = 0;
    for (auto _ : state) {
        QProcess p;
        // Recursion depth 1 limits the tool to the page and the links on it.
        p.start(tool, {QStringLiteral("-f"), config, QStringLiteral("--no-status"), QStringLiteral("--no-warnings"),
                       QStringLiteral("-r"), QStringLiteral("1"), QStringLiteral("-o"), QStringLiteral("csv"),
                       QString::fromStdString(server().url("/page.html"))});
        p.waitForFinished(-1);
        state.PauseTiming();
        broken = 0;
        // Counts output lines rather than distinct URLs; a line matching both patterns counts
        // once.
        for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
            if (line.contains(";False;") || line.contains("404"))
                ++broken;
        state.ResumeTiming();
    }
    state.counters["broken_lines"] = broken;
}
BENCHMARK(BM_DebianLinkchecker_Depth1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    // bench is declared first in main and outlives every use of this pointer.
    g_dir = &bench.dir;
    prg->global.programFolder.setQString(QStringLiteral(QX_SOURCE_DIR "/share"));
    // Emptied before the defaults are added, so the list holds nothing but those.
    parserSchemes().clear();
    addDefaultParserSchemes(&parserSchemes());
    // Without the engine no benchmark is run and the process exits with 1.
    if (!loadBenchEngine(bench.dir.path() + QStringLiteral("/engine")))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The documents go before the schemes assigned to them, and prg is reset last because freeing
    // the documents goes through it.
    prg->vol->freeOpenDocuments();
    parserSchemes().clear();
    prg = nullptr;
    return 0;
}
