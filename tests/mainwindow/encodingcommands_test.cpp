// Open with Encoding and Save with Encoding through the file encoding
// dialog itself: the chosen code page reads the file's bytes once, and the
// chosen encoding and signature are what the file is written in.
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "formfixture.h"
#include "mainwindow/commands/commandids.h"
#include "modal_answer.h"
#include "tools/tfileencodingdlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class EncodingCommandsTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(buildForm());
        form->idlePass();
    }
    static void choose(TFileEncodingDlg *d, int32_t codePage)
    {
        d->cbEncodings->setCurrentIndex(d->cbEncodings->findData(codePage));
    }
};

TEST_F(EncodingCommandsTest, OpenWithEncodingReadsTheBytesInTheChosenCodePage)
{
    const QString path = writeFile(u"latin.html"_qs, QByteArray("<p>caf\xE9 \x80</p>\n"));
    QString title;
    qxtest::ModalAnswer<TFileEncodingDlg> answer([&](TFileEncodingDlg *d) {
        title = d->windowTitle();
        EXPECT_EQ(d->parentWidget(), form.get());
        EXPECT_EQ(d->selectedEncoding(), -1) << "autodetect first";
        d->edPath->setText(path);
        choose(d, 1252);
        d->OKBtn->click();
    });
    trigger(cmd::FileOpenWithEncoding);
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(title, u"Open File with Encoding"_qs);
    fileinfoclass *doc = form->getCurrentFileInfo();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->path.toQString(), path);
    EXPECT_EQ(doc->editorCodePage, 1252);
    EXPECT_EQ(doc->document->text(), u"<p>café €</p>\n"_qs);
}

TEST_F(EncodingCommandsTest, SaveWithEncodingWritesTheChosenEncodingAndSignature)
{
    fileinfoclass *doc = openText(u"page.html"_qs, "<p>caf\xC3\xA9</p>\n");
    ASSERT_TRUE(doc);
    const QString path = doc->path.toQString();
    QString title;
    QString shownPath;
    qxtest::ModalAnswer<TFileEncodingDlg> answer([&](TFileEncodingDlg *d) {
        title = d->windowTitle();
        shownPath = d->edPath->text();
        EXPECT_FALSE(d->edPath->isReadOnly());
        EXPECT_TRUE(d->cbSignature->isVisible());
        choose(d, 1200);
        d->cbSignature->setChecked(true);
        d->OKBtn->click();
    });
    trigger(cmd::FileSaveWithEncoding);
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(title, u"Save File with Encoding"_qs);
    EXPECT_EQ(shownPath, path);
    const QByteArray bytes = readFile(path);
    ASSERT_GE(bytes.size(), 4);
    EXPECT_EQ(bytes.left(4), QByteArray("\xFF\xFE<\0", 4)) << "UTF-16 little endian with its signature";
    EXPECT_EQ(doc->editorCodePage, 1200);
    EXPECT_TRUE(doc->editorUsesSignature);
}

TEST_F(EncodingCommandsTest, AFailedSaveWithEncodingKeepsTheEncodingOfTheFile)
{
    // The document goes on describing its file: a later reload or Save
    // reads and writes it in the encoding it is in.
    const QByteArray original("\xEF\xBB\xBF<p>\xE4\xB8\xAD</p>\n");
    fileinfoclass *doc = openText(u"chinese.html"_qs, original);
    ASSERT_TRUE(doc);
    doc->document->setText(u"<p>\u4e2d\u6587</p>\n"_qs);
    // Canceled at the question about another file of that name.
    const QString other = writeFile(u"other.html"_qs, "x");
    qxtest::ModalAnswer<TFileEncodingDlg> canceled([&](TFileEncodingDlg *d) {
        d->edPath->setText(other);
        choose(d, 1250);
        d->OKBtn->click();
    });
    boxes.script(JyxID::kCancel);
    trigger(cmd::FileSaveWithEncoding);
    ASSERT_TRUE(canceled.answered());
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Document Already Exists"_qs);
    EXPECT_EQ(doc->editorCodePage, 65001);
    EXPECT_EQ(readFile(other), QByteArray("x"));

    // A write that fails.
    qxtest::ModalAnswer<TFileEncodingDlg> answer([&](TFileEncodingDlg *d) {
        choose(d, 1252); // cannot hold the characters
        d->OKBtn->click();
    });
    trigger(cmd::FileSaveWithEncoding);
    ASSERT_TRUE(answer.answered());
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().instruction, u"Can't save document."_qs);
    EXPECT_EQ(readFile(doc->path.toQString()), original);
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(doc->editorCodePage, 65001);
    EXPECT_TRUE(doc->editorUsesSignature);

    boxes.script(JyxID::kFirstCustom); // lose the changes and reload
    EXPECT_EQ(form->reloadDocument(doc, 1), 0);
    EXPECT_EQ(doc->document->text(), u"<p>\u4e2d</p>\n"_qs);
}

} // namespace
