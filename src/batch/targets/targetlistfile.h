/*
 * Target list files (".lst"): the list options and the targets of a list.
 * Three formats are read: the plain lines of old versions ("File: ",
 * "Dir : ", "URL : "), the tagged text of later ones ("<TARGET>" blocks of
 * "KEY=value" lines), and the XML node form that this program writes
 * (version 8). The node form keeps what a newer writer added: the reader
 * keeps a copy of each "options" and "target" element, and the writer
 * starts each element from that copy.
 *
 * A list file is outside input. A list is read into a list of its own and
 * takes the place of the window's list only when the whole file was read;
 * a damaged, truncated, binary, deeply nested or oversized file gives a
 * clear error and leaves the window's list and options as they were. Files
 * are written through a temporary file and a rename; a list that stores a
 * user name or password (kept scrambled) is written readable by its owner
 * only.
 */
#pragma once

#include "batch/targets/batchwiztargetclass.h"
#include "support/errorstorew.h"
#include "support/filestorew.h"
#include "support/strstorew.h"

#include <cstdint>

class QWidget;
class TargetListModel;
class batchwizclass2;

// Results of readTargetListFile (0 read).
inline constexpr int kListCannotRead = -2;
inline constexpr int kListUnknownFormat = -3;
inline constexpr int kListNoEndLine = -4;
inline constexpr int kListUnclosedBlock = -5;
inline constexpr int kListBadRequest = -6;
inline constexpr int kListBadPlainLine = -7;
inline constexpr int kListBadNodeForm = -8;
// Results of readTargetListNodeTree.
inline constexpr int kNodeParseFailed = -1;
inline constexpr int kNodeNoRoot = -3;

// Flags of openTargetListFile and saveTargetListFile.
inline constexpr uint32_t kListAskWhenUnnamed = 0x1;
inline constexpr uint32_t kListAlwaysAsk = 0x2;
inline constexpr uint32_t kListNodeForm = 0x4;
// The dialog was cancelled, the file does not exist (open) or the user
// declined to overwrite (save).
inline constexpr int kListDialogCancelled = 1;
// saveTargetListFile: no file name.
inline constexpr int kListNoFileName = -1;
// writeTargetListNodeForm: the file could not be written.
inline constexpr int kListCannotWrite = -2;

// The version this program writes; 1 to 7 are old, above 8 newer.
inline constexpr int32_t kListFormatVersion = 8;
// Larger files are refused: no target list comes near it.
inline constexpr int64_t kMaxListFileBytes = int64_t(64) << 20;
// Error code of a node form without its root element.
inline constexpr int32_t kErrorNoListRoot = 2004120706;

// Asks for a file when flags say so (kListAskWhenUnnamed with an empty
// name, or kListAlwaysAsk), reads it into list and reports a failure in a
// box. 0 read (fileName holds the file, the list's saved flag set); 1 the
// dialog was cancelled or the chosen file does not exist (reported); a
// negative code of readTargetListFile (reported; list, options and fileName
// unchanged).
int openTargetListFile(BatchTargetList *list, StrStoreW &fileName, TargetListModel *view, uint32_t flags);

// Reads a list file into list. On success the list's targets are replaced
// (they have list entries for view but no rows yet: the caller refreshes
// the view), its saved flag is set, the current list options are replaced
// by the file's and the version notices are shown. On failure the list and
// the current list options are unchanged and errors says why. Results: 0,
// kListCannotRead, kListUnknownFormat, kListNoEndLine, kListUnclosedBlock,
// kListBadRequest, kListBadPlainLine, kListBadNodeForm.
int readTargetListFile(BatchTargetList *list, const StrStoreW &fileName, TargetListModel *view,
                       ErrorStoreW &errors);

// The node-form part of the reader: lines parsed into a node tree, the
// options into options, the targets (with list entries for view) into list,
// the root's version into version (-1 when missing). 0, kNodeParseFailed
// (the parser's errors in errors) or kNodeNoRoot.
int readTargetListNodeTree(BatchTargetList &list, FileStoreW &lines, TargetListModel *view, int32_t &version,
                           batchwizclass2 &options, ErrorStoreW &errors);

// Asks for a file when flags say so (kListAskWhenUnnamed with an empty
// name, or kListAlwaysAsk; overwriting another existing file is asked
// about), then writes the list in the node form. kListDialogCancelled,
// kListNoFileName, or writeTargetListNodeForm's result. fileName receives a
// name chosen in the dialog.
int saveTargetListFile(BatchTargetList *list, StrStoreW &fileName, uint32_t flags);

// Writes the current list options and the list's targets in the node form
// (version 8). 0 (the list's saved flag set) or kListCannotWrite (errors
// says why when given; the file is left as it was).
int writeTargetListNodeForm(BatchTargetList *list, const StrStoreW &fileName, ErrorStoreW *errors = nullptr);
