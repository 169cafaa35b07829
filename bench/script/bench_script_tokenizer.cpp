// Tokenizing a 5 MB user functions file, beside python3's own tokenize
// module reading a Python file of the same size in the same run. Reported
// as time per run and tokens per second.
#include "python_reference.h"

#include "script/jyxprogramstore.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times the script tokenizer on generated source in memory, against python3 tokenizing generated
// Python. Both generators repeat one function with a running number until the text reaches this
// size. The script side tokenizes the cached text anew in each pass; the Python side writes its
// text to a temporary file and hands the path to a child process, which loads it before starting
// its clock. The size is compared with QString::size() and so counts UTF-16 units, which equal
// UTF-8 bytes here because both texts are plain ASCII.
constexpr int kSize = 5 * 1024 * 1024;

// One user function as scripts write them, repeated with varying names.
const QString &functionsText()
{
    // Built on the first call and kept, so that call has to happen outside a timed loop.
    static const QString text = [] {
        QString out;
        for (int i = 0; out.size() < kSize; ++i) {
            // %1 is the only place marker: in "% 7" the space after the percent sign keeps arg()
            // from taking it for one.
            out += QStringLiteral(
                       "// Checks the target's links and counts them.\n"
                       "function onTarget%1() {\n"
                       "  $count = 0; $name = CurrentTarget;\n"
                       "  if ($name == 'index.html') { ProgressMessage(\"start \" + $name, 2, 1); }\n"
                       "  elseif (beginsWithNoCase($name, 'http:', 'https:')) { $count += 0x1F; }\n"
                       "  else { $list[] = -5; $list.key = 1.5e3; }\n"
                       "  for ($i = 0; $i < 10; $i++) { $count = $count + $i * 2 % 7; }\n"
                       "  /* done */ return json_encode($list);\n"
                       "}\n")
                       .arg(i);
        }
        return out;
    }();
    return text;
}

// The same amount of Python, as its tokenize module reads it.
QString pythonFile(QTemporaryDir &dir)
{
    QString out;
    for (int i = 0; out.size() < kSize; ++i) {
        out += QStringLiteral("# Checks the target's links and counts them.\n"
                              "def on_target%1(name, items):\n"
                              "    count = 0\n"
                              "    if name == 'index.html':\n"
                              "        print(\"start \" + name, 2, 1)\n"
                              "    elif name.lower().startswith(('http:', 'https:')):\n"
                              "        count += 0x1F\n"
                              "    else:\n"
                              "        items.append(-5); items[0] = 1.5e3\n"
                              "    for i in range(10):\n"
                              "        count = count + i * 2 % 7\n"
                              "    return str(items)  # done\n\n")
                   .arg(i);
    }
    const QString path = dir.filePath(QStringLiteral("tokens.py"));
    // The file object is local, so its destructor flushes and closes the file before the caller
    // passes the path to python3.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(out.toUtf8());
    return path;
}

void Script_TokenizeProgram(benchmark::State &state)
{
    const QString &text = functionsText();
    uint32_t tokens = 0;
    for (auto _ : state) {
        // Source and store are new in each pass, so no tokens carry over; making and destroying
        // them counts towards the time.
        StrStoreExW source(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())));
        JyxProgramStore store;
        store.tokenize(source, JyxProgramStore::kBuildFunctionList);
        tokens = store.tokenCount;
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["tokens"] = tokens;
    // The rate counter divides the total by the elapsed time: 1000 tokens in each of 50 passes
    // over 2 seconds would show as 25000 per second.
    state.counters["tokens/s"] = benchmark::Counter(double(tokens) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void Python_Tokenize(benchmark::State &state)
{
    // Deletes the folder when it goes out of scope, so it has to outlive the python3 runs below.
    QTemporaryDir dir;
    const QString path = pythonFile(dir);
    // With -c, sys.argv[1] is the first argument after the code, here the path. The sum draws
    // every token from the generator, which would otherwise do no work, and the count is reported
    // as "items".
    runPythonReference(state,
                       QStringLiteral("import io, sys, time, tokenize\n"
                                      "src = open(sys.argv[1], 'rb').read()\n"
                                      "t = time.perf_counter()\n"
                                      "n = sum(1 for _ in tokenize.tokenize(io.BytesIO(src).readline))\n"
                                      "print(time.perf_counter() - t, n)\n"),
                       {path});
}

} // namespace

BENCHMARK(Script_TokenizeProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(Python_Tokenize)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK_MAIN();
