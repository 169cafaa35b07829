/*
 * The caret-navigation commands of the main window: Go to Line, Find
 * Matching Tag and Insert Auto End Tag. The work is the tools layer's
 * (tools/tgotolineform.h, tools/matchingtag.h, tools/autoendtag.h); these
 * handlers take the focused document editor, show the outcome and move the
 * caret or insert the text.
 */
#pragma once

class QObject;
class QsciScintilla;
class QWidget;
class TPYXQEForm;

// The document editor view among the form's focused control, or null.
QsciScintilla *focusedDocumentEditor(TPYXQEForm &form);

void EditGoToLineClick(TPYXQEForm &form);
void SearchFindMatchingTagClick(TPYXQEForm &form);

// Binds the three commands.
void bindNavigationCommands(TPYXQEForm &form);
