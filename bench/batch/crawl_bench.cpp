// A site checked as the server sends it: the Python documentation (Debian's
// python3-doc) served on 127.0.0.1, one URL target on its index page with
// the links followed inside the site, validation and link checks on; beside
// Debian's linkchecker crawling the same site with its default ten threads
// (its request-rate brake lifted, as the server is local). Each side gives
// the pages it reached (the distinct pages the server sent it); the run its
// pages per second and the peak memory of the process.
#include "batch/run/batchheadlessrun.h"
#include "batch/targets/batchwiztargetclass.h"
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "core/batchwizclass.h"
#include "core/prgclass.h"
#include "documents/schemes/parserclass.h"
#include "benchengine.h"
#include "http_test_server.h"
#include "benchprogram.h"
#include "processstatus.h"
#include "pythondocs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {

QTemporaryDir *g_dir = nullptr;
QString g_root;

// What the server sent one side: every path asked for with GET, and the
// distinct pages (.html) among them.
struct ServedPaths {
    std::mutex lock;
    std::set<std::string> pages;
    std::multiset<std::string> gets;
    void clear()
    {
        const std::lock_guard<std::mutex> hold(lock);
        pages.clear();
        gets.clear();
    }
    void add(const std::string &path, bool page)
    {
        const std::lock_guard<std::mutex> hold(lock);
        gets.insert(path);
        if (page)
            pages.insert(path);
    }
    std::set<std::string> pageSet()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return pages;
    }
    int getCount()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return int(gets.size());
    }
};
ServedPaths g_served;

// The program's run, for the comparison with linkchecker's.
std::set<std::string> g_programPages;
double g_programSeconds = 0;

std::string contentType(const QString &path)
{
    static const std::pair<const char *, const char *> types[] = {
        {".html", "text/html; charset=utf-8"}, {".css", "text/css"}, {".js", "application/javascript"},
        {".png", "image/png"}, {".svg", "image/svg+xml"}, {".txt", "text/plain"}, {".ico", "image/x-icon"}};
    for (const auto &[suffix, type] : types)
        if (path.endsWith(QLatin1String(suffix)))
            return type;
    return "application/octet-stream";
}

QString withoutFrom(QString path, char16_t mark)
{
    const qsizetype at = path.indexOf(mark);
    return at < 0 ? path : path.left(at);
}

// The documentation's files by their path; directories give their index.
qxtest::HttpTestServer &server()
{
    static qxtest::HttpTestServer s([](const qxtest::HttpRequest &req, qxtest::HttpConnection &c) {
        QString path = QUrl::fromPercentEncoding(QByteArray::fromStdString(req.target));
        path = withoutFrom(withoutFrom(path, u'?'), u'#');
        if (path.endsWith(u'/'))
            path += QStringLiteral("index.html");
        // Inside the folder by name; the package's links to shared scripts are served.
        const QString file = QDir::cleanPath(g_root + path);
        QFile f(file);
        if (path.contains(QStringLiteral("..")) || !file.startsWith(g_root + u'/') || !f.open(QIODevice::ReadOnly))
            return c.respond(404, "Not Found", {{"Content-Type", "text/html"}}, "<p>Not found</p>");
        const QByteArray data = f.readAll();
        if (req.method == "GET")
            g_served.add(path.toStdString(), path.endsWith(QStringLiteral(".html")));
        c.respond(200, "OK", {{"Content-Type", contentType(path)}}, data.toStdString());
    });
    return s;
}

// Writes a side's pages to QX_BENCH_URLS/<name>.txt when that folder is set.
void dumpPages(const char *name, const std::set<std::string> &pages)
{
    const QString folder = qEnvironmentVariable("QX_BENCH_URLS");
    if (folder.isEmpty())
        return;
    QFile out(folder + u'/' + QLatin1String(name) + QStringLiteral(".txt"));
    if (!out.open(QIODevice::WriteOnly))
        return;
    for (const std::string &page : pages)
        out.write((page + '\n').c_str());
}

// One URL target on the index page, links followed without a depth limit
// inside the site; links outside the site are not checked (linkchecker's
// default too).
void prepareRun()
{
    deleteWizardTargetList();
    BatchTargetList &list = makeWizardTargetList();
    const StrStoreW url(QString::fromStdString(server().url("/index.html")));
    AddTargetResult added = addTarget(nullptr, &list, &url, BatchWizTargetClass::kMakeUrl | kAddNoRow);
    BatchWizTargetClass *target = added.target;
    target->flags |= BatchWizTargetClass::kFollowLinks;
    target->depthLimit = -1;
    static const StrStoreW prefix(QString::fromStdString(server().url("/")));
    target->limitTo = &prefix;
    currentListOptions()->checkOnlyLinkStrings.setQString(QString::fromStdString(server().url("/*")));
    BatchWizClass &w = *prg->batch;
    w.toolType = BatchWizardJobClass::kJobValidate;
    w.flags |= BatchWizClass::kLinkChecking;
    w.flags &= ~(BatchWizClass::kAutoOpenReport | BatchWizClass::kAutoDeselect | BatchWizClass::kVerbose);
    w.flags2 |= BatchWizClass::kMinimumVerbosity;
    w.maxTargets = 100000;
    w.maxTargetsLimit = 100000;
    w.defaultReportFile.setQString(g_dir->filePath(QStringLiteral("crawl-report.html")));
}

void BM_CrawlPythonDocs_Program(benchmark::State &state)
{
    if (!pagesFound(state, pythonPages(100), 100))
        return;
    int requests = 0;
    const double before = double(processStatusKb("VmRSS:")) / 1024.0;
    for (auto _ : state) {
        state.PauseTiming();
        prepareRun();
        g_served.clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        BatchHeadlessRun run;
        run.run();
        g_programSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_programPages = g_served.pageSet();
        requests = g_served.getCount();
        if (qEnvironmentVariableIsSet("QX_BENCH_LINES"))
            fprintf(stderr, "%s\n", qPrintable(run.lines().join(u'\n')));
    }
    dumpPages("program", g_programPages);
    const int pages = int(g_programPages.size());
    state.counters["pages"] = pages;
    state.counters["gets"] = requests;
    state.counters["pages_per_s"] = g_programSeconds > 0 ? pages / g_programSeconds : 0;
    // The process holds the server too; before_MiB is what it held before the run.
    state.counters["peak_MiB"] = double(processStatusKb("VmHWM:")) / 1024.0;
    state.counters["before_MiB"] = before;
}
BENCHMARK(BM_CrawlPythonDocs_Program)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int countMissing(const std::set<std::string> &from, const std::set<std::string> &in)
{
    int missing = 0;
    for (const std::string &page : from)
        missing += in.count(page) ? 0 : 1;
    return missing;
}

// linkchecker with its default ten threads on the same start URL; its
// request-rate brake is lifted (the server is local) and it writes no
// output. Its peak memory is read from its status while it runs.
void BM_CrawlPythonDocs_DebianLinkchecker(benchmark::State &state)
{
    if (!pagesFound(state, pythonPages(100), 100))
        return;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("linkchecker"));
    if (tool.isEmpty()) {
        state.SkipWithError("linkchecker is not installed");
        return;
    }
    const QString config = g_dir->filePath(QStringLiteral("linkcheckerrc"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write linkchecker's settings");
        return;
    }
    f.write("[checking]\nmaxrequestspersecond=100000\nthreads=10\n");
    f.close();
    std::set<std::string> pages;
    int requests = 0;
    double seconds = 0;
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_served.clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        QProcess p;
        p.start(tool, {QStringLiteral("-f"), config, QStringLiteral("--no-status"), QStringLiteral("-o"),
                       QStringLiteral("none"), QString::fromStdString(server().url("/index.html"))});
        const std::string status = "/proc/" + std::to_string(p.processId()) + "/status";
        // Its high-water mark only grows: the last reading is its peak.
        while (!p.waitForFinished(50))
            peakKb = std::max(peakKb, processStatusKb("VmHWM:", status));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pages = g_served.pageSet();
        requests = g_served.getCount();
    }
    dumpPages("linkchecker", pages);
    state.counters["pages"] = double(pages.size());
    state.counters["gets"] = requests;
    state.counters["pages_per_s"] = seconds > 0 ? double(pages.size()) / seconds : 0;
    state.counters["peak_MiB"] = double(peakKb) / 1024.0;
    // Pages one side reached and the other did not (both 0: the same set).
    state.counters["only_program"] = countMissing(g_programPages, pages);
    state.counters["only_linkchecker"] = countMissing(pages, g_programPages);
    state.counters["program_time_ratio"] = seconds > 0 ? g_programSeconds / seconds : 0;
}
BENCHMARK(BM_CrawlPythonDocs_DebianLinkchecker)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    g_dir = &bench.dir;
    for (const char *root : {"/usr/share/doc/python3/html", "/usr/share/doc/python3.11/html",
                             "/usr/share/doc/python3-doc/html"}) {
        const QFileInfo index(QString::fromUtf8(root) + QStringLiteral("/index.html"));
        if (g_root.isEmpty() && index.exists())
            g_root = index.canonicalPath();
    }
    prg->global.programFolder.setQString(QStringLiteral(QX_SOURCE_DIR "/share"));
    parserSchemes().clear();
    addDefaultParserSchemes(&parserSchemes());
    setCurrentListOptions(std::make_unique<batchwizclass2>());
    if (!loadBenchEngine(bench.dir.path() + QStringLiteral("/engine")))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    deleteWizardTargetList();
    setCurrentListOptions(nullptr);
    parserSchemes().clear();
    prg = nullptr;
    return 0;
}
