// The interpreter beside python3 on the same programs, in one run: a
// 10-million-step counting loop with arithmetic, building a 1-million-element
// array and summing it, recursive Fibonacci of 27, and a text built from a
// million appends (both of the script's forms against python3's s = s + ...),
// and a regular-expression replacement with 65536 matches in a 196608-unit
// text against python3's re.sub.
#include "python_reference.h"

#include "script/interpreterw.h"

#include <benchmark/benchmark.h>

namespace {

// Times script programs, held as UTF-16 source text, against python3 programs that compute the
// same value. The script side loads its functions once and then times calls of main on that one
// interpreter, so each main sets its variables anew before using them. The python3 side starts a
// process per iteration that measures itself and prints its seconds and its result, which is why
// its registrations use manual time. The two results end up in the counters "result" and "items",
// and a pair is a fair comparison only while these agree.
constexpr char16_t kCounting[] =
    u"function main() { $i = 0; $s = 0;"
    u" while ($i < 10000000) { $s = ($s + $i * 2) % 1000003; $i++; } return $s; }";

// The array is reset first because every timed call runs on the same interpreter and appends with
// $a[]. The remainder keeps the sum small: it never exceeds 1000002 + 999999 before the division.
constexpr char16_t kArray[] =
    u"function main() { $a.resetArray();"
    u" for ($i = 0; $i < 1000000; $i++) { $a[] = $i; }"
    u" $s = 0; for ($i = 0; $i < 1000000; $i++) { $s = ($s + $a[$i]) % 1000003; } return $s; }";

// Without parameters the script's Fibonacci recurses on a global n, which
// each call restores, and adds up the leaves: fib(n) = fib(n-1) + fib(n-2)
// with fib(0) = 0 and fib(1) = 1 contributing n.
constexpr char16_t kFibonacci[] =
    u"function fib() {"
    u"  if ($n < 2) { $r = $r + $n; return; }"
    u"  $n--; fib(); $n--; fib(); $n = $n + 2; }"
    u"function main() { $r = 0; $n = 27; fib(); return $r; }";

// Both append programs return the number of digits in 0 to 999999: 10*1 + 90*2 + 900*3 + 9000*4 +
// 90000*5 + 900000*6 = 5888890, which is also what python3's len(s) gives.
constexpr char16_t kAppendAssign[] =
    u"function main() { $s = ''; for ($i = 0; $i < 1000000; $i++) { $s = $s + $i; } return $s.stringLength(); }";
constexpr char16_t kAppendCompound[] =
    u"function main() { $s = ''; for ($i = 0; $i < 1000000; $i++) { $s += $i; } return $s.stringLength(); }";

// Sixteen doublings of the three-unit 'ab ' give 3 * 65536 = 196608 units with one b in each
// group. Each replacement adds a unit, so the returned length is 4 * 65536 = 262144.
constexpr char16_t kReplaceRegEx[] =
    u"function main() { $s = 'ab '; for ($i = 0; $i < 16; $i++) { $s = $s + $s; }"
    u" return replaceRegEx($s, 'b', 'cd').stringLength(); }";

void runScript(benchmark::State &state, const char16_t *program)
{
    InterpreterW interpreter;
    ErrorStoreW errors;
    // Loading stays outside the timed loop, so only the run of main is measured. It shares the
    // error store with the calls, so an error recorded here is seen by the check after the first
    // call.
    interpreter.loadFunctionsText(&errors, StrStoreW(program));
    int32_t value = 0;
    for (auto _ : state) {
        VariableStore result;
        interpreter.callUserFunction(&result, &errors, StrStoreW(u"main"), -1, 0);
        if (errors.hasError()) {
            state.SkipWithError("script error");
            return;
        }
        value = result.getInteger();
    }
    // Reached only without an error; it holds the value of the last call, to be held against
    // python3's "items".
    state.counters["result"] = value;
}

// The body goes in at column zero on lines of its own, so it must define main() at the top level.
// The clock starts after the definitions, which leaves python3's start-up and compiling out of the
// time. The output is "seconds result", separated by a space, as runPythonReference splits it.
void runPython(benchmark::State &state, const char *body)
{
    runPythonReference(state,
                       QStringLiteral("import sys, time\nsys.setrecursionlimit(10000)\n%1\n"
                                      "t = time.perf_counter()\nr = main()\n"
                                      "print(time.perf_counter() - t, r)\n")
                           .arg(QString::fromUtf8(body)),
                       {});
}

void Script_Counting(benchmark::State &state)
{
    runScript(state, kCounting);
}
void Python_Counting(benchmark::State &state)
{
    runPython(state, "def main():\n    i = 0\n    s = 0\n    while i < 10000000:\n"
                     "        s = (s + i * 2) % 1000003\n        i += 1\n    return s\n");
}
void Script_ArrayBuildAndSum(benchmark::State &state)
{
    runScript(state, kArray);
}
void Python_ArrayBuildAndSum(benchmark::State &state)
{
    runPython(state, "def main():\n    a = []\n    for i in range(1000000):\n        a.append(i)\n"
                     "    s = 0\n    for i in range(1000000):\n        s = (s + a[i]) % 1000003\n    return s\n");
}
void Script_Fibonacci27(benchmark::State &state)
{
    runScript(state, kFibonacci);
}
void Python_Fibonacci27(benchmark::State &state)
{
    runPython(state, "def fib(n):\n    return n if n < 2 else fib(n - 1) + fib(n - 2)\n"
                     "def main():\n    return fib(27)\n");
}

void Script_AppendAssign(benchmark::State &state)
{
    runScript(state, kAppendAssign);
}
void Script_AppendCompound(benchmark::State &state)
{
    runScript(state, kAppendCompound);
}
void Python_Append(benchmark::State &state)
{
    runPython(state, "def main():\n    s = ''\n    for i in range(1000000):\n        s = s + str(i)\n"
                     "    return len(s)\n");
}

void Script_ReplaceRegExManyMatches(benchmark::State &state)
{
    runScript(state, kReplaceRegEx);
}
void Python_ReplaceRegExManyMatches(benchmark::State &state)
{
    runPython(state, "import re\ndef main():\n    s = 'ab ' * 65536\n    return len(re.sub('b', 'cd', s))\n");
}

} // namespace

BENCHMARK(Script_Counting)->Unit(benchmark::kMillisecond)->Iterations(2);
// Manual time takes the seconds python3 printed; wall time here would include starting the
// process.
BENCHMARK(Python_Counting)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(Script_ArrayBuildAndSum)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Python_ArrayBuildAndSum)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(Script_Fibonacci27)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Python_Fibonacci27)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(Script_AppendAssign)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Script_AppendCompound)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Python_Append)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(Script_ReplaceRegExManyMatches)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Python_ReplaceRegExManyMatches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
int main(int argc, char **argv)
{
    // Must come before the benchmarks run, so that both sides of each pair share one core.
    keepRunOnCurrentCore();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
