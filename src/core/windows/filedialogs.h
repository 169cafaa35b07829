/*
 * Preparing the program's file dialogs from a stored path.
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>

class QFileDialog;

// setFileDialogFileAndFolder options.
constexpr uint32_t kFileDialogFirstOfList = 0x1; // open dialog: path is a ";" list, use its first entry
constexpr uint32_t kFileDialogFolderOnly = 0x2;  // do not set the file name

// Sets the dialog's file name (the part after the last separator) and its
// folder (the path without that part). An empty path clears both.
void setFileDialogFileAndFolder(QFileDialog *dialog, const StrStoreW &path, uint32_t options);
