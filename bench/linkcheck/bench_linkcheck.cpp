// Checks every distinct link of the python3-doc HTML pages, served by an
// in-process server on 127.0.0.1, through the engine's link checker; then
// lets Debian's linkchecker crawl the same site with the same number of
// connections, and compares times and the broken links both found.
#include "engine/linkcheck/linkchecker.h"
#include "http_test_server.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace qx::linkcheck;

namespace {

// Given to both checkers, so that neither gains from more parallel requests.
constexpr int kConnections = 10;
const char *const kSiteRoot = "/usr/share/doc/python3-doc/html";

// Picks the type by file suffix, with case respected: "os.html" gives text/html, while "OS.HTML"
// falls through to application/octet-stream.
const char *typeOf(const QString &path)
{
    static const std::pair<const char *, const char *> types[] = {
        {".html", "text/html; charset=utf-8"}, {".css", "text/css"}, {".js", "application/javascript"},
        {".png", "image/png"}, {".svg", "image/svg+xml"}, {".txt", "text/plain"}, {".zip", "application/zip"},
        {".ico", "image/x-icon"}, {".py", "text/x-python"}, {".json", "application/json"}};
    for (const auto &[ext, type] : types)
        if (path.endsWith(QLatin1String(ext)))
            return type;
    return "application/octet-stream";
}

// Serves the site's files; "LinkChecker" lets linkchecker run at full speed.
struct Site {
    // Symbolic links are resolved here because the handler compares paths by prefix. Declared
    // before the server, whose handler reads it: it is built first and destroyed last.
    QString root = QFileInfo(QString::fromLatin1(kSiteRoot)).canonicalFilePath();
    // The handler captures this, so a Site must stay at one address; site() keeps the single
    // instance in a static.
    qxtest::HttpTestServer server{[this](const qxtest::HttpRequest &req, qxtest::HttpConnection &c) {
        // The query is cut off before decoding, so an encoded question mark stays part of the file
        // name: "/a.html?x=1" looks up "/a.html".
        const QString path = QUrl::fromPercentEncoding(QByteArray::fromStdString(req.target.substr(0, req.target.find('?'))));
        // cleanPath folds "..", so the prefix test below sees the final path: "/../x" ends up
        // beside the root and is answered with 404. The slash in that test keeps out a sibling
        // folder whose name merely begins like the root's. A request for "/" is a 404 too, so
        // pages have to be asked for by name.
        const QString file = QDir::cleanPath(root + path);
        QFile f(file);
        if (!file.startsWith(root + QLatin1Char('/')) || QFileInfo(file).isDir() || !f.open(QIODevice::ReadOnly))
            return c.respond(404, "Not Found", {{"LinkChecker", "yes"}, {"Content-Type", "text/html"}}, "missing");
        c.respond(200, "OK", {{"LinkChecker", "yes"}, {"Content-Type", typeOf(file)}}, f.readAll().toStdString());
    }};
    QString base() const { return QString::fromStdString(server.url("/")); }
};

Site &site()
{
    static Site s;
    return s;
}

// Every distinct href/src of every page, resolved against the page; only the
// links into the served site (there is no other network here).
QStringList siteLinks()
{
    // Works on the raw text without parsing HTML: values without quotes are passed over, and
    // matches inside comments or scripts count.
    static const QRegularExpression attr(QStringLiteral("(?:href|src)\\s*=\\s*[\"']([^\"']*)[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString root = site().root;
    const QUrl base(site().base());
    QSet<QString> links;
    QDirIterator it(root, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        // The path below the root becomes the page's URL: "library/os.html" under the root gives
        // base + "library/os.html", from which "../index.html" resolves to base + "index.html".
        const QUrl page = base.resolved(QUrl(file.mid(root.size() + 1)));
        for (auto m = attr.globalMatch(text); m.hasNext();) {
            const QUrl link = page.resolved(QUrl(m.next().captured(1).trimmed())); // as browsers do
            // Links such as mailto: have no host and drop out here. Fragments are kept, so
            // "a.html#x" and "a.html#y" are two links.
            if (link.host() == base.host() && link.port() == base.port())
                links.insert(link.toString(QUrl::FullyEncoded));
        }
    }
    // The order comes from the hash set and may differ from run to run.
    return links.values();
}

// Collected once and reused. BM_ExtractLinks calls siteLinks() directly, since this cached list
// would leave it nothing to time.
const QStringList &links()
{
    static const QStringList all = siteLinks();
    return all;
}

// Reduces links to the documents they fetch: "a.html#x" and "a.html#y" become one "a.html".
QSet<QString> withoutFragments(const QStringList &urls)
{
    QSet<QString> out;
    for (const QString &u : urls)
        out.insert(QUrl(u).adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded));
    return out;
}

// Filled by BM_LinkChecker and read by BM_DebianLinkchecker, which is registered after it. When a
// filter runs only the latter, this is empty and both comparison counters are 0.
QStringList g_ourBroken;

void BM_ExtractLinks(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state)
        n = int(siteLinks().size());
    state.counters["links"] = n;
}
BENCHMARK(BM_ExtractLinks)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LinkChecker(benchmark::State &state)
{
    // Fetched ahead of the loop to keep the extraction out of the timing.
    const QStringList &all = links();
    int bad = 0;
    for (auto _ : state) {
        LinkCheckOptions o;
        o.maxConnections = kConnections;
        // All links lead to one host, so a lower limit per host would hold the checker below
        // kConnections.
        o.maxConnectionsPerHost = kConnections;
        LinkChecker checker(o);
        for (const QString &u : all)
            checker.queue(LinkRequest(u));
        checker.start();
        checker.waitIdle(600000);
        state.PauseTiming();
        // Each iteration starts the list afresh; otherwise three iterations would list every
        // broken link three times.
        g_ourBroken.clear();
        for (const QString &u : all)
            if (const auto r = checker.result(u); r && r->status == StatusBad) {
                g_ourBroken << u;
                if (qEnvironmentVariableIsSet("QX_BENCH_VERBOSE"))
                    std::fprintf(stderr, "broken: %s %s %s\n", qPrintable(u), qPrintable(r->statusText),
                                 qPrintable(r->detail));
            }
        bad = int(withoutFragments(g_ourBroken).size());
        state.ResumeTiming();
    }
    state.counters["links"] = int(all.size());
    state.counters["checks"] = int(withoutFragments(all).size());
    state.counters["broken"] = bad;
}
// The main thread mostly waits for the checker, so wall-clock time is the measure rather than its
// CPU time.
BENCHMARK(BM_LinkChecker)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Broken URLs from linkchecker's CSV output (columns urlname;parentname;...;valid;...).
QSet<QString> brokenFromCsv(const QByteArray &csv)
{
    QSet<QString> broken;
    int urlCol = -1, validCol = -1;
    for (const QByteArray &raw : csv.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cols = line.split(QLatin1Char(';'));
        // The first line that is neither blank nor a comment names the columns. As long as no
        // "url" column has been found, the next line is tried as the header.
        if (urlCol < 0) {
            urlCol = int(cols.indexOf(QStringLiteral("url")));
            validCol = int(cols.indexOf(QStringLiteral("valid")));
            continue;
        }
        // Rows too short for either column are skipped. URLs are normalized as in
        // withoutFragments, so the two sets can be compared as strings.
        if (urlCol >= 0 && validCol >= 0 && validCol < cols.size() && urlCol < cols.size()
            && cols[validCol] == QLatin1String("False"))
            broken.insert(QUrl(cols[urlCol]).adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded));
    }
    return broken;
}

void BM_DebianLinkchecker(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("linkchecker"));
    if (tool.isEmpty()) {
        state.SkipWithError("linkchecker is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("linkcheckerrc"));
    {
        // The inner block closes the file, which writes its contents out before linkchecker reads
        // it.
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write("[checking]\nmaxrequestspersecond=100000\nthreads=" + QByteArray::number(kConnections) + "\n");
    }
    QSet<QString> broken;
    for (auto _ : state) {
        QProcess p;
        // The process is started inside the timed part, so the tool's own start-up counts.
        p.start(tool, {QStringLiteral("-f"), config, QStringLiteral("--no-status"), QStringLiteral("--no-warnings"),
                       QStringLiteral("-t"), QString::number(kConnections), QStringLiteral("-o"), QStringLiteral("csv"),
                       site().base() + QStringLiteral("genindex-all.html"), site().base() + QStringLiteral("index.html")});
        // -1 waits without a time limit; QProcess buffers the output meanwhile, so the tool does
        // not stall on a full pipe.
        p.waitForFinished(-1);
        state.PauseTiming();
        broken = brokenFromCsv(p.readAllStandardOutput());
        state.ResumeTiming();
    }
    const QSet<QString> ours = withoutFragments(g_ourBroken);
    state.counters["broken"] = int(broken.size());
    // intersect and subtract change the set they are called on, hence the copies. With {a, b}
    // broken here and {b, c, d} in ours, the three counters are 2, 1 and 2.
    state.counters["broken_also_ours"] = int(QSet<QString>(broken).intersect(ours).size());
    state.counters["ours_not_found_by_it"] = int(QSet<QString>(ours).subtract(broken).size());
}
BENCHMARK(BM_DebianLinkchecker)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
