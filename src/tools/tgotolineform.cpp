/*
 * Asks for a line and a character position and moves the caret of an editor view there.
 * EditGoToLine checks the document, runs the form and reads its two text fields; goToLineTarget
 * turns them into a document offset plus flags for invalid input, without touching the view. The
 * caret is moved first and any error is reported afterwards, so a partly valid entry still has an
 * effect. Users count lines and characters from 1, the document from 0.
 */
#include "tools/tgotolineform.h"

#include "core/windows/windowplacement.h"
#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include <Qsci/qsciscintilla.h>

namespace {

// A whole number of at least 1, any number of digits (one too large for an
// int counts as the largest, which lies past every line's end); 0 otherwise.
int wholeNumber(const QString &field)
{
    const QString digits = field.trimmed();
    if (digits.isEmpty())
        return 0;
    // The wider type holds the product before it is capped, and capping at each digit keeps it
    // from growing: "99999999999" ends as 2147483647.
    qint64 n = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        n = std::min<qint64>(n * 10 + (c.unicode() - u'0'), std::numeric_limits<int>::max());
    }
    return int(n);
}

// The validator keeps letters and signs out but lets through an empty field, "0" and numbers of
// any length, so wholeNumber and goToLineTarget still have to check the value. The edit owns its
// validator.
QLineEdit *digitsOnly(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_qs), edit));
    return edit;
}

} // namespace

TGoToLineForm::TGoToLineForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(u"GoToLineForm"_qs);
    setWindowTitle(u"Go To Line"_qs);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    LineEdit = digitsOnly(this);
    LineEdit->setObjectName(u"LineEdit"_qs);
    CharEdit = digitsOnly(this);
    CharEdit->setObjectName(u"CharEdit"_qs);
    // The range here is a placeholder until setLineCount puts in the real one.
    LineLabel = new QLabel(u"Go to &line (1-1000):"_qs, this);
    LineLabel->setBuddy(LineEdit);
    CharLabel = new QLabel(u"Go to &char position:"_qs, this);
    CharLabel->setBuddy(CharEdit);
    auto *fields = new QFormLayout;
    fields->addRow(LineLabel, LineEdit);
    fields->addRow(CharLabel, CharEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"OK"_qs);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Cancel"_qs);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TGoToLineForm::setLineCount(int lines) { LineLabel->setText(u"Go to &line (1-%1):"_qs.arg(lines)); }

// An empty field means "not given" and is no error. A line alone leads to its start, a position
// alone counts within the caret's line, and both together give a position in the given line.
GoToLineTarget goToLineTarget(const EditDocument &doc, int caretLine, const QString &lineField,
                              const QString &positionField)
{
    GoToLineTarget target;
    const int lines = doc.scintillaLineCount();
    int line = -1;
    if (!lineField.isEmpty()) {
        const int n = wholeNumber(lineField);
        if (n >= 1 && n <= lines) {
            line = n - 1;
            target.offset = doc.lineStartOffset(line);
        } else {
            // The line stays unset, so a valid position is still applied, to the caret's line.
            target.lineInvalid = true;
        }
    }
    if (!positionField.isEmpty()) {
        const int position = wholeNumber(positionField);
        if (position < 1) {
            // An offset already found from a valid line is kept, so the caret still goes to that
            // line's start.
            target.positionInvalid = true;
        } else {
            // The inner max keeps the upper bound from falling below 0, which std::clamp does not
            // allow.
            if (line < 0)
                line = std::clamp(caretLine, 0, std::max(0, lines - 1));
            // A position past the end stops just after the last character: for a length of 10,
            // position 50 gives min(50, 11) - 1 = column 10, and position 1 gives column 0.
            const int column = std::min(position, doc.lineLength(line) + 1) - 1;
            target.offset = doc.lineStartOffset(line) + column;
        }
    }
    return target;
}

// Returns true once the user has pressed OK, even if an entry was invalid; false without a
// document, for an empty one, or on Cancel.
bool EditGoToLine(QWidget *owner, QsciScintilla *view)
{
    EditDocument *doc = EditDocument::ofView(view);
    if (!doc)
        return false;
    DocumentsPort &port = documentsPort();
    if (doc->lineCount() == 0) {
        port.showMessageBox(u"This document is empty. Can't go to a line."_qs, u"PYX Quillox: Document Empty"_qs,
                            DocumentsPort::kBoxInformation, u"This document is empty."_qs);
        return false;
    }
    // Every line the view numbers, the empty one after a final line break too.
    const int lines = doc->scintillaLineCount();
    TGoToLineForm dialog(owner);
    dialog.setLineCount(lines);
    // The size is computed after the label has its final text and before centring, which uses it.
    dialog.adjustSize();
    if (owner)
        dialog.move(owner->geometry().center() - dialog.rect().center());
    keepFormOnWorkArea(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const GoToLineTarget target =
        goToLineTarget(*doc, editViewGetCaretPosition(view).line, dialog.LineEdit->text(), dialog.CharEdit->text());
    if (target.offset >= 0) {
        // The caret goes there alone: a kept anchor would select the lines
        // passed over, and the next key would replace them.
        editViewSetCaretOffset(view, target.offset, 1 | 2);
        view->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
        port.focusControl(view);
    }
    // One message at most is shown; when both entries are wrong, the line number is the one
    // reported.
    if (target.lineInvalid) {
        port.showMessageBox(u"Valid line numbers are 1 to %1."_qs.arg(lines), u"PYX Quillox: Invalid Line Number"_qs,
                            DocumentsPort::kBoxError, u"The line number entered is invalid."_qs);
    } else if (target.positionInvalid) {
        port.showMessageBox(u"You've entered an invalid character position."_qs,
                            u"PYX Quillox: Invalid Character Position"_qs, DocumentsPort::kBoxError,
                            u"The character position is invalid."_qs);
    }
    return true;
}
