// The pages of the Python documentation (Debian package python3-doc) that
// the main window's benchmarks open, and the median of a side's rounds.
#pragma once

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QStringList>

#include <algorithm>
#include <vector>

// The first `count` pages by path (fewer when the package is missing).
inline QStringList pythonPages(int count)
{
    QStringList files;
    for (const char *root : {"/usr/share/doc/python3/html", "/usr/share/doc/python3.11/html",
                             "/usr/share/doc/python3-doc/html"}) {
        QDirIterator it(QString::fromUtf8(root), {QStringLiteral("*.html")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        if (files.size() >= count)
            break;
    }
    files.sort();
    return files.mid(0, count);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Skips the benchmark when fewer than `wanted` pages were found.
inline bool pagesFound(benchmark::State &state, const QStringList &files, int wanted)
{
    if (files.size() >= wanted)
        return true;
    state.SkipWithError("python3-doc pages not found");
    return false;
}
