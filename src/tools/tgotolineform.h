/*
 * Go to line: the dialog that asks for a line number and/or a character
 * position ("Go To Line"), the rules that turn its two fields into a place
 * in the document, and the command that moves the caret there with the line
 * flash. Fields hold digits only; both may be given, either may be empty.
 */
#pragma once

#include <QDialog>

class EditDocument;
class QLabel;
class QLineEdit;
class QsciScintilla;

class TGoToLineForm : public QDialog {
public:
    explicit TGoToLineForm(QWidget *owner);

    // Shows "Go to &line (1-n):" for a document of n lines.
    void setLineCount(int lines);

    QLabel *LineLabel = nullptr;
    QLineEdit *LineEdit = nullptr;
    QLabel *CharLabel = nullptr;
    QLineEdit *CharEdit = nullptr;
};

// Where the two fields lead. The line must be a whole number from 1 to the
// number of lines a view numbers (the empty one after a final line break
// too), the position a whole number from 1 (past the line's end: just after
// its last character); the position counts in the line found or, without
// one, the caret's line.
struct GoToLineTarget {
    int offset = -1; // UTF-16 offset, -1 none
    bool lineInvalid = false;
    bool positionInvalid = false;
};
GoToLineTarget goToLineTarget(const EditDocument &doc, int caretLine, const QString &lineField,
                              const QString &positionField);

// The Go to Line command on a view: the empty-document message, the dialog
// (owner: the main window), the caret move with the flash and focus, and the
// messages of an invalid line or position. Returns false when the dialog was
// cancelled or not shown.
bool EditGoToLine(QWidget *owner, QsciScintilla *view);
