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
#include "privatehome.h"
#include "processstatus.h"
#include "pythondocs.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <mutex>
#include <set>
#include <string>

namespace {

QTemporaryDir *g_dir = nullptr;
QString g_root;

struct ServedPages {
    std::mutex lock;
    std::set<std::string> pages; // distinct .html paths sent with a body
    void clear()
    {
        const std::lock_guard<std::mutex> hold(lock);
        pages.clear();
    }
    int count()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return int(pages.size());
    }
};
ServedPages g_served;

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

// The documentation's files by their path; directories give their index.
qxtest::HttpTestServer &server()
{
    static qxtest::HttpTestServer s([](const qxtest::HttpRequest &req, qxtest::HttpConnection &c) {
        QString path = QUrl::fromPercentEncoding(QByteArray::fromStdString(req.target));
        path = path.left(path.indexOf(u'?') < 0 ? path.size() : path.indexOf(u'?'));
        path = path.left(path.indexOf(u'#') < 0 ? path.size() : path.indexOf(u'#'));
        if (path.endsWith(u'/'))
            path += QStringLiteral("index.html");
        const QString file = QFileInfo(g_root + path).canonicalFilePath();
        QFile f(file);
        if (path.contains(QStringLiteral("..")) || !file.startsWith(g_root) || !f.open(QIODevice::ReadOnly))
            return c.respond(404, "Not Found", {{"Content-Type", "text/html"}}, "<p>Not found</p>");
        const QByteArray data = f.readAll();
        if (req.method == "GET" && path.endsWith(QStringLiteral(".html"))) {
            const std::lock_guard<std::mutex> hold(g_served.lock);
            g_served.pages.insert(path.toStdString());
        }
        c.respond(200, "OK", {{"Content-Type", contentType(path)}}, data.toStdString());
    });
    return s;
}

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
    BatchWizClass &w = *prg->batch;
    w.toolType = BatchWizardJobClass::kJobValidate;
    w.flags |= BatchWizClass::kLinkChecking;
    w.flags &= ~(BatchWizClass::kAutoOpenReport | BatchWizClass::kAutoDeselect);
    w.maxTargets = 100000;
    w.maxTargetsLimit = 100000;
    const StrStoreW report(g_dir->filePath(QStringLiteral("report/crawl.html")));
    w.setString(report, BatchWizClass::kSelDefaultReportFile);
}

void BM_CrawlPythonDocs_Program(benchmark::State &state)
{
    if (!pagesFound(state, pythonPages(100), 100))
        return;
    int pages = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepareRun();
        g_served.clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        BatchHeadlessRun run;
        run.run();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pages = g_served.count();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = seconds > 0 ? pages / seconds : 0;
    state.counters["peak_MiB"] = double(processStatusKb("VmHWM:")) / 1024.0;
}
BENCHMARK(BM_CrawlPythonDocs_Program)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
    f.open(QIODevice::WriteOnly);
    f.write("[checking]\nmaxrequestspersecond=100000\nthreads=10\n");
    f.close();
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_served.clear();
        state.ResumeTiming();
        QProcess p;
        p.start(tool, {QStringLiteral("-f"), config, QStringLiteral("--no-status"), QStringLiteral("-o"),
                       QStringLiteral("none"), QString::fromStdString(server().url("/index.html"))});
        p.waitForFinished(-1);
        pages = g_served.count();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_CrawlPythonDocs_DebianLinkchecker)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    for (const char *root : {"/usr/share/doc/python3/html", "/usr/share/doc/python3.11/html",
                             "/usr/share/doc/python3-doc/html"}) {
        const QFileInfo index(QString::fromUtf8(root) + QStringLiteral("/index.html"));
        if (g_root.isEmpty() && index.exists())
            g_root = index.canonicalPath();
    }
    prgclass program(&prg);
    prg->global.programFolder.setQString(QStringLiteral(QX_SOURCE_DIR "/share"));
    parserSchemes().clear();
    addDefaultParserSchemes(&parserSchemes());
    setCurrentListOptions(std::make_unique<batchwizclass2>());
    if (!loadBenchEngine(dir.path() + QStringLiteral("/engine")))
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
