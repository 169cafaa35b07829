#include "engine/check/tidy/tidydocument.h"

#include <mutex>

namespace qx::engine {

namespace {

void setUpLibTidy()
{
    static std::once_flag once;
    std::call_once(once, [] {
        tidySetLanguage("en");
        tidyRelease(tidyCreate()); // fills the character classes and the default error output
    });
}

} // namespace

TidyDoc createTidyDocument(TidyAllocator *allocator)
{
    setUpLibTidy();
    return tidyCreateWithAllocator(allocator);
}

} // namespace qx::engine
