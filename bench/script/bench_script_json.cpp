// Reading and writing one 20 MB JSON document with the script's JSON reader
// and writer, beside Qt's QJsonDocument doing the same. Each reads its own
// native input form of the same document: the script UTF-16 text (what
// json_decode receives), Qt UTF-8 bytes. Each case runs once untimed first:
// memory the process has never touched costs a page fault per page (very
// dear on some virtual machines), and without the warm-up whichever case
// runs first would pay for the heap the later ones reuse. Run a case alone
// (--benchmark_filter) for its cold cost.
#include "script/variablestore.h"

#include <QJsonDocument>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// A document of records as web tools exchange them: keys, texts with
// escapes, integers, floats, booleans, nulls and nested lists.
const QString &document()
{
    static const QString text = [] {
        QString out;
        out.reserve(21 * 1024 * 1024);
        out += u'[';
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xFFFFF;
        };
        for (int i = 0; out.size() < 20 * 1024 * 1024; ++i) {
            if (i > 0)
                out += u',';
            out += QStringLiteral("{\"id\":%1,\"name\":\"item %2 \\\"quoted\\\" caf\u00e9\",\"price\":%3.%4,"
                                  "\"active\":%5,\"tags\":[\"a%6\",\"b\",\"c/d\"],\"owner\":null,"
                                  "\"size\":{\"w\":%7,\"h\":%8}}")
                       .arg(i)
                       .arg(next())
                       .arg(next() % 1000)
                       .arg(next() % 100)
                       .arg(next() % 2 ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(next() % 50)
                       .arg(next() % 4000)
                       .arg(next() % 4000);
        }
        out += u']';
        return out;
    }();
    return text;
}

void Script_JsonRead(benchmark::State &state)
{
    const QString &text = document();
    {
        VariableStore warmUp;
        warmUp.readJsonText(reinterpret_cast<const char16_t *>(text.utf16()), uint32_t(text.size()));
    }
    for (auto _ : state) {
        VariableStore value;
        const bool ok = value.readJsonText(reinterpret_cast<const char16_t *>(text.utf16()), uint32_t(text.size()));
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

void Qt_JsonRead(benchmark::State &state)
{
    const QByteArray bytes = document().toUtf8();
    QJsonDocument::fromJson(bytes);
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc.isArray());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void Script_JsonWrite(benchmark::State &state)
{
    const QString &text = document();
    VariableStore value;
    value.readJsonText(reinterpret_cast<const char16_t *>(text.utf16()), uint32_t(text.size()));
    {
        StrStoreW warmUp;
        value.writeJson(warmUp, false);
    }
    for (auto _ : state) {
        StrStoreW out;
        value.writeJson(out, false);
        benchmark::DoNotOptimize(out.getString());
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

void Qt_JsonWrite(benchmark::State &state)
{
    const QByteArray bytes = document().toUtf8();
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    doc.toJson(QJsonDocument::Compact);
    for (auto _ : state) {
        const QByteArray out = doc.toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(Script_JsonRead)->Unit(benchmark::kMillisecond);
BENCHMARK(Qt_JsonRead)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_JsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(Qt_JsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
