#include "freedmemorychild.h"

#include "childtest.h"

#include <QProcessEnvironment>

#include <cstdio>

#include <dlfcn.h>
#include <sys/types.h>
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

bool giveFreedMemoryBackAtOnce()
{
    using Control = int (*)(const char *, void *, size_t *, void *, size_t);
    const auto control = reinterpret_cast<Control>(::dlsym(RTLD_DEFAULT, "mallctl"));
    if (!control)
        return false;
    // As the program does: arenas made from now on, and those there are.
    ssize_t none = 0;
    for (const char *name : {"arenas.dirty_decay_ms", "arenas.muzzy_decay_ms", "arena.0.dirty_decay_ms",
                             "arena.0.muzzy_decay_ms"}) {
        if (control(name, nullptr, nullptr, &none, sizeof(none)) != 0)
            return false;
    }
    return true;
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
