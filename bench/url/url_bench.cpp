// Parses and serialises 1,000,000 URLs taken from real pages, JyxURL against
// QUrl doing the same work side by side. The links are the href and src
// values of the Python documentation (Debian's python3-doc, under
// /usr/share/doc/python3/html), each resolved against the address its page
// has on docs.python.org; the list is repeated until it holds a million.
#include "support/jyxurl.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kUrlCount = 1000000;
constexpr const char *kDocsFolder = "/usr/share/doc/python3/html";

struct Link {
    // An index instead of a pointer, because the pages vector may move its elements while it
    // grows.
    size_t page;          // index into Corpus::pages
    std::u16string text;  // the link as written
};

struct Corpus {
    std::vector<std::u16string> pages;  // absolute page addresses
    std::vector<Link> links;            // kUrlCount links
};

std::u16string toU16(const QString &s) { return s.toStdU16String(); }

// A few lines so the benchmark still runs without the documentation.
void addFallback(Corpus &corpus)
{
    corpus.pages.push_back(u"https://docs.python.org/3/library/os.html");
    for (const char16_t *link : {u"#os.path", u"../tutorial/index.html", u"https://github.com/python/cpython",
                                 u"functions.html#open", u"/license.html", u"stdtypes.html#str.format"})
        corpus.links.push_back({0, link});
}

// Loaded on the first call and shared by both benchmarks. They call it before their timed loops,
// so reading the files is not measured.
const Corpus &corpus()
{
    static const Corpus loaded = [] {
        Corpus c;
        // Empty when the folder does not exist, which the message below reports. Otherwise
        // symbolic links are resolved in the root that both the iterator and relativeFilePath
        // start from.
        const QString root = QDir(QString::fromLatin1(kDocsFolder)).canonicalPath();
        // Group 1 is the value between double quotes, possibly empty; values in single quotes or
        // without quotes are not matched.
        const QRegularExpression attribute(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
        QDirIterator it(root, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString html = QString::fromUtf8(f.readAll());
            // Taken before the push, so it is the index the new page is about to get.
            const size_t page = c.pages.size();
            c.pages.push_back(toU16(QStringLiteral("https://docs.python.org/3/") + QDir(root).relativeFilePath(file)));
            for (auto m = attribute.globalMatch(html); m.hasNext();) {
                QString link = m.next().captured(1);
                // Undoes the one entity common in addresses: "?a=1&amp;b=2" becomes "?a=1&b=2".
                // Other entities stay as written.
                link.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
                c.links.push_back({page, toU16(link)});
            }
        }
        if (c.links.empty())
            addFallback(c);
        std::fprintf(stderr, "url_bench: %zu distinct links from %zu pages%s\n", c.links.size(), c.pages.size(),
                     root.isEmpty() ? " (python3-doc not installed: built-in list)" : "");
        // Counts the links found, equal ones included. It is fixed before the list grows, so the
        // modulo below cycles through the originals: with six links, i = 6 copies link 0 again.
        const size_t distinct = c.links.size();
        c.links.reserve(kUrlCount);
        for (size_t i = 0; c.links.size() < kUrlCount; ++i)
            c.links.push_back(c.links[i % distinct]);
        // Cuts the list when the pages hold more than a million links; the loop above then adds
        // nothing.
        c.links.resize(kUrlCount);
        return c;
    }();
    return loaded;
}

// The page addresses are parsed once, outside the timing. The loop measures parsing a link against
// its page's base and serialising the result.
void BM_JyxURL_ParseSerialize(benchmark::State &state)
{
    const Corpus &c = corpus();
    std::vector<std::unique_ptr<JyxURL>> bases;
    for (const std::u16string &page : c.pages) {
        bases.push_back(std::make_unique<JyxURL>());
        bases.back()->parse(page.c_str(), nullptr);
    }
    // One output string serves all links, while the JyxURL is new for each, as the QUrl is on the
    // other side.
    StrStoreW out;
    // Summing the lengths uses every result, so the optimiser cannot drop the work.
    size_t bytes = 0;
    for (auto _ : state) {
        for (const Link &link : c.links) {
            JyxURL url;
            url.parse(link.text.c_str(), bases[link.page].get());
            url.serialize(out, 0);
            bytes += out.getStringLength();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.links.size()));
}

void BM_QUrl_ParseSerialize(benchmark::State &state)
{
    const Corpus &c = corpus();
    std::vector<QUrl> bases;
    for (const std::u16string &page : c.pages)
        bases.emplace_back(QString::fromStdU16String(page));
    size_t bytes = 0;
    for (auto _ : state) {
        for (const Link &link : c.links) {
            // Wraps the stored units without copying them, which is valid because the corpus
            // outlives the loop. The time is thus spent in QUrl and not on preparing its input.
            const QString text = QString::fromRawData(reinterpret_cast<const QChar *>(link.text.data()),
                                                      qsizetype(link.text.size()));
            // Two steps where JyxURL takes one call: the link is parsed by itself, then resolved
            // against its page.
            const QUrl url = bases[link.page].resolved(QUrl(text));
            bytes += size_t(url.toEncoded().size());
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.links.size()));
}

// Passes over the million links repeat until at least two seconds have been measured.
BENCHMARK(BM_JyxURL_ParseSerialize)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QUrl_ParseSerialize)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
