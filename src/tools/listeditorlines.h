/*
 * The list editor's two directions between a packed line and the lines the
 * user edits: a plain list ("a;b;c", one item a line) and name=value pairs
 * ("n=v&m=w", URL-encoded in the packed form, shown decoded with backslash
 * escapes for control characters). Kept apart from the window so the rules
 * are tested without one.
 */
#pragma once

#include "support/strstorew.h"

#include <QStringList>

namespace listeditor {

inline constexpr int kModeList = 0;
inline constexpr int kModeNameValue = 1;

// The lines shown for a packed value: the value split at separator, empty
// parts and runs of separators dropped. Name=value mode decodes each name
// and value (percent escapes as UTF-8, '+' as a space) and escapes control
// characters and backslashes; a '=' or '%' inside a name stays written as
// "%3D" or "%25" so that the line still splits where the pair did.
QStringList unpack(const StrStoreW &value, char16_t separator, int mode);

// The packed value of the edited lines: each line trimmed, empty ones
// skipped, the rest joined with separator. Name=value mode unescapes and
// percent-encodes (UTF-8, a space as "%20") the name and the value of each
// line split at its first '='.
StrStoreW pack(const QStringList &lines, char16_t separator, int mode);

} // namespace listeditor
