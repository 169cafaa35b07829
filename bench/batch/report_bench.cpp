// The report of a 10,000-target run, each target with 50 message rows and
// 20 links (one bad, one warning): compiling and writing every page of a
// multiple-page report (link tables, summary, grand totals, master link
// report) beside std::ofstream writing the same text to as many files, and
// the memory the writing takes beside the report's size.
#include "batch/reports/batchreportclass.h"
#include "batch/reports/targetreport.h"
#include "core/prgclass.h"
#include "documents/links/editorlinkstore.h"
#include "benchprogram.h"
#include "processstatus.h"
#include "support/intstorew.h"
#include "support/stringarraystorew.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>

namespace {

using W = BatchWizClass;

// These three set the size of the data: 10,000 targets with 50 rows and 20 links each make 500,000
// message rows and 200,000 link records. The error, warning and link totals set by hand in
// addTarget must be changed along with them.
constexpr int kTargets = 10000;
constexpr int kMessages = 50;
constexpr int kLinks = 20;
QTemporaryDir *g_dir = nullptr;

// Answers the report's questions from memory, with no window or engine behind it. Messages are
// dropped, and the one piece of state that changes is the file name, which setReportMemberText
// stores and getMemberText hands back.
class QuietPort : public BatchReportPort {
public:
    void addMessage(int, const StrStoreW &, uint32_t) override {}
    bool isMessageLevelEnabled(int level) override { return level <= 1; }
    bool getMemberText(bool report, std::u16string_view name, StrStoreW &out) override
    {
        if (report && name == u"filename") {
            out = filename;
            return true;
        }
        // A fixed text for both names keeps the clock out of the pages, so runs write the same
        // start text.
        if (!report && (name == u"startdate" || name == u"starttime")) {
            out.setString(u"2026-12-15");
            return true;
        }
        // For other names the result is false and out is left as it was.
        return false;
    }
    bool setReportMemberText(std::u16string_view name, const StrStoreW &text) override
    {
        if (name == u"filename")
            filename = text;
        // Names other than the file name are accepted too, but their text is not kept.
        return true;
    }
    bool isLinkCheckRequested() override { return true; }
    void readImportantMessages(const std::function<void(const StringArrayStoreW &)> &read) override
    {
        // Nothing here fills this list, so the reader is called once with an empty one.
        read(important);
    }
    void openReport(const StrStoreW &) override {}

    StrStoreW filename;
    StringArrayStoreW important;
};

EditorLinkStoreSupport g_pools;

// A processed target with its heading, 50 message rows as the engine work
// writes them, and 20 links.
void addTarget(BatchReportClass &report, BatchTargetList &targets, int n)
{
    auto target = std::make_unique<BatchWizTargetClass>(nullptr);
    // The remainder spreads the targets over 97 sections: n = 100 gives section3/page100.html.
    target->targetText.setQString(QStringLiteral("/srv/www/site/section%1/page%2.html").arg(n % 97).arg(n));
    target->flags = BatchWizTargetClass::kKindFile | BatchWizTargetClass::kProcessed;
    // Nothing is validated here, so the counts are set by hand; 30 and 20 add up to the 50 rows.
    target->errors = 30;
    target->warnings = 20;
    // This has to come first, because the report section is dereferenced on the next line.
    report_Prepare(report, *target);
    FileStoreW &section = *target->reportSection;
    addReportText(section, u"  <table class=\"validatormsgs\">\n   <thead>\n    <tr><th>Line:Char</th></tr>\n   "
                           u"</thead>\n   <tbody>\n");
    StrStoreW row;
    for (int m = 1; m <= kMessages; ++m) {
        row.setQString(QStringLiteral(
                           "    <tr class=\"error\"><td class=\"locationcell\">%1:%2</td><td class=\"msgtypecell\"><span "
                           "class=\"msgtype errormsgtype\">Error</span></td><td class=\"msgdesccell\"><span "
                           "class=\"msgdescription\">The element &lt;p&gt; is not allowed here; message %3.</span><p "
                           "class=\"docsource htmlsource\">...&lt;div class=\"x\"&gt;<span class=\"docsourcehighlight "
                           "htmlsourcehighlight\">&lt;p&gt;</span>text...<br>&nbsp;</p></td></tr>")
                           .arg(m * 3)
                           .arg(m % 40)
                           .arg(m));
        addReportText(section, row);
    }
    addReportText(section, u"   </tbody>\n  </table>\n");
    target->linkTable = std::make_unique<LinkOccurrenceArray>();
    target->linkTable->counters = std::make_unique<IntStoreW>(linkcounter::kCount, 0);
    for (int l = 0; l < kLinks; ++l) {
        auto loc = std::make_unique<EditorLinkStore_Loc>();
        loc->link = new EditorLinkStore_Main;
        loc->line = uint32_t(l + 10);
        loc->character = 5;
        EditorLinkStore_Main &link = *loc->link;
        // Addresses repeat for every 97th target: targets 5 and 102 have the same 20. The 200,000
        // links thus share 1,940 distinct addresses, though each has a record of its own.
        link.absoluteURL.setQString(QStringLiteral("https://www.example.com/section%1/link%2.html?a=1&b=2").arg(n % 97).arg(l));
        // Link 0 is bad, link 1 a warning and the other 18 are good, which the two totals below
        // the loop must match.
        link.status = l == 0 ? linkstatus::kBad : l == 1 ? linkstatus::kWarning : linkstatus::kGood;
        link.statusText = EditorLinkStoreSupport::intern(g_pools.statusTexts, l == 0 ? u"404 Not Found" : u"200 OK");
        link.linkType = EditorLinkStoreSupport::intern(g_pools.types, u"a href");
        link.flags |= EditorLinkStore_Main::kHookAccepted;
        link.bytes = 1000 + l;
        link.responseTime = 20 * l;
        target->linkTable->appendPointer(loc.release());
    }
    target->badLinks = 1;
    target->warningLinks = 1;
    targets.appendPointer(target.release());
}

// Members are destroyed in reverse order, so the report goes first, while the port and the target
// list it was given still exist. Keep it declared last.
struct Run {
    QuietPort port;
    BatchTargetList targets;
    std::unique_ptr<BatchReportClass> report;
};

std::unique_ptr<Run> prepareRun(const QString &folder)
{
    // Pages left by an earlier iteration would otherwise be counted by folderBytes.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    auto run = std::make_unique<Run>();
    BatchReportRun settings;
    settings.optionFlags1 = W::kMultiplePageReport | W::kGrandTotalsReport | W::kLinkReportErrors
                            | W::kLinkReportWarnings | W::kLinkReportOk | W::kLinkEachLink;
    settings.optionFlags2 = W::kMasterLinkReport | W::kImportantMessagesReport;
    // The list is still empty here; the report gets its address, and the loop below fills it
    // before compileReport is called.
    settings.tempTargets = &run->targets;
    settings.wizard = prg->batch.get();
    settings.configHandle = 0; // no engine here: the response-time limits read as 0
    run->report = std::make_unique<BatchReportClass>(run->port, std::move(settings));
    const StrStoreW file(folder + QStringLiteral("/report.html"));
    run->report->setReportFilename(&file);
    for (int n = 0; n < kTargets; ++n)
        addTarget(*run->report, run->targets, n);
    run->report->totals.validatedCount = kTargets;
    return run;
}

// Adds up the files directly in the folder, without going into subfolders; an empty or absent
// folder gives 0.
uint64_t folderBytes(const QString &folder)
{
    uint64_t total = 0;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files))
        total += uint64_t(info.size());
    return total;
}

void resetPeakMemory()
{
    // On Linux, writing 5 here sets the process's peak resident size (VmHWM) back to its present
    // size, so a later reading covers just what came after.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_WriteReport_Program(benchmark::State &state)
{
    const QString folder = g_dir->filePath(QStringLiteral("program"));
    double growth = 0, size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Run> run = prepareRun(folder);
        // Done after prepareRun, so that building the targets does not count as memory used by the
        // writing.
        resetPeakMemory();
        const long before = residentKiB();
        state.ResumeTiming();
        run->report->compileReport();
        state.PauseTiming();
        // Both readings are in KiB: a rise from 200,000 to 230,000 gives 30,720,000 bytes, shown
        // as 30.72 MB. After the loop, the counters show the last iteration's values.
        growth = double(processStatusKb("VmHWM:") - before) * 1024.0;
        size = double(folderBytes(folder));
        // Freed while the clock is stopped; left to the end of the scope, the destruction would be
        // timed.
        run.reset();
        // The library stops the timer itself when the loop ends, so it must be running again by
        // then.
        state.ResumeTiming();
    }
    state.counters["report_MB"] = size / 1e6;
    state.counters["memory_growth_MB"] = growth / 1e6;
    state.counters["growth_per_report_byte"] = size > 0 ? growth / size : 0;
}

// The same pages' bytes, written with std::ofstream to as many files.
void BM_WriteReport_Ofstream(benchmark::State &state)
{
    const QString source = g_dir->filePath(QStringLiteral("program"));
    // Uses the pages the other benchmark left behind, and makes them, untimed, when a filter runs
    // this one alone.
    if (!QFile::exists(source + QStringLiteral("/report.html"))) {
        std::unique_ptr<Run> run = prepareRun(source);
        run->report->compileReport();
    }
    // All pages are read into memory before the loop, so the timing covers opening, writing and
    // closing files but not reading the source.
    std::vector<std::pair<std::string, std::string>> pages;
    const QString folder = g_dir->filePath(QStringLiteral("ofstream"));
    QDir().mkpath(folder);
    for (const QFileInfo &info : QDir(source).entryInfoList(QDir::Files)) {
        QFile in(info.filePath());
        in.open(QIODevice::ReadOnly);
        pages.emplace_back((folder + QLatin1Char('/') + info.fileName()).toStdString(), in.readAll().toStdString());
    }
    for (auto _ : state) {
        for (const auto &[path, bytes] : pages) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
    }
    state.counters["pages"] = double(pages.size());
}

BENCHMARK(BM_WriteReport_Program)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteReport_Ofstream)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    g_dir = &bench.dir;
    bench.program.batch->reportsPerPage = 10;
    // prepareRun passes this same batch object to each report, so its settings must be in place
    // before the benchmarks run.
    bench.program.batch->flags &= ~(W::kAutoOpenReport | W::kSummaryReport);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    prg = nullptr;
    return 0;
}
