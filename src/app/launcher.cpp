// The command users start: it hands over to the program proper beside it, in
// the same process, and starts a check of documents in bulk with its own
// allocator (platform/batchallocator.h). It loads no library of the
// program's: the editor's start pays one small exec for it.
#include "platform/batchallocator.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The program proper: the file named QX_PROGRAM_NAME in this launcher's
// folder, whatever name or link it was started by.
std::string programBesideLauncher()
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    std::string path(self, size_t(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    path.resize(slash + 1);
    return path + QX_PROGRAM_NAME;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (qx::platform::asksForBulkCheck(arguments))
        qx::platform::preloadBatchAllocator();
    const std::string program = programBesideLauncher();
    char name[] = "quillox";
    char *bare[] = {name, nullptr};
    if (!program.empty())
        ::execv(program.c_str(), argc > 0 ? argv : bare);
    std::fprintf(stderr, "quillox: cannot start the program \"%s\": %s\n",
                 program.empty() ? QX_PROGRAM_NAME : program.c_str(), std::strerror(errno));
    return 127;
}
