/*
 * How a target's text is read as a local path. Lists made on Windows hold
 * drive paths with backslashes ("C:\site\index.html"); lists made here hold
 * POSIX paths ("/srv/site/index.html"). Wherever a target tests for a drive
 * path, a POSIX absolute path counts too, and takes the slash as its
 * separator. POSIX paths compare with case (Linux file systems do); drive
 * paths keep their rule of comparing without case.
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>
#include <string_view>

namespace batchpaths {

// A POSIX absolute path: "/" first.
inline bool isPosixPath(const StrStoreW &text)
{
    return !text.isEmpty() && text.getString()[0] == u'/';
}

// A local absolute path: "X:\" first, or a POSIX path.
bool isLocalPath(const StrStoreW &text);

// The path ends with its separator ("\" for drive paths, "/" for POSIX
// paths), a query after "?" not counted.
bool endsWithSeparator(const StrStoreW &path);

// StrStoreW::removeLastPathPart option for the path's separator.
inline uint32_t separatorOption(const StrStoreW &path)
{
    return isPosixPath(path) ? StrStoreW::kPathSlash : StrStoreW::kPathBackslash;
}

// Whether two paths compare with case: both are POSIX paths.
inline bool compareWithCase(const StrStoreW &a, const StrStoreW &b)
{
    return isPosixPath(a) && isPosixPath(b);
}

// <0, 0, >0: the order of two local paths. POSIX paths sort before drive
// paths, compare with case among themselves; drive paths without case.
int comparePaths(const StrStoreW &a, const StrStoreW &b);
// The same on views (no NUL inside).
int comparePaths(std::u16string_view a, std::u16string_view b);

} // namespace batchpaths
