#include "engine/check/libraryfolders.h"

#include <dlfcn.h>

#include <cstdlib>

namespace qx::engine {

namespace {

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<std::string> findFolders()
{
    std::vector<std::string> folders;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void *>(&folderOf), &info) == 0 || !info.dli_fname)
        return folders;
    folders.push_back(folderOf(info.dli_fname));
    if (char *real = ::realpath(info.dli_fname, nullptr)) {
        folders.push_back(folderOf(real));
        ::free(real);
    }
    return folders;
}

// Made while the binary is being loaded, when the file it came from is
// surely there.
const std::vector<std::string> g_folders = findFolders();

} // namespace

const std::vector<std::string> &engineLibraryFolders() { return g_folders; }

} // namespace qx::engine
