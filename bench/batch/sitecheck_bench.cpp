// Site checks as a user runs them: the built program started on a target
// list ("quillox -b1 LIST -Quit", offscreen, settings of its own) and timed
// until the process ends, beside the reference checkers in the same run:
// - python3-doc's pages from disk (validation, local links checked, the
//   report), beside the Nu HTML checker (vnu.jar --errors-only
//   --skip-non-html, one JVM) on the same folder;
// - the same pages copied ten times (5,300 pages), beside vnu likewise;
// - the pages copied 5 and 20 times (2,650 and 10,600 pages), each checked
//   with "quillox --check DIR --format gnu", with and without
//   --check-links: what a run keeps should follow the pages still to be
//   written, not the site's size (the goals: 10,600 pages with link checks
//   at or below 600 MB, and at most 25 KB more for each page more);
// - the site served by "python3 -m http.server" on 127.0.0.1, crawled from
//   its index page with validation and link checks on, beside Debian's
//   linkchecker from the same start URL (its request-rate brake lifted, as
//   the server is local), and likewise without a window ("quillox --check
//   URL --follow-links --check-links", headless_*), as linkchecker runs.
//   Each side gives the pages the server sent it.
// Counters: each side's seconds, their ratio (the goal: 0.05 or below),
// the pages, and the peak resident memory of each process; for the copies,
// each size's seconds, peak and peak per page, and the growth of the peak
// per page from the smaller to the larger. The load of the machine when the
// benchmark started is given too (load_1min).
#include "privatehome.h"

#include "platform/registry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

QTemporaryDir *g_dir = nullptr;
QString g_docs; // python3-doc's html folder

// The shipped wizard options without opening the report, with link checking.
constexpr uint32_t kWizardFlags = (0x2FFD801Fu & ~0x10000u) | 0x20u;
constexpr uint32_t kFlags5NoWelcome = 0x7FFFFF00u & ~0x40000u;
// Target flags: a folder with its subfolders; a URL whose links are followed.
constexpr uint32_t kFolderTarget = 0x3FC0001Au;
constexpr uint32_t kFollowedUrlTarget = 0x3FC00014u | 0x80u;

struct ChildRun {
    double seconds = 0;
    long peakKb = 0;
    int status = -1;
};

std::vector<char *> pointers(std::vector<std::string> &texts)
{
    std::vector<char *> out;
    for (std::string &t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Starts a program (found on PATH) with its output in outFile (appended).
pid_t spawn(std::vector<std::string> arguments, const std::string &outFile)
{
    std::vector<std::string> env = privateChildEnvironment(g_dir->path().toStdString() + "/home");
    std::vector<char *> argv = pointers(arguments);
    std::vector<char *> envp = pointers(env);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    return failed ? -1 : pid;
}

ChildRun runChild(const std::vector<std::string> &arguments)
{
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawn(arguments, g_dir->path().toStdString() + "/child.log");
    if (pid < 0)
        return run;
    rusage usage{};
    wait4(pid, &run.status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    return run;
}

bool exitedNormally(const ChildRun &run)
{
    // The program's own statuses may say that errors were found.
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) < 3;
}

void writeWizardSettings()
{
    qx::platform::Registry reg;
    reg.openKey(QStringLiteral("Software\\Brembly\\PYX Quillox v4\\Editor\\Interface"), true);
    reg.writeDword(QStringLiteral("Flags5"), kFlags5NoWelcome);
    reg.writeDword(QStringLiteral("TipFlags"), 0);
    reg.closeKey();
    reg.openKey(QStringLiteral("Software\\Brembly\\PYX Quillox v4\\Editor\\BatchWizard"), true);
    reg.writeDword(QStringLiteral("Flags40"), kWizardFlags);
    reg.writeDword(QStringLiteral("Tool"), 1);
    reg.writeDword(QStringLiteral("TargetListLimit"), 100000);
    reg.writeDword(QStringLiteral("TargetListLimitMaximum"), 100000);
    reg.closeKey();
}

QByteArray xmlText(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// A target list of one target, its report in the scratch folder.
QString writeList(const QString &name, const QByteArray &options, const QByteArray &target)
{
    const QString path = g_dir->filePath(name + QStringLiteral(".lst"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pyxbatchwizardtargetlist version=\"8\">\n <options "
               "htmlreportfilename=\""
               + xmlText(g_dir->filePath(name + QStringLiteral("/report.html"))) + "\" " + options + " />\n "
               + target + "\n</pyxbatchwizardtargetlist>\n");
    QDir().mkpath(g_dir->filePath(name));
    return path;
}

ChildRun runProgram(const QString &list)
{
    return runChild({QX_QUILLOX, "-b1", list.toStdString(), "-Quit"});
}

// "quillox --check folder --format gnu", its lines in a file of their own.
ChildRun runSiteCheck(const QString &folder, const QString &name, bool checkLinks)
{
    const QString report = g_dir->filePath(name + QStringLiteral("/report.html"));
    QDir().mkpath(QFileInfo(report).path());
    std::vector<std::string> arguments{QX_QUILLOX, "--check", folder.toStdString(), "--format", "gnu",
                                       "--report", report.toStdString()};
    if (checkLinks)
        arguments.push_back("--check-links");
    return runChild(arguments);
}

int countFiles(const QString &root, const QString &pattern)
{
    int n = 0;
    QDirIterator it(root, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// The documentation so many times over below a folder of the name, each
// copy in a folder of its own (files hard-linked where the file system
// allows, else copied); made once.
QString copiesOfDocs(int copies, const QString &name)
{
    const QString root = g_dir->filePath(name);
    if (QDir(root).exists())
        return root;
    for (int copy = 0; copy < copies; ++copy) {
        QDirIterator it(g_docs, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString relative = QDir(g_docs).relativeFilePath(from);
            if (relative.startsWith(QStringLiteral("_sources/")))
                continue;
            const QString to = root + QStringLiteral("/copy%1/").arg(copy) + relative;
            QDir().mkpath(QFileInfo(to).path());
            const QString real = QFileInfo(from).canonicalFilePath();
            if (::link(QFile::encodeName(real).constData(), QFile::encodeName(to).constData()) != 0)
                QFile::copy(real, to);
        }
    }
    return root;
}

QString tenCopies()
{
    return copiesOfDocs(10, QStringLiteral("ten"));
}

QString vnuJar()
{
    for (const QString &jar : {qEnvironmentVariable("QX_VNU_JAR"),
                               QStringLiteral("/tmp/quillox-vnu/node_modules/vnu-jar/build/dist/vnu.jar")}) {
        if (!jar.isEmpty() && QFile::exists(jar))
            return jar;
    }
    return {};
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The folder checked by the program (a folder target with its subfolders,
// local links checked) and by vnu, one after the other.
void compareOnFolder(benchmark::State &state, const QString &folder, const QString &name)
{
    const QString jar = vnuJar();
    if (jar.isEmpty()) {
        state.SkipWithError("vnu.jar not found (scripts/vnu installs it)");
        return;
    }
    const QString list = writeList(name, "excludelinkstrings=\"http:*;https:*;ftp:*;mailto:*\"",
                                   "<target flags=\"" + QByteArray::number(kFolderTarget) + "\" target=\""
                                       + xmlText(folder) + "\" />");
    for (auto _ : state) {
        state.counters["load_1min"] = loadAverage();
        const ChildRun program = runProgram(list);
        if (!exitedNormally(program)) {
            state.SkipWithError("the program did not end normally");
            return;
        }
        const ChildRun vnu = runChild({"java", "-jar", jar.toStdString(), "--errors-only", "--skip-non-html",
                                       folder.toStdString()});
        state.SetIterationTime(program.seconds);
        state.counters["pages"] = countFiles(folder, QStringLiteral("*.html"));
        state.counters["program_s"] = program.seconds;
        state.counters["vnu_s"] = vnu.seconds;
        state.counters["ratio"] = vnu.seconds > 0 ? program.seconds / vnu.seconds : 0;
        state.counters["program_peak_MiB"] = double(program.peakKb) / 1024.0;
        state.counters["vnu_peak_MiB"] = double(vnu.peakKb) / 1024.0;
        state.counters["report_pages"] = countFiles(g_dir->filePath(name), QStringLiteral("*.html"));
    }
}

void BM_PythonDocsFromDisk(benchmark::State &state)
{
    compareOnFolder(state, g_docs, QStringLiteral("disk"));
}
BENCHMARK(BM_PythonDocsFromDisk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PythonDocsTenTimes(benchmark::State &state)
{
    // The report goes beside the copies, never among the pages checked.
    compareOnFolder(state, tenCopies(), QStringLiteral("ten-report"));
}
BENCHMARK(BM_PythonDocsTenTimes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The documentation 5 and 20 times over, checked from the command line
// (range(0): link checks off or on).
void BM_PythonDocsCopies(benchmark::State &state)
{
    const bool links = state.range(0) != 0;
    for (auto _ : state) {
        state.counters["load_1min"] = loadAverage();
        double seconds = 0;
        std::vector<std::pair<int, long>> sizes; // pages, peak KiB
        for (const int copies : {5, 20}) {
            const QString folder = copiesOfDocs(copies, QStringLiteral("copies%1").arg(copies));
            const ChildRun run =
                runSiteCheck(folder, QStringLiteral("copies%1-%2").arg(copies).arg(links ? "links" : "pages"), links);
            if (!exitedNormally(run)) {
                state.SkipWithError("the program did not end normally");
                return;
            }
            const int pages = countFiles(folder, QStringLiteral("*.html"));
            const std::string size = std::to_string(copies) + "x_";
            state.counters[size + "pages"] = pages;
            state.counters[size + "s"] = run.seconds;
            state.counters[size + "peak_MiB"] = double(run.peakKb) / 1024.0;
            state.counters[size + "KiB_per_page"] = pages > 0 ? double(run.peakKb) / pages : 0;
            sizes.emplace_back(pages, run.peakKb);
            seconds += run.seconds;
        }
        state.SetIterationTime(seconds);
        const auto [smallPages, smallPeak] = sizes.front();
        const auto [largePages, largePeak] = sizes.back();
        state.counters["growth_KiB_per_page"] =
            largePages > smallPages ? double(largePeak - smallPeak) / (largePages - smallPages) : 0;
    }
}
BENCHMARK(BM_PythonDocsCopies)
    ->ArgName("links")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---- the served site ----

int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    bind(s, reinterpret_cast<sockaddr *>(&address), size);
    getsockname(s, reinterpret_cast<sockaddr *>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

bool accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    close(s);
    return ok;
}

// python3 -m http.server on the documentation, its request log in a file.
class Server {
public:
    Server() : m_port(freePort()), m_log(g_dir->filePath(QStringLiteral("server.log")))
    {
        m_pid = spawn({"python3", "-m", "http.server", std::to_string(m_port), "--bind", "127.0.0.1", "--directory",
                       g_docs.toStdString()},
                      m_log.toStdString());
        for (int i = 0; i < 200 && m_pid > 0 && !accepts(m_port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~Server()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool up() const { return m_pid > 0 && accepts(m_port); }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    // The distinct pages served with 200 since the log was last cleared.
    std::set<QString> takePages()
    {
        QFile file(m_log);
        std::set<QString> pages;
        if (file.open(QIODevice::ReadWrite)) {
            static const QRegularExpression get(QStringLiteral("\"GET ([^ ?#\"]*)[^ \"]* HTTP/1\\.[01]\" 200 "));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = get.globalMatch(text); it.hasNext();) {
                QString path = it.next().captured(1);
                if (path.endsWith(u'/'))
                    path += QStringLiteral("index.html");
                if (path.endsWith(QStringLiteral(".html")))
                    pages.insert(path);
            }
            file.resize(0);
        }
        return pages;
    }

private:
    int m_port;
    QString m_log;
    pid_t m_pid = -1;
};

int onlyIn(const std::set<QString> &from, const std::set<QString> &in)
{
    int n = 0;
    for (const QString &page : from)
        n += in.count(page) ? 0 : 1;
    return n;
}

void BM_ServedSiteCrawl(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("linkchecker"));
    if (tool.isEmpty()) {
        state.SkipWithError("linkchecker is not installed");
        return;
    }
    Server server;
    if (!server.up()) {
        state.SkipWithError("python3 -m http.server did not start");
        return;
    }
    const QString start = server.url("/index.html");
    const QByteArray prefix = xmlText(server.url("/"));
    const QString list = writeList(QStringLiteral("crawl"), "checkonlylinkstrings=\"" + prefix + "*\"",
                                   "<target flags=\"" + QByteArray::number(kFollowedUrlTarget) + "\" target=\""
                                       + xmlText(start) + "\" fllimitto=\"" + prefix + "\"><fiec url=\""
                                       + xmlText(start) + "\" flags=\"0\" /></target>");
    const QString config = g_dir->filePath(QStringLiteral("linkcheckerrc"));
    QFile rc(config);
    rc.open(QIODevice::WriteOnly);
    rc.write("[checking]\nmaxrequestspersecond=100000\nthreads=10\n");
    rc.close();
    for (auto _ : state) {
        state.counters["load_1min"] = loadAverage();
        server.takePages();
        const ChildRun program = runProgram(list);
        const std::set<QString> programPages = server.takePages();
        if (!exitedNormally(program)) {
            state.SkipWithError("the program did not end normally");
            return;
        }
        // The same crawl without a window, as LinkChecker runs.
        const ChildRun headless = runChild({QX_QUILLOX, "--check", start.toStdString(), "--follow-links",
                                            "--check-links", "--report",
                                            g_dir->filePath(QStringLiteral("crawl/report.html")).toStdString()});
        const std::set<QString> headlessPages = server.takePages();
        if (!exitedNormally(headless)) {
            state.SkipWithError("the headless crawl did not end normally");
            return;
        }
        const ChildRun checker = runChild({tool.toStdString(), "-f", config.toStdString(), "--no-status", "-o",
                                           "none", start.toStdString()});
        const std::set<QString> checkerPages = server.takePages();
        state.SetIterationTime(program.seconds);
        state.counters["program_s"] = program.seconds;
        state.counters["linkchecker_s"] = checker.seconds;
        state.counters["ratio"] = checker.seconds > 0 ? program.seconds / checker.seconds : 0;
        state.counters["program_pages"] = double(programPages.size());
        state.counters["linkchecker_pages"] = double(checkerPages.size());
        state.counters["only_program"] = onlyIn(programPages, checkerPages);
        state.counters["only_linkchecker"] = onlyIn(checkerPages, programPages);
        state.counters["program_peak_MiB"] = double(program.peakKb) / 1024.0;
        state.counters["linkchecker_peak_MiB"] = double(checker.peakKb) / 1024.0;
        state.counters["headless_s"] = headless.seconds;
        state.counters["headless_pages"] = double(headlessPages.size());
        state.counters["headless_peak_MiB"] = double(headless.peakKb) / 1024.0;
    }
}
BENCHMARK(BM_ServedSiteCrawl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    g_dir = &dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    QCoreApplication app(argc, argv);
    for (const char *root : {"/usr/share/doc/python3/html", "/usr/share/doc/python3-doc/html"}) {
        const QFileInfo index(QString::fromUtf8(root) + QStringLiteral("/index.html"));
        if (g_docs.isEmpty() && index.exists())
            g_docs = index.canonicalPath();
    }
    if (g_docs.isEmpty()) {
        fprintf(stderr, "python3-doc is not installed\n");
        return 1;
    }
    writeWizardSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dir = nullptr;
    return 0;
}
