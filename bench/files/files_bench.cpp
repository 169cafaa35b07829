/*
 * Reading files the way the program reads them, beside Qt doing the same
 * work, in one run:
 *  - a 50 MB UTF-8 HTML file into lines: FileStoreW::loadFile (mark and
 *    declared charset detection, the UTF-8 check, decoding, splitting)
 *    against QFile::readAll + QString::fromUtf8 + QString::split. Goal: ours
 *    within 1.5 times Qt's time.
 *  - a 20 MB XML node file (a target list) into a tree:
 *    JyxNodeClassW::loadNodeTreeFromFile against QXmlStreamReader building
 *    the same tree (elements with attributes, text runs between them,
 *    comments). Goal: ours not slower.
 * The inputs are generated into the temporary folder on first use. Each case
 * runs once untimed first: memory the process has never touched costs a
 * page fault per page (very dear on some virtual machines), and without the
 * warm-up whichever case runs first would pay for the heap the later ones
 * reuse. Run a case alone (--benchmark_filter) for its cold cost.
 */
#include "support/filestorew.h"
#include "support/jyxnodeclassw.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kHtmlBytes = 50u * 1024 * 1024;
constexpr size_t kXmlBytes = 20u * 1024 * 1024;

std::u16string wide(const QString &s) { return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size())); }

QString writeInput(const char *name, const std::string &bytes)
{
    const QString path = QDir::tempPath() + QStringLiteral("/quillox-bench-") + QString::fromUtf8(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes.data(), qint64(bytes.size()));
    return path;
}

const QString &htmlFile()
{
    static const QString path = [] {
        const char *lines[] = {
            "<p class=\"intro\">The quick brown fox jumps over the lazy dog.</p>",
            ("<a href=\"https://example.com/page.html\">caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e</a>"),
            "  <div><span>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80</span></div>",
            "<li>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0 \xE2\x82\xAC 10</li>",
            "",
            "    <td>Validation of documents \xE2\x80\x94 links, styles and scripts</td>",
            "<!-- \xF0\x9F\x98\x80 -->",
        };
        std::mt19937 rng(2024);
        std::uniform_int_distribution<size_t> pick(0, std::size(lines) - 1);
        std::string text = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Bench</title></head>\n<body>\n";
        text.reserve(kHtmlBytes + 256);
        while (text.size() < kHtmlBytes) {
            text += lines[pick(rng)];
            text += '\n';
        }
        text += "</body></html>\n";
        return writeInput("page.html", text);
    }();
    return path;
}

const QString &xmlFile()
{
    static const QString path = [] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> kind(0, 3);
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- generated target list -->\n"
                           "<pyxbatchwizardtargetlist version=\"2\">\n";
        text.reserve(kXmlBytes + 256);
        for (int n = 0; text.size() < kXmlBytes; ++n) {
            const std::string id = std::to_string(n);
            switch (kind(rng)) {
            case 0:
                text += " <target type=\"url\" depth=\"2\" id=\"" + id
                        + "\">https://example.com/section/page" + id + ".html?a=1&amp;b=2</target>\n";
                break;
            case 1:
                text += " <target type=\"folder\" subfolders=\"1\" id=\"" + id + "\">\n  <path>/home/user/site/caf\xC3\xA9/"
                        + id + "</path>\n  <filter include=\"*.htm;*.html\" exclude=\"*.bak\" />\n </target>\n";
                break;
            case 2:
                text += " <target type=\"url\" id=\"" + id + "\">\n  <fiec method=\"POST\" useragent=\"Mozilla/5.0\" "
                        "body=\"name=value&amp;x=&#13;&#10;y\" />\n  <note>checked &lt;daily&gt;</note>\n </target>\n";
                break;
            default:
                text += " <!-- note " + id + " -->\n <target type=\"file\" id=\"" + id + "\" />\n";
                break;
            }
        }
        text += "</pyxbatchwizardtargetlist>\n";
        return writeInput("targets.xml", text);
    }();
    return path;
}

// ---- text file into lines ----

size_t loadHtmlLines(const std::u16string &path)
{
    FileStoreW store;
    if (store.loadFile(path.c_str(), "rb", -1, FileStoreW::kLoadDeclaredCharset) != 1)
        return 0;
    return store.lines().inarray;
}

void BM_FileStoreW_LoadHtmlLines(benchmark::State &state)
{
    const std::u16string path = wide(htmlFile());
    size_t lines = loadHtmlLines(path);
    for (auto _ : state) {
        lines = loadHtmlLines(path);
        if (lines == 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHtmlBytes));
}

size_t splitWithQt(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList list = text.split(u'\n');
    return size_t(list.size());
}

void BM_Qt_ReadAllFromUtf8Split(benchmark::State &state)
{
    const QString path = htmlFile();
    size_t lines = splitWithQt(path);
    for (auto _ : state) {
        lines = splitWithQt(path);
        if (lines == 0)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHtmlBytes));
}

// ---- XML node file into a tree ----

// The tree the Qt reader builds: what JyxNodeClassW keeps of a node file.
struct QtNode {
    QString name;                               // element name; empty for text
    std::vector<std::pair<QString, QString>> attributes;
    QString text;                               // text or comment
    bool comment = false;
    std::vector<std::unique_ptr<QtNode>> children;
};

size_t readWithQt(const QString &path, QtNode &root)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QXmlStreamReader reader(&file);
    std::vector<QtNode *> stack{&root};
    size_t nodes = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<QtNode>();
            node->name = reader.name().toString();
            for (const QXmlStreamAttribute &a : reader.attributes())
                node->attributes.emplace_back(a.name().toString(), a.value().toString());
            QtNode *raw = node.get();
            stack.back()->children.push_back(std::move(node));
            stack.push_back(raw);
            ++nodes;
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment: {
            auto node = std::make_unique<QtNode>();
            node->text = reader.text().toString();
            node->comment = reader.tokenType() == QXmlStreamReader::Comment;
            stack.back()->children.push_back(std::move(node));
            ++nodes;
            break;
        }
        default:
            break;
        }
    }
    return reader.hasError() ? 0 : nodes;
}

size_t countNodes(const JyxNodeClassW &node)
{
    size_t n = 0;
    for (int i = 0; i < node.getChildCount(); ++i)
        n += 1 + countNodes(*node.getChild(i));
    return n;
}

void BM_JyxNodeClassW_LoadNodeFile(benchmark::State &state)
{
    const std::u16string path = wide(xmlFile());
    size_t nodes = 0;
    {
        JyxNodeClassW warmUp;
        warmUp.loadNodeTreeFromFile(path.c_str(), JyxNodeClassW::kLoadFromStart | JyxNodeClassW::kLoadAsChildren);
    }
    for (auto _ : state) {
        JyxNodeClassW root;
        if (root.loadNodeTreeFromFile(path.c_str(), JyxNodeClassW::kLoadFromStart | JyxNodeClassW::kLoadAsChildren)
            != JyxNodeClassW::kReadEndOfSource)
            state.SkipWithError("read failed");
        state.PauseTiming();
        nodes = countNodes(root);
        state.ResumeTiming();
    }
    state.counters["nodes"] = double(nodes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kXmlBytes));
}

void BM_Qt_XmlStreamReaderTree(benchmark::State &state)
{
    const QString path = xmlFile();
    size_t nodes = 0;
    {
        QtNode warmUp;
        readWithQt(path, warmUp);
    }
    for (auto _ : state) {
        QtNode root;
        nodes = readWithQt(path, root);
        if (nodes == 0)
            state.SkipWithError("read failed");
    }
    state.counters["nodes"] = double(nodes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kXmlBytes));
}

} // namespace

BENCHMARK(BM_FileStoreW_LoadHtmlLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_ReadAllFromUtf8Split)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JyxNodeClassW_LoadNodeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_XmlStreamReaderTree)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
