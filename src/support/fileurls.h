/*
 * File URLs and local paths, each made from the other: drive paths, UNC
 * paths and POSIX paths. The URLs themselves are parsed by JyxURL.
 */
#pragma once

#include "support/strstorew.h"

#include <string_view>

// A "file:" URL held in text becomes a local path, in place: drive paths get
// backslashes ("C:\x"), "file://host/share" a UNC path, "file:///home/x" the
// POSIX path "/home/x"; escapes are decoded as UTF-8. False (text unchanged)
// for anything that is not a file URL or a result of 2,084 units or more.
bool pathFromFileURL(StrStoreW &text);

// A local absolute path (drive, UNC or POSIX) becomes a "file:" URL; any other
// text (already a URL, a relative path) is copied unchanged, which counts as
// success. False with an empty output for a result of 2,084 units or more.
bool fileURLFromPath(StrStoreW &out, std::u16string_view path);
