// The list editor window: unpacking into the text box, OK and Cancel, Clear
// and Help, and the two ready-made uses with their slots.
#include "tools/tjyxlisteditorform.h"

#include "modal_answer.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The owner widget is parent to the form that a call leaves in the slot, so the form is deleted
// with the owner at the end of the test. The slot is a QPointer and turns null by itself when that
// happens.
class ListEditorTest : public qxtest::QxTest {
protected:
    QWidget owner;
    QPointer<TJyxListEditorForm> slot;
};

using Answer = qxtest::ModalAnswer<TJyxListEditorForm>;

TEST_F(ListEditorTest, NameValueListShowsDecodedPairsAndReturnsTheEditedValue)
{
    StrStoreW value(u"a=1+2&b=x%26y"_qs);
    QString shown;
    QString title;
    // The answer has to exist before the call below, which returns after the editor has been
    // closed. The lambda runs while the window is open, so texts are copied out into locals and
    // checked afterwards.
    Answer answer([&](TJyxListEditorForm *editor) {
        shown = editor->Memo->toPlainText();
        title = editor->windowTitle();
        // In the C++ literal the doubled backslash gives two typed characters, a backslash and an
        // n. Packing turns them into a single line feed, %0A.
        editor->Memo->appendPlainText(u"c=new line\\nhere"_qs);
        editor->OKBtn->click();
    });
    EXPECT_TRUE(editNameValueList(&owner, slot, value));
    ASSERT_TRUE(answer.answered());
    // Unpacking splits at '&' and decodes the parts: '+' in "1+2" becomes a space and %26 becomes
    // '&'.
    EXPECT_EQ(shown, u"a=1 2\nb=x&y"_qs);
    EXPECT_EQ(title, u"Enter one name=value per line; do not URL encode"_qs);
    // A space is packed as %20 and not as '+', so even the untouched first pair comes back as
    // "a=1%202" instead of "a=1+2".
    EXPECT_EQ(value.toQString(), u"a=1%202&b=x%26y&c=new%20line%0Ahere"_qs);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->parentWidget(), &owner);
}

TEST_F(ListEditorTest, NameValueListNoneUnchangedAndCancel)
{
    // "(none)" stands for an empty list: it is shown as an empty box, and an empty box packs back
    // to "(none)", which counts as unchanged.
    StrStoreW value(u"(none)"_qs);
    // Starts non-empty so that the isEmpty check below fails if the lambda did not run.
    QString shown = u"x"_qs;
    Answer ok([&](TJyxListEditorForm *editor) {
        shown = editor->Memo->toPlainText();
        editor->OKBtn->click();
    });
    EXPECT_FALSE(editNameValueList(&owner, slot, value)) << "nothing entered gives (none) again";
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(value.toQString(), u"(none)"_qs);

    value.setQString(u"a=b"_qs);
    Answer same([](TJyxListEditorForm *editor) { editor->OKBtn->click(); });
    EXPECT_FALSE(editNameValueList(&owner, slot, value)) << "the same value is no change";

    Answer cancel([](TJyxListEditorForm *editor) {
        // The text is changed before Cancel, so a value that was wrongly stored would show up as
        // "z=9".
        editor->Memo->setPlainText(u"z=9"_qs);
        editor->CancelBtn->click();
    });
    EXPECT_FALSE(editNameValueList(&owner, slot, value));
    EXPECT_EQ(value.toQString(), u"a=b"_qs);
}

TEST_F(ListEditorTest, ControlTextAsListPacksWithTheGivenSeparator)
{
    // The space after the comma is visible in the second line of the box but is trimmed when the
    // lines are packed, so pressing OK alone already changes the control's text.
    QLineEdit edit(u"text/html, text/css"_qs);
    QString shown;
    Answer answer([&](TJyxListEditorForm *editor) {
        shown = editor->Memo->toPlainText();
        EXPECT_EQ(editor->windowTitle(), u"Enter one string per line"_qs);
        editor->OKBtn->click();
    });
    editControlTextAsList(&owner, slot, &edit, u',');
    EXPECT_EQ(shown, u"text/html\n text/css"_qs);
    EXPECT_EQ(edit.text(), u"text/html,text/css"_qs);

    QComboBox combo;
    // setEditText has an effect only on an editable combo box, whose currentText is then the text
    // in its edit field.
    combo.setEditable(true);
    combo.setEditText(u"a;b"_qs);
    Answer add([](TJyxListEditorForm *editor) {
        editor->Memo->appendPlainText(u"c"_qs);
        editor->OKBtn->click();
    });
    editControlTextAsList(&owner, slot, &combo, u';');
    EXPECT_EQ(combo.currentText(), u"a;b;c"_qs);
    editControlTextAsList(&owner, slot, nullptr, u';'); // nothing to edit, nothing shown
}

TEST_F(ListEditorTest, ModesCaptionClearAndHelp)
{
    TJyxListEditorForm editor(&owner);
    EXPECT_EQ(editor.mode, 0);
    EXPECT_EQ(editor.separator, u';');
    // Mode 1 is the name=value mode, and choosing it switches the separator from ';' to '&'.
    editor.setMode(1);
    EXPECT_EQ(editor.separator, u'&');
    editor.mode = 7; // a caller's own mode is kept
    editor.setMode(0);
    EXPECT_EQ(editor.mode, 7);
    editor.captionText = u"Media types"_qs;
    // Undoes both the mode of 7, which setMode(0) had left alone, and the caption.
    editor.resetMode();
    EXPECT_EQ(editor.mode, 0);
    EXPECT_TRUE(editor.captionText.isEmpty());

    // Separator, value and caption are set before FormShow, which splits the value at the
    // separator: "x,y" becomes the two lines checked below.
    editor.separator = u',';
    editor.value.setQString(u"x,y"_qs);
    editor.captionText = u"Media types"_qs;
    editor.FormShow();
    EXPECT_EQ(editor.windowTitle(), u"Media types"_qs);

    qxtest::RecordingResponder boxes;
    // The reply is queued before the click because the question is asked during it. No must leave
    // both lines in place, Yes empties the box.
    boxes.script(JyxID::kNo);
    editor.ClearButton->click();
    EXPECT_EQ(editor.Memo->toPlainText(), u"x\ny"_qs);
    boxes.script(JyxID::kYes);
    editor.ClearButton->click();
    EXPECT_TRUE(editor.Memo->toPlainText().isEmpty());
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Clear?"_qs);
    EXPECT_EQ(boxes.last().content, u"Are you sure you want to delete all the lines?"_qs);

    editor.HelpBtn->click();
    EXPECT_EQ(boxes.last().title, u"Editor Help"_qs);
    EXPECT_EQ(boxes.last().instruction, u"Enter one value per line."_qs);
    // The help names the separator in use, here the ',' set above and not the default ';'.
    EXPECT_EQ(boxes.last().content, u"The lines will be combined and separated with a ',' character when you press "
                                     u"the OK button to exit the editor."_qs);
    editor.setMode(1);
    editor.HelpBtn->click();
    EXPECT_EQ(boxes.last().instruction, u"Enter one name=value per line."_qs);
    EXPECT_TRUE(boxes.last().content.endsWith(u"\\t tab"_qs));
}

} // namespace
