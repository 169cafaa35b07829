/*
 * The program's folders on Linux: the private temporary folder, the
 * application-data and configuration folders (XDG), the program folder and
 * the shipped data folder (share/). Every other layer asks here, so tests can
 * point the whole program elsewhere through XDG_* and TMPDIR.
 */
#pragma once

#include <QString>

namespace qx::platform {

// Private per-user temporary folder ($TMPDIR/quillox-<uid>), created with mode
// 0700 on first use; ends without a separator. Empty when it cannot be made
// or is not owned by this user.
QString tempFolder();
// The path tempFolder() makes, whether or not it exists (for messages).
QString tempFolderPath();

// Creates `path` (and its parents) when missing and makes its last component
// mode 0700; returns the path, or empty when it is not a folder owned by this
// user (a link counts as not owned).
QString privateFolder(const QString &path);

// Application-data folder ($XDG_DATA_HOME/quillox), created on first use.
QString appDataFolder();

// Configuration folder ($XDG_CONFIG_HOME/quillox), created on first use.
QString configFolder();
// Its path alone, for callers that ask often and create it only to write.
QString configFolderPath();

// Folder of the running executable (falls back to the current folder when no
// application object exists).
QString programFolder();

// Folder of the shipped program data (inserter files, schemes, templates,
// help): share/ beside or above the program, else the source tree's share/.
QString shareFolder();

} // namespace qx::platform
