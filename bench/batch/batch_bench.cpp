// Target lists of 100,000 targets: reading and writing the list file beside
// QXmlStreamReader / QXmlStreamWriter doing the same elements and
// attributes, and sorting the list's rows by each column beside
// std::stable_sort on the same keys.
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/batchwiztargetclass.h"
#include "batch/targets/batchwiztargetextraclass.h"
#include "batch/targets/targetlist.h"
#include "batch/targets/targetlistfile.h"
#include "batch/targets/targetlistmodel.h"
#include "core/prgclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "batch/targets/targetpaths.h"
#include "privatehome.h"
#include "support/textcompare.h"

#include <QApplication>
#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using T = BatchWizTargetClass;
using M = TargetListModel;

constexpr int kTargets = 100000;
QTemporaryDir *g_dir = nullptr;

QString benchPath(const QString &name)
{
    return g_dir->filePath(name);
}

// A list like a site's: pages in folders, folders, and one URL in eight with
// its web request; some with link-following options.
void fillList(BatchTargetList &list)
{
    std::mt19937 random(7);
    for (int i = 0; i < kTargets; ++i) {
        std::unique_ptr<T> t = std::make_unique<T>(nullptr);
        const int folder = int(random() % 400);
        switch (i % 8) {
        case 0: {
            t->targetText.setQString(QStringLiteral("https://www.example.com/section%1/page%2.html").arg(folder).arg(i));
            t->flags |= T::kKindUrl;
            t->webRequest = std::make_unique<fileinfoextraclass>();
            t->webRequest->url = t->targetText;
            t->setStringValue(u"https://www.example.com/", T::kSetLimitTo);
            t->flags |= T::kFollowLinks;
            t->depthLimit = 2;
            break;
        }
        case 1:
            t->targetText.setQString(QStringLiteral("/srv/www/site/section%1/sub%2").arg(folder).arg(i));
            t->flags |= T::kKindFolder | T::kIncludeSubfolders;
            t->daysLimit = 30;
            break;
        default:
            t->targetText.setQString(QStringLiteral("/srv/www/site/section%1/Page%2.html").arg(folder).arg(i));
            t->flags |= T::kKindFile;
            break;
        }
        if (i % 3 == 0)
            t->flags &= ~T::kProcess;
        t->ensureListEntry();
        list.appendPointer(t.release());
    }
    std::stable_sort(list.items, list.items + list.inarray,
                     [](const T *a, const T *b) { return compareTargetPointers(a, b) < 0; });
}

const QString &listFile()
{
    static const QString path = [] {
        BatchTargetList list;
        fillList(list);
        const QString file = benchPath(QStringLiteral("big.lst"));
        writeTargetListNodeForm(&list, StrStoreW(file));
        return file;
    }();
    return path;
}

// ---- reading ----

void BM_ReadList_Program(benchmark::State &state)
{
    const StrStoreW file(listFile());
    size_t count = 0;
    // The window's list: emptied between runs, outside the time measured.
    BatchTargetList list;
    for (auto _ : state) {
        ErrorStoreW errors;
        if (readTargetListFile(&list, file, nullptr, errors) != 0)
            state.SkipWithError("the list could not be read");
        count = list.inarray;
        state.PauseTiming();
        list.clear();
        // The allocator merges what was freed at its next large request:
        // make it now, so that freeing one list is not timed as reading
        // the next.
        void *block = std::malloc(4096);
        benchmark::DoNotOptimize(block);
        std::free(block);
        state.ResumeTiming();
    }
    state.counters["targets"] = double(count);
}

// The same file read with QXmlStreamReader: the elements and attributes the
// list reader takes, each value kept as a string.
void BM_ReadList_QXmlStreamReader(benchmark::State &state)
{
    size_t count = 0;
    std::vector<QString> values;
    for (auto _ : state) {
        state.PauseTiming();
        values.clear();
        values.shrink_to_fit();
        void *block = std::malloc(4096);
        benchmark::DoNotOptimize(block);
        std::free(block);
        state.ResumeTiming();
        QFile file(listFile());
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&file);
        values.reserve(size_t(kTargets) * 4);
        count = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"target")
                ++count;
            for (const QXmlStreamAttribute &a : xml.attributes())
                values.push_back(a.value().toString());
        }
        if (xml.hasError())
            state.SkipWithError("QXmlStreamReader failed");
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["targets"] = double(count);
}

// ---- writing ----

// A list as it stands after it was read or saved once: each target keeps
// its element, which the writer brings up to date.
struct WriteFixture {
    BatchTargetList list;
    WriteFixture()
    {
        fillList(list);
        setCurrentListOptions(std::make_unique<batchwizclass2>());
        writeTargetListNodeForm(&list, StrStoreW(benchPath(QStringLiteral("first.lst"))));
    }
};

WriteFixture &writeFixture()
{
    static WriteFixture fixture;
    return fixture;
}

void BM_WriteList_Program(benchmark::State &state)
{
    WriteFixture &f = writeFixture();
    const StrStoreW file(benchPath(QStringLiteral("written.lst")));
    for (auto _ : state) {
        if (writeTargetListNodeForm(&f.list, file) != 0)
            state.SkipWithError("the list could not be written");
    }
    state.counters["bytes"] = double(QFile(file.toQString()).size());
}

// The first save of a list built in the window: every element is made.
void BM_WriteList_ProgramFirstSave(benchmark::State &state)
{
    WriteFixture &f = writeFixture();
    const StrStoreW file(benchPath(QStringLiteral("written.lst")));
    for (auto _ : state) {
        state.PauseTiming();
        for (uint32_t i = 0; i < f.list.inarray; ++i)
            f.list.items[i]->listEntry->savedNode.reset();
        void *block = std::malloc(4096);
        benchmark::DoNotOptimize(block);
        std::free(block);
        state.ResumeTiming();
        if (writeTargetListNodeForm(&f.list, file) != 0)
            state.SkipWithError("the list could not be written");
    }
}

// The same elements and attributes written with QXmlStreamWriter through
// a QSaveFile (a whole file replaced at once, as the list writer does).
void BM_WriteList_QXmlStreamWriter(benchmark::State &state)
{
    WriteFixture &f = writeFixture();
    for (auto _ : state) {
        QSaveFile file(benchPath(QStringLiteral("written-qt.lst")));
        file.open(QIODevice::WriteOnly);
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(1);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("pyxbatchwizardtargetlist"));
        xml.writeAttribute(QStringLiteral("version"), QStringLiteral("8"));
        xml.writeEmptyElement(QStringLiteral("options"));
        for (uint32_t i = 0; i < f.list.inarray; ++i) {
            const T &t = *f.list.items[i];
            xml.writeStartElement(QStringLiteral("target"));
            xml.writeAttribute(QStringLiteral("flags"), QString::number(t.flags));
            xml.writeAttribute(QStringLiteral("target"), t.targetText.toQString());
            if (t.daysLimit != 0)
                xml.writeAttribute(QStringLiteral("dayslimit"), QString::number(t.daysLimit, 'g', 15));
            if (t.limitTo)
                xml.writeAttribute(QStringLiteral("fllimitto"), t.limitTo->toQString());
            if (t.depthLimit != -1)
                xml.writeAttribute(QStringLiteral("fldepthlimit"), QString::number(t.depthLimit));
            if (t.webRequest) {
                xml.writeEmptyElement(QStringLiteral("fiec"));
                xml.writeAttribute(QStringLiteral("flags"), QString::number(t.webRequest->flags));
                xml.writeAttribute(QStringLiteral("url"), t.webRequest->url.toQString());
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndDocument();
        benchmark::DoNotOptimize(file.commit());
    }
}

// ---- sorting ----

// The columns, by the sort codes of a first click.
constexpr int32_t kCodes[] = {3, 4, 9, 16, 33};

struct SortFixture {
    BatchTargetList list;
    M view;
    std::vector<TargetListRow *> shuffled;
    SortFixture()
    {
        fillList(list);
        std::mt19937 random(11);
        for (uint32_t i = 0; i < list.inarray; ++i) {
            T *t = list.items[i];
            if (random() % 2) {
                t->errors = int32_t(random() % 200);
                t->warnings = int32_t(random() % 50);
                t->badLinks = int32_t(random() % 5);
            }
            t->listEntry->setListView(&view);
            t->listEntry->iconKnown = true; // the row's icon is not what is measured
        }
        refreshTargetListView(&list, &view, M::kRefreshAll);
        for (int i = 0; i < view.count(); ++i)
            shuffled.push_back(view.rowAt(i));
        std::shuffle(shuffled.begin(), shuffled.end(), random);
    }
};

SortFixture &sortFixture()
{
    static SortFixture fixture;
    return fixture;
}

// The keys std::stable_sort gets: what the rows of each column compare.
struct SortKey {
    int rank;
    QCollatorSortKey text;
    const char16_t *results;
    std::u16string_view parent;
    std::u16string_view path;
    const T *target;
};

void BM_SortRows_Program(benchmark::State &state)
{
    SortFixture &f = sortFixture();
    const int32_t code = kCodes[state.range(0)];
    f.view.sortRows(code); // collation keys are made on the first sort by a column
    for (auto _ : state) {
        state.PauseTiming();
        f.view.reorderRows(f.shuffled);
        state.ResumeTiming();
        f.view.sortRows(code);
    }
}

void BM_SortRows_StableSort(benchmark::State &state)
{
    SortFixture &f = sortFixture();
    const int32_t code = kCodes[state.range(0)];
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseSensitive);
    const int column = code & 2 ? 0 : code & 4 ? 1 : code & 8 ? 2 : 3;
    // The collation keys are made in the model's row order, as the model
    // makes its own, then laid out in the order the sort starts from.
    std::unordered_map<const TargetListRow *, QCollatorSortKey> made;
    for (int i = 0; i < f.view.count(); ++i) {
        const TargetListRow *row = f.view.rowAt(i);
        made.emplace(row, collator.sortKey(column < 3 ? row->texts[column] : QString()));
    }
    std::vector<SortKey> keys;
    keys.reserve(f.shuffled.size());
    for (TargetListRow *row : f.shuffled) {
        const T &t = *row->target;
        keys.push_back({row->rank, made.at(row),
                        row->texts[3].isEmpty() ? (code & 1 ? u"zzzzzz" : u"000000")
                                                : reinterpret_cast<const char16_t *>(row->texts[3].utf16()),
                        t.sortParentPath(), t.targetText.view(), &t});
    }
    const bool ascending = code & 1;
    const auto compare = [&](const SortKey &a, const SortKey &b) {
        switch (code & ~1) {
        case 2:
            return a.rank != b.rank ? a.rank - b.rank : a.text.compare(b.text);
        case 4:
        case 8:
            return a.text.compare(b.text);
        case 16:
            return qx::support::compareNoCase(a.results, b.results);
        default:
            if (a.rank != b.rank)
                return a.rank - b.rank;
            if (a.rank < 2)
                return a.target->compareTargets(*b.target, 0);
            if (const int byParent = batchpaths::comparePaths(a.parent, b.parent))
                return byParent;
            return batchpaths::comparePaths(a.path, b.path);
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SortKey> work = keys;
        state.ResumeTiming();
        if (ascending)
            std::stable_sort(work.begin(), work.end(), [&](const auto &a, const auto &b) { return compare(a, b) < 0; });
        else
            std::stable_sort(work.begin(), work.end(), [&](const auto &a, const auto &b) { return compare(b, a) < 0; });
        benchmark::DoNotOptimize(work.data());
    }
}

// The first sort by a column, collation keys made on the way.
void BM_SortRows_ProgramFirstSort(benchmark::State &state)
{
    SortFixture &f = sortFixture();
    const int32_t code = kCodes[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        f.view.reorderRows(f.shuffled);
        for (int i = 0; i < f.view.count(); ++i)
            for (auto &key : f.view.rowAt(i)->keys)
                key.reset();
        state.ResumeTiming();
        f.view.sortRows(code);
    }
}

} // namespace

BENCHMARK(BM_ReadList_Program)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadList_QXmlStreamReader)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteList_Program)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteList_QXmlStreamWriter)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteList_ProgramFirstSave)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortRows_Program)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortRows_StableSort)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortRows_ProgramFirstSort)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    g_dir = &dir;
    prgclass program(&prg);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setCurrentListOptions(nullptr);
    prg = nullptr;
    return 0;
}
