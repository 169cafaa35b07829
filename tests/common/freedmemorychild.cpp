#include "freedmemorychild.h"

#include "childtest.h"

#include <QProcessEnvironment>

#include <cstdio>

#include <unistd.h>

namespace qxtest {

bool batchAllocatorAvailable()
{
#ifdef QX_BATCH_ALLOCATOR
    return ::access(QX_BATCH_ALLOCATOR, R_OK) == 0;
#else
    return false;
#endif
}

int runTestUnderBatchAllocator(const QString &test, QString *output)
{
    QProcessEnvironment preload;
#ifdef QX_BATCH_ALLOCATOR
    preload.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QX_BATCH_ALLOCATOR));
#endif
    return runTestInChild(test, preload, output);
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
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace qxtest
