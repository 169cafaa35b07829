// Go to line: where the two fields lead, and the dialog driven as a user
// would, with its messages.
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "tools/tgotolineform.h"

#include "modal_answer.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include <Qsci/qsciscintilla.h>

namespace {

// Ten lines: line n (1-based) holds n characters.
QString tenLines()
{
    QString text;
    // Every line ends with a break, the tenth included, so the view numbers an empty eleventh
    // line.
    for (int n = 1; n <= 10; ++n)
        text += QString(n, u'x') + u'\n';
    return text;
}

// Checks go-to-line in two layers on a text whose line lengths make each clamped position easy to
// tell. The first test calls goToLineTarget directly with the texts of the two fields and compares
// the offset and the two error flags. The second opens the dialog through EditGoToLine and checks
// the caret and the messages. Users count lines and characters from 1, while offsets and caret
// positions here count from 0.
class GoToLineTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        doc = document.get();
        doc->setText(tenLines());
        doc->showInView(&view);
    }
    int start(int line) const { return doc->lineStartOffset(line); }

    QsciScintilla view;
    // Goes before the view that shows it.
    std::unique_ptr<EditDocument> document = std::make_unique<EditDocument>();
    // A plain pointer to the object owned by document, set in SetUp.
    EditDocument *doc = nullptr;
    qxtest::RecordingResponder boxes;
};

TEST_F(GoToLineTest, FieldsLeadToTheirPlace)
{
    const struct {
        const char *name;
        const char *line;
        const char *position;
        int offset; // -1 none; else line * 100 + column
        bool lineInvalid;
        bool positionInvalid;
    } rows[] = {
        {"a line", "3", "", 200, false, false},
        {"the empty line after the final line break", "11", "", 1000, false, false},
        {"a position in that empty line", "11", "5", 1000, false, false},
        {"past the last line the view numbers", "12", "", -1, true, false},
        {"line 0", "0", "", -1, true, false},
        {"a position in the caret's line", "", "5", 404, false, false},
        {"past the line's end", "3", "99", 203, false, false},
        {"position 0", "3", "0", 200, false, true},
        {"an invalid line, a valid position", "99", "2", 401, true, false},
        {"nothing given", "", "", -1, false, false},
        {"the last line", "10", "10", 909, false, false},
        {"a position too large for any number type", "3", "99999999999", 203, false, false},
        {"a line too large for any number type", "99999999999", "", -1, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const GoToLineTarget target =
            goToLineTarget(*doc, 4, QString::fromLatin1(row.line), QString::fromLatin1(row.position));
        const int expected = row.offset < 0 ? -1 : start(row.offset / 100) + row.offset % 100;
        EXPECT_EQ(target.offset, expected);
        EXPECT_EQ(target.lineInvalid, row.lineInvalid);
        EXPECT_EQ(target.positionInvalid, row.positionInvalid);
    }
}

using Answer = qxtest::ModalAnswer<TGoToLineForm>;

TEST_F(GoToLineTest, DialogMovesTheCaretOrSaysWhatIsWrong)
{
    // The caret starts away from the first line, so that a cancelled dialog that moved it would be
    // noticed.
    view.setCursorPosition(1, 0);
    QString label;
    Answer cancel([&](TGoToLineForm *form) {
        label = form->LineLabel->text();
        form->LineEdit->setText(u"7"_qs);
        form->reject();
    });
    EXPECT_FALSE(EditGoToLine(nullptr, &view));
    EXPECT_EQ(label, u"Go to &line (1-11):"_qs) << "the view numbers the empty line after the last break";
    EXPECT_EQ(editViewGetCaretPosition(&view).line, 1) << "cancel moves nothing";

    Answer seven([](TGoToLineForm *form) {
        form->LineEdit->setText(u"7"_qs);
        form->CharEdit->setText(u"3"_qs);
        form->accept();
    });
    EXPECT_TRUE(EditGoToLine(nullptr, &view));
    EXPECT_EQ(editViewGetCaretPosition(&view).line, 6);
    EXPECT_EQ(editViewGetCaretPosition(&view).character, 2);
    EXPECT_FALSE(view.hasSelectedText()) << "the lines passed over are not selected, so a key replaces nothing";
    EXPECT_EQ(boxes.count(), 0);

    Answer twelve([](TGoToLineForm *form) {
        form->LineEdit->setText(u"12"_qs);
        form->accept();
    });
    EditGoToLine(nullptr, &view);
    // The responder keeps counting through the whole test, so each later message raises this
    // number by one.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Invalid Line Number"_qs);
    EXPECT_EQ(boxes.last().instruction, u"The line number entered is invalid."_qs);
    EXPECT_EQ(boxes.last().content, u"Valid line numbers are 1 to 11."_qs);
    EXPECT_EQ(editViewGetCaretPosition(&view).line, 6) << "an invalid line moves nothing";

    Answer zero([](TGoToLineForm *form) {
        form->LineEdit->setText(u"3"_qs);
        form->CharEdit->setText(u"0"_qs);
        form->accept();
    });
    EditGoToLine(nullptr, &view);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Invalid Character Position"_qs);
    EXPECT_EQ(boxes.last().content, u"You've entered an invalid character position."_qs);
    EXPECT_EQ(editViewGetCaretPosition(&view).line, 2) << "the valid line is still gone to";

    doc->setText(u"one\ntwo"_qs);
    Answer unbroken([&](TGoToLineForm *form) {
        label = form->LineLabel->text();
        form->reject();
    });
    EXPECT_FALSE(EditGoToLine(nullptr, &view));
    EXPECT_EQ(label, u"Go to &line (1-2):"_qs) << "no line after a text without a final break";

    doc->setText(QString());
    // No answer is prepared here, because an empty document brings up only the message and never
    // the dialog.
    EXPECT_FALSE(EditGoToLine(nullptr, &view));
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Document Empty"_qs);
    EXPECT_EQ(boxes.last().content, u"This document is empty. Can't go to a line."_qs);
}

TEST(GoToLineForm, FieldsTakeDigitsOnly)
{
    TGoToLineForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), u"Go To Line"_qs);
    // Real key events are sent because setText would bypass a validator. The letter and both signs
    // are dropped one by one while the digits around them stay, so a negative number cannot be
    // typed.
    QTest::keyClicks(form.LineEdit, u"1a2-+3"_qs);
    EXPECT_EQ(form.LineEdit->text(), u"123"_qs);
    EXPECT_EQ(form.CharLabel->text(), u"Go to &char position:"_qs);
}

} // namespace
