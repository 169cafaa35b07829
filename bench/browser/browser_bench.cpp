// Previewing pages of the Python documentation (Debian package python3-doc)
// in the main window's browser panel and refreshing each preview, beside a
// bare QWebEngineView that loads the same file and reloads it, in the same
// run. Our side includes what the panel adds: writing the preview copy and
// loading the page's bytes into the "WB Source" document.
//
// The sides take turns over several rounds after one round of each that is
// not counted; each figure is the median of its rounds in milliseconds per
// page (showing the preview, refreshing it, and the two together) and x_
// the median of the rounds' ratios, ours over the reference's.
// The waits handle events as they come: the browser's own tasks run on this
// thread. No start-up notice (the welcome box, the tips) may come up: a
// modal box would hold the run.
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/tpyxqeform.h"
#include "privatehome.h"
#include "pythondocs.h"
#include "webmodule/webmodule.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 10;
constexpr int kRounds = 5;
constexpr int kWaitMs = 30000;
constexpr uint32_t kPreviewMode = 0x40000;
constexpr uint32_t kWelcomeDialog = 0x40000; // Flags5

TPYXQEForm *g_form = nullptr;
QStringList g_files;
std::vector<fileinfoclass *> g_documents;
// The first box that came up, and the first load that did not finish.
QString g_box;
bool g_timedOut = false;
// Loads our view finished, counted after the panel has handled each.
int g_oursFinished = 0;

// Runs the event loop until the condition holds (or the time is up).
template <typename Condition>
bool waitUntil(Condition &&done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kWaitMs) {
            g_timedOut = true;
            return false;
        }
        QTimer wake;
        wake.start(50);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool waitFor(const int &count, int target)
{
    return waitUntil([&] { return count >= target; });
}

// Why the run's figures cannot stand, if they cannot.
const char *runFault()
{
    if (g_timedOut)
        return "a load did not finish within 30 s";
    if (!g_box.isEmpty())
        return "a message box came up during the run";
    return nullptr;
}

// Seconds spent showing the previews and refreshing them, over all pages.
struct Times {
    double preview = 0;
    double refresh = 0;
    double total() const { return preview + refresh; }
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Times ours(int &finished)
{
    WebBrowserPanel &browser = g_form->webBrowserPanel();
    Times t;
    for (fileinfoclass *doc : g_documents) {
        g_form->selectTab(nullptr, doc, static_cast<uint32_t *>(nullptr), selectflags::kNoPreviewRefresh);
        const int before = finished;
        auto start = std::chrono::steady_clock::now();
        browser.navigateWebBrowser(QString(), 0xF);
        waitFor(finished, before + 1);
        t.preview += secondsSince(start);
        start = std::chrono::steady_clock::now();
        browser.WBRefreshBtnClick();
        waitFor(finished, before + 2);
        t.refresh += secondsSince(start);
    }
    return t;
}

Times reference(QWebEngineView &view, int &finished)
{
    Times t;
    for (const QString &file : g_files) {
        const int before = finished;
        auto start = std::chrono::steady_clock::now();
        view.load(QUrl::fromLocalFile(file));
        waitFor(finished, before + 1);
        t.preview += secondsSince(start);
        start = std::chrono::steady_clock::now();
        view.reload();
        waitFor(finished, before + 2);
        t.refresh += secondsSince(start);
    }
    return t;
}

// One figure's rounds: ours, the reference's and their ratio per round.
struct Figure {
    std::vector<double> ours, reference, ratio;
    void add(double x, double y)
    {
        ours.push_back(x);
        reference.push_back(y);
        ratio.push_back(y > 0 ? x / y : 0.0);
    }
    void report(benchmark::State &state, const std::string &name) const
    {
        state.counters[name + "_ms"] = median(ours) * 1000.0 / kPages;
        state.counters["ref_" + name + "_ms"] = median(reference) * 1000.0 / kPages;
        state.counters["x_" + name] = median(ratio);
    }
};

void BM_PreviewAndRefresh(benchmark::State &state)
{
    if (!pagesFound(state, g_files, kPages))
        return;
    WebBrowserPanel &browser = g_form->webBrowserPanel();
    qx::web::WebView *view = browser.webBrowser();
    if (!view) {
        state.SkipWithError("the browser view could not be made");
        return;
    }
    int &oursFinished = g_oursFinished;
    QWebEngineView bare;
    bare.resize(view->size());
    bare.show();
    int bareFinished = 0;
    QObject::connect(&bare, &QWebEngineView::loadFinished, [&bareFinished] { ++bareFinished; });
    for (auto _ : state) {
        ours(oursFinished);
        reference(bare, bareFinished);
        Figure preview, refresh, both;
        for (int round = 0; round < kRounds; ++round) {
            Times x, y;
            if (round % 2 == 0) {
                x = ours(oursFinished);
                y = reference(bare, bareFinished);
            } else {
                y = reference(bare, bareFinished);
                x = ours(oursFinished);
            }
            preview.add(x.preview, y.preview);
            refresh.add(x.refresh, y.refresh);
            both.add(x.total(), y.total());
        }
        preview.report(state, "preview");
        refresh.report(state, "refresh");
        both.report(state, "page");
    }
    if (const char *fault = runFault())
        state.SkipWithError(fault);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    g_files = pythonPages(kPages);
    prgclass program(&prg);
    prg->vol->engineLibraryName.setQString(QStringLiteral(QX_ENGINE_LIBRARY));
    prg->vol->secondEngineLibraryName.setQString(QStringLiteral(QX_ENGINE_LIBRARY));
    prg->ifc->flags2 &= ~0x2u;
    prg->ifc->flags2 |= kPreviewMode;
    prg->cfg->editorFlags &= ~0x400000u;
    prg->ifc->flags5 &= ~kWelcomeDialog;
    prg->ifc->tipFlags = 0;
    setBoxResponderForTests([](const BoxDescription &d) {
        if (g_box.isEmpty())
            g_box = d.title + u": "_qs + d.instruction + u' ' + d.content;
        BoxAnswer a;
        a.button = d.defaultButton;
        return a;
    });
    auto form = std::make_unique<TPYXQEForm>();
    if (!form->construct())
        return 1;
    form->idlePass();
    g_form = form.get();
    for (const QString &file : g_files) {
        form->openFileWithFlags(file, -1, openflags::kNoValidation | openflags::kNotRecent | openflags::kNoPreviewRefresh);
        if (fileinfoclass *doc = form->getCurrentFileInfo())
            g_documents.push_back(doc);
    }
    // The panel shown once, as F8 would.
    form->commands().action(cmd::ViewWebBrowser)->trigger();
    // The first preview that showing it started ends before the rounds.
    if (qx::web::WebView *view = form->webBrowserPanel().webBrowser()) {
        auto inner = view->onLoadFinished;
        view->onLoadFinished = [inner](bool ok) {
            if (inner)
                inner(ok);
            ++g_oursFinished;
        };
        waitFor(g_oursFinished, 1);
    }
    benchmark::RegisterBenchmark("BM_PreviewAndRefresh", BM_PreviewAndRefresh)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_box.isEmpty())
        fprintf(stderr, "box: %s\n", qPrintable(g_box));
    setBoxResponderForTests({});
    g_form = nullptr;
    prg->vol->shuttingDown = false;
    form.reset();
    prg = nullptr;
    return 0;
}
