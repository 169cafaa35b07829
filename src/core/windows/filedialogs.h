/*
 * Preparing the program's file dialogs from a stored path and a filter in
 * the "entry|patterns|..." form.
 */
#pragma once

#include "support/strstorew.h"

#include <QStringList>
#include <QStringView>

#include <cstdint>

class QFileDialog;

// setFileDialogFileAndFolder options.
constexpr uint32_t kFileDialogFirstOfList = 0x1; // open dialog: path is a ";" list, use its first entry
constexpr uint32_t kFileDialogFolderOnly = 0x2;  // do not set the file name

// Sets the dialog's file name (the part after the last separator) and its
// folder (the path without that part). An empty path clears both.
void setFileDialogFileAndFolder(QFileDialog *dialog, const StrStoreW &path, uint32_t options);

// "entry|patterns|..." as Qt name filters. A description that shows its
// patterns already, "CSS Files (*.css)", gets them once: the dialog reads
// them from the last parentheses. "*.*" becomes "*", every file.
QStringList fileDialogNameFilters(QStringView filter);

// Qt's own dialog sizes its detail columns for short samples, so a folder's
// sizes, types and dates came out cut: each column takes the width of its
// widest text as the folder is read, and the shown dialog grows, within the
// screen, to show them beside the names. The desktop's own dialog is left
// as it is.
void fitFileDialogColumns(QFileDialog *dialog);
