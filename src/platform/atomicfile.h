/*
 * Whole-file writes that a crash cannot cut in half: the bytes go to a
 * temporary file beside the target, are flushed to disk, and the temporary
 * file is renamed over the target. Readers see the old file or the new one.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace qx::platform {

// Writes `bytes` to `path` through "<path>.tmp-<pid>-<n>" and a rename; the
// new file gets `mode` (not widened by the umask). False on any failure, with
// the reason in `error` and the system error number in `errorNumber` (when
// given); the old file is then untouched and the temporary file removed.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, mode_t mode, QString *error = nullptr,
                         int *errorNumber = nullptr);

// Prefix of the temporary files writeFileAtomically makes for `path`; a
// process that killed mid-write leaves one behind.
QString atomicTempPrefix(const QString &path);

} // namespace qx::platform
