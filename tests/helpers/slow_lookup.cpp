// Preloaded (LD_PRELOAD) into the program a test starts: a lookup of a name
// under "slow-lookup.test" gets no answer for a minute, as on a machine whose
// name server cannot be reached, so that the program's own time limits end
// it; every other name is looked up as usual. No name server is asked.
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <string_view>

namespace {

constexpr std::string_view kSlowSuffix = ".slow-lookup.test";
// Far beyond the time limits under test; a program that ends meanwhile
// takes the waiting thread with it.
constexpr unsigned kSilenceSeconds = 60;

using Lookup = int (*)(const char *, const char *, const addrinfo *, addrinfo **);

} // namespace

extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **result)
{
    if (node && std::string_view(node).ends_with(kSlowSuffix)) {
        for (unsigned left = kSilenceSeconds; left > 0;)
            left = ::sleep(left);
        return EAI_AGAIN;
    }
    static const auto next = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return next ? next(node, service, hints, result) : EAI_SYSTEM;
}
