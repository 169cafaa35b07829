/*
 * Saving a document's file: where it can, through a temporary file renamed
 * over the old one (QSaveFile), so a failed write leaves the old file as it
 * was. Where a rename cannot stand in for the file - it is a symbolic link,
 * it has other hard links, or its folder takes no new file - the file is
 * written in place, as the common editors do: its old bytes are held while
 * the new ones go in, and are put back when the write fails.
 */
#pragma once

#include <QString>

#include <functional>

class QFileDevice;

namespace qx::platform {

// Writes the file's new contents through `fill`, which returns false when it
// could not write them all. False on any failure, with the reason in error;
// the file then holds its old contents.
bool replaceFileContents(const QString &path, const std::function<bool(QFileDevice &)> &fill, QString *error);

} // namespace qx::platform
