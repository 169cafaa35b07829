// Runs a python3 program that times its own work and prints the seconds it
// took on its first output line, so a benchmark can report python3's time
// beside ours in the same run (manual timing). A missing python3 skips.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <sched.h>

// python3 runs on the core our side just ran on: on a shared virtual
// machine the cores differ in speed by up to half for minutes at a time, so
// two programs timed on different cores compare the cores.
inline void keepOnCore(int core)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    sched_setaffinity(0, sizeof set, &set);
}
inline void keepOnCurrentCore(QProcess &process)
{
    const int core = sched_getcpu();
    if (core < 0)
        return;
    process.setChildProcessModifier([core] { keepOnCore(core); });
}
// The whole run on the core it started on, so that our side cannot move
// to another core between its timing and python3's.
inline void keepRunOnCurrentCore()
{
    const int core = sched_getcpu();
    if (core >= 0)
        keepOnCore(core);
}

inline void runPythonReference(benchmark::State &state, const QString &code, const QStringList &arguments)
{
    for (auto _ : state) {
        QProcess python;
        keepOnCurrentCore(python);
        python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), code} + arguments);
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError("python3 did not run");
            return;
        }
        const QStringList words = QString::fromUtf8(python.readAllStandardOutput()).split(u' ');
        state.SetIterationTime(words.value(0).toDouble());
        if (words.size() > 1)
            state.counters["items"] = words.value(1).toDouble();
    }
}
