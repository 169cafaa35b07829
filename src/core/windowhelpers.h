/*
 * Small services the program's windows share: preparing file dialogs,
 * opening documents and addresses with the desktop, the online help pages,
 * the standard save-error text, and tree-view lookups by text.
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>

class JyxTDInfo;
class QFileDialog;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// ---- file dialogs ----

// setFileDialogFileAndFolder options.
constexpr uint32_t kFileDialogFirstOfList = 0x1; // open dialog: path is a ";" list, use its first entry
constexpr uint32_t kFileDialogFolderOnly = 0x2;  // do not set the file name

// Sets the dialog's file name (the part after the last separator) and its
// folder (the path without that part). An empty path clears both.
void setFileDialogFileAndFolder(QFileDialog *dialog, const StrStoreW &path, uint32_t options);

// ---- shell and help pages ----

// openDocumentWithShell option: put "file://" in front unless present.
constexpr uint32_t kOpenAsFileUrl = 0x1;

// Opens a document or address with the desktop. Returns 1 when it was handed
// over, 0 for an empty text or a failure (which is reported in a box).
int32_t openDocumentWithShell(QWidget *owner, const StrStoreW &document, uint32_t options);
// Opens the product web site's page for asking a question.
void openAskAQuestionPage();
// Opens the web site's help on one validator message. Returns 1, or 0 (and
// does nothing) for a negative number or an empty text.
int32_t openOnlineMessageHelp(int32_t messageNumber, const StrStoreW &messageText);

// The engine's help display (id 35001 opens an address). The engine binding
// sets it while the engine is bound; null otherwise.
using EngineDisplayHelpW = int32_t (*)(intptr_t owner, int32_t what, const char16_t *text, int32_t flags);
void setEngineDisplayHelp(EngineDisplayHelpW displayHelp);

// ---- save errors ----

// text := "Error saving <file name>." and, with a reason, "\n\nMore info: "
// and the reason; description (when given) gets the information footer on
// checking path and access rights.
void buildSaveErrorMessage(StrStoreW &text, const StrStoreW &fileName, JyxTDInfo *description,
                           const StrStoreW &reason);

// ---- tree views ----

// The first item, in the tree's order, whose text equals text ignoring case;
// null when none.
QTreeWidgetItem *findTreeNodeByText(const QTreeWidget *tree, const StrStoreW &text);
// Deletes that item; returns whether there was one.
bool deleteTreeNodeByText(QTreeWidget *tree, const StrStoreW &text);
// Scrolls to that item and selects it; returns it, or null.
QTreeWidgetItem *selectTreeNodeByText(QTreeWidget *tree, const StrStoreW &text);
// The item's text after its ancestors' texts, each followed by " > ", the
// root first; empty for null.
void treeNodePathText(StrStoreW &text, const QTreeWidgetItem *node);
