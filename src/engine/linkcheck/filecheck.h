/* Checking a local link: the file or folder exists. */
#pragma once

#include "engine/engineprivate.h"

#include "engine/linkcheck/linkresult.h"

namespace qx::linkcheck {

// Good with size and media type (by file name) when path names a file or a
// folder; bad "File Not Found" otherwise.
LinkResult checkLocalFile(const QString &path);

} // namespace qx::linkcheck
