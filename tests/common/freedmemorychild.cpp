/*
 * Repeats a test in a child process under another allocator, and measures how much memory the
 * current process holds, so that tests can check what remains after memory is freed.
 */
#include "freedmemorychild.h"

#include "childtest.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

namespace qxtest {

void expectPassesUnderBatchAllocator(const QString &test)
{
#ifdef QX_BATCH_ALLOCATOR
    if (::access(QX_BATCH_ALLOCATOR, R_OK) != 0)
        GTEST_SKIP() << "the batch allocator is not installed";
    QProcessEnvironment preload;
    preload.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QX_BATCH_ALLOCATOR));
    QString output;
    EXPECT_EQ(runTestInChild(test, preload, &output), 0) << output.toStdString();
#else
    (void)test;
    GTEST_SKIP() << "this build starts no allocator of its own";
#endif
}

long residentKiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    // The second number of statm counts pages: 500 pages of 4096 bytes give 500 * 4 = 2000 KiB. An
    // unreadable file gives 0.
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace qxtest
