/*
 * Whole-file writes that a crash cannot cut in half: the bytes go to a
 * temporary file beside the target, are flushed to disk, and the temporary
 * file is renamed over the target. Readers see the old file or the new one.
 */
#pragma once

#include "platform/uniquefd.h"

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

// The same write in pieces, for a file that is produced as it is written:
// the temporary file is made at construction, write() appends to it,
// commit() flushes it and renames it over the target. Without a commit the
// temporary file is removed and the target is untouched.
class AtomicFileWriter {
public:
    AtomicFileWriter(const QString &path, mode_t mode);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // False when the temporary file could not be made.
    bool isOpen() const { return m_fd.isOpen(); }
    // Appends bytes; false on a failure (the writer is then spent).
    bool write(const char *data, qsizetype size);
    // Flushes, closes and renames; false on a failure.
    bool commit();
    // The reason of the last failure and its system error number.
    const QString &errorText() const { return m_error; }
    int errorNumber() const { return m_errorNumber; }

private:
    bool fail(const QString &what);
    void discard();

    QString m_path;
    QString m_temp;
    UniqueFd m_fd; // the temporary file, open until committed or discarded
    QString m_error;
    int m_errorNumber = 0;
};

} // namespace qx::platform
