// Runs a python3 program that times its own work and prints the seconds it
// took on its first output line, so a benchmark can report python3's time
// beside ours in the same run (manual timing). A missing python3 skips.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

inline void runPythonReference(benchmark::State &state, const QString &code, const QStringList &arguments)
{
    for (auto _ : state) {
        QProcess python;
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
