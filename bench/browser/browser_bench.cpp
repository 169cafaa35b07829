// Previewing pages of the Python documentation (Debian package python3-doc)
// in the main window's browser panel and refreshing each preview, beside a
// bare QWebEngineView that loads the same file and reloads it, in the same
// run. Our side includes what the panel adds: writing the preview copy and
// loading the page's bytes into the "WB Source" document.
//
// The sides take turns over several rounds after one round of each that is
// not counted; each figure is the median of its rounds (milliseconds per
// page, preview and refresh together) and x_ms ours over the reference's.
#include "core/prgclass.h"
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
#include <vector>

namespace {

constexpr int kPages = 10;
constexpr int kRounds = 5;
constexpr int kWaitMs = 30000;
constexpr uint32_t kPreviewMode = 0x40000;

TPYXQEForm *g_form = nullptr;
QStringList g_files;
std::vector<fileinfoclass *> g_documents;

// Runs the event loop until count reaches target (or the time is up).
bool waitFor(const int &count, int target)
{
    QElapsedTimer clock;
    clock.start();
    while (count < target) {
        if (clock.elapsed() > kWaitMs)
            return false;
        QTimer wake;
        wake.start(50);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double ours(int &finished)
{
    WebBrowserPanel &browser = g_form->webBrowserPanel();
    const auto start = std::chrono::steady_clock::now();
    for (fileinfoclass *doc : g_documents) {
        g_form->selectTab(nullptr, doc, static_cast<uint32_t *>(nullptr), selectflags::kNoPreviewRefresh);
        const int before = finished;
        browser.navigateWebBrowser(QString(), 0xF);
        waitFor(finished, before + 1);
        browser.WBRefreshBtnClick();
        waitFor(finished, before + 2);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double reference(QWebEngineView &view, int &finished)
{
    const auto start = std::chrono::steady_clock::now();
    for (const QString &file : g_files) {
        const int before = finished;
        view.load(QUrl::fromLocalFile(file));
        waitFor(finished, before + 1);
        view.reload();
        waitFor(finished, before + 2);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
    int oursFinished = 0;
    auto inner = view->onLoadFinished;
    view->onLoadFinished = [&oursFinished, inner](bool ok) {
        if (inner)
            inner(ok);
        ++oursFinished;
    };
    QWebEngineView bare;
    bare.resize(g_form->webBrowserPanel().webBrowser()->size());
    bare.show();
    int bareFinished = 0;
    QObject::connect(&bare, &QWebEngineView::loadFinished, [&bareFinished] { ++bareFinished; });
    for (auto _ : state) {
        ours(oursFinished);
        reference(bare, bareFinished);
        std::vector<double> a, b, ratio;
        for (int round = 0; round < kRounds; ++round) {
            double x = 0, y = 0;
            if (round % 2 == 0) {
                x = ours(oursFinished);
                y = reference(bare, bareFinished);
            } else {
                y = reference(bare, bareFinished);
                x = ours(oursFinished);
            }
            a.push_back(x);
            b.push_back(y);
            ratio.push_back(y > 0 ? x / y : 0.0);
        }
        state.counters["ms_per_page"] = median(a) * 1000.0 / kPages;
        state.counters["ref_ms_per_page"] = median(b) * 1000.0 / kPages;
        state.counters["x_ms"] = median(ratio);
    }
    view->onLoadFinished = inner;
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
    benchmark::RegisterBenchmark("BM_PreviewAndRefresh", BM_PreviewAndRefresh)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_form = nullptr;
    prg->vol->shuttingDown = false;
    form.reset();
    prg = nullptr;
    return 0;
}
