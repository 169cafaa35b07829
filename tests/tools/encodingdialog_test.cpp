// The file encoding dialog: its list per mode, preselection, the path field
// for one or several files, browsing, separators and the signature rule.
#include "tools/tfileencodingdlg.h"

#include "modal_answer.h"
#include "qx_test.h"
#include "tools/encodinglist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Stands for the caller's file dialog: browsing "chooses" the next answer.
class FakeFileDialog : public CallerFileDialog {
public:
    // The initial list is what the dialog finds before any browsing; by default no file is chosen.
    explicit FakeFileDialog(QStringList initial = {}) : files(std::move(initial)) {}
    // An empty next list plays the user who cancels: the call is still counted, but the earlier
    // selection stays. The next list is not used up, so a test must clear it before a second
    // browse that should be cancelled.
    bool browse() override
    {
        ++browses;
        if (next.isEmpty())
            return false;
        files = next;
        return true;
    }
    QStringList selectedFiles() const override { return files; }
    QStringList files;
    QStringList next;
    int browses = 0;
};

// Runs one encoding dialog in its open and save modes, with an Answer prepared before each execute
// call because that call blocks. The caller's variables carry values in and, after OK, out again.
// The dialog lives through the whole test, so its fill count and list carry over from one run to
// the next. The owner is declared before the dialog and so destroyed after it; the other way
// round, the owner would try to delete a child that was not created with new.
class EncodingDialogTest : public qxtest::QxTest {
protected:
    QWidget owner;
    TFileEncodingDlg dialog{&owner};
    using Answer = qxtest::ModalAnswer<TFileEncodingDlg>;

    // Selects by the code page stored with the item, so tests do not depend on the order of the
    // list. findData gives -1 for an unknown code page, which would leave nothing selected.
    void choose(int32_t codePage) { dialog.cbEncodings->setCurrentIndex(dialog.cbEncodings->findData(codePage)); }
};

TEST_F(EncodingDialogTest, OpenListStartsWithAutodetectAndIsFilledOncePerMode)
{
    FakeFileDialog files({u"/tmp/a.html"_qs});
    std::optional<int32_t> encoding;
    QString path;
    bool autodetect = false;
    QString first;
    Answer pick([&](TFileEncodingDlg *d) {
        first = d->cbEncodings->itemText(0);
        EXPECT_FALSE(d->cbSignature->isVisible());
        EXPECT_EQ(d->selectedEncoding(), kAutodetectCodePage) << "nothing passed in";
        d->OKBtn->click();
    });
    ASSERT_TRUE(dialog.executeForOpen(&files, &path, encoding, &autodetect));
    EXPECT_EQ(first, u"Unicode (autodetect)"_qs);
    // Autodetection is reported through the flag while the optional stays empty, so a caller has
    // to look at both.
    EXPECT_TRUE(autodetect);
    EXPECT_FALSE(encoding) << "autodetect gives no encoding";
    EXPECT_EQ(path, u"/tmp/a.html"_qs);
    EXPECT_EQ(dialog.fillCount(), 1);

    // The optional works in both directions: 1252 selects the entry when the dialog opens and is
    // written back on OK.
    encoding = 1252;
    Answer again([&](TFileEncodingDlg *d) {
        EXPECT_EQ(d->selectedEncoding(), 1252) << "preselected";
        d->OKBtn->click();
    });
    ASSERT_TRUE(dialog.executeForOpen(&files, &path, encoding, &autodetect));
    EXPECT_EQ(dialog.fillCount(), 1) << "the same mode keeps the list";
    EXPECT_FALSE(autodetect);
    EXPECT_EQ(encoding.value_or(0), 1252);

    // Saving offers no autodetect entry, so the list is refilled. With the first fill and the
    // return to open mode below, the count reaches 3.
    int32_t saveEncoding = 65001;
    bool signature = false;
    Answer save([](TFileEncodingDlg *d) {
        EXPECT_NE(d->cbEncodings->itemText(0), u"Unicode (autodetect)"_qs);
        d->OKBtn->click();
    });
    ASSERT_TRUE(dialog.executeForSave(&files, saveEncoding, signature));
    Answer back([](TFileEncodingDlg *d) {
        EXPECT_EQ(d->cbEncodings->itemText(0), u"Unicode (autodetect)"_qs);
        d->CancelBtn->click();
    });
    encoding = 28591;
    EXPECT_FALSE(dialog.executeForOpen(&files, &path, encoding, &autodetect));
    EXPECT_EQ(dialog.fillCount(), 3) << "each change of mode refills it";
    EXPECT_EQ(encoding.value_or(0), 28591) << "Cancel writes nothing";
}

TEST_F(EncodingDialogTest, PathFieldFollowsTheOpenSelection)
{
    // Several files cannot be shown as one path, so the field holds a fixed text and is read-only
    // until browsing leaves a single file.
    FakeFileDialog files({u"/d/a.html"_qs, u"/d/b.html"_qs, u"/d/c.html"_qs});
    std::optional<int32_t> encoding;
    QString path;
    Answer answer([&](TFileEncodingDlg *d) {
        EXPECT_EQ(d->edPath->text(), QString::fromUtf16(TFileEncodingDlg::kMultipleFiles));
        EXPECT_TRUE(d->edPath->isReadOnly());
        // The fake's answer is changed while the dialog is open, so the field must read the
        // selection again after browsing and not keep what it read at the start.
        files.next = {u"/d/one.html"_qs};
        d->btnBrowse->click();
        EXPECT_EQ(d->edPath->text(), u"/d/one.html"_qs);
        EXPECT_FALSE(d->edPath->isReadOnly()) << "one file can be edited";
        files.next.clear(); // browsing again and cancelling changes nothing
        d->btnBrowse->click();
        EXPECT_EQ(d->edPath->text(), u"/d/one.html"_qs);
        d->OKBtn->click();
    });
    // The autodetect flag may be null when the caller does not want it.
    ASSERT_TRUE(dialog.executeForOpen(&files, &path, encoding, nullptr));
    EXPECT_EQ(files.browses, 2);
    EXPECT_EQ(path, u"/d/one.html"_qs);

    // With no file chosen the field is empty but can be edited, so a typed path is enough to
    // accept the dialog.
    FakeFileDialog none;
    Answer empty([](TFileEncodingDlg *d) {
        EXPECT_TRUE(d->edPath->text().isEmpty());
        EXPECT_FALSE(d->edPath->isReadOnly());
        d->edPath->setText(u"\"/d/typed.html\""_qs);
        d->OKBtn->click();
    });
    ASSERT_TRUE(dialog.executeForOpen(&none, &path, encoding, nullptr));
    EXPECT_EQ(path, u"\"/d/typed.html\""_qs) << "the caller removes the quotes";
}

TEST_F(EncodingDialogTest, SignatureBoxFollowsUnicodeEncodingsButKeepsItsState)
{
    FakeFileDialog files;
    int32_t encoding = 1200;
    bool signature = true;
    Answer answer([&](TFileEncodingDlg *d) {
        EXPECT_TRUE(d->cbSignature->isVisible());
        EXPECT_TRUE(d->cbSignature->isEnabled());
        EXPECT_TRUE(d->cbSignature->isChecked());
        // Leaving 1200 for 1252 disables the signature box but keeps its tick, so going back to a
        // Unicode encoding would not lose the choice.
        choose(1252);
        EXPECT_FALSE(d->cbSignature->isEnabled());
        EXPECT_TRUE(d->cbSignature->isChecked());
        files.next = {u"/d/saved.html"_qs};
        d->btnBrowse->click();
        EXPECT_EQ(d->edPath->text(), u"/d/saved.html"_qs);
        d->OKBtn->click();
    });
    ASSERT_TRUE(dialog.executeForSave(&files, encoding, signature));
    EXPECT_EQ(encoding, 1252);
    EXPECT_TRUE(signature) << "returned unchanged while disabled";

    encoding = 1252;
    signature = false;
    Answer off([&](TFileEncodingDlg *d) {
        EXPECT_FALSE(d->cbSignature->isEnabled()) << "the rule runs on preselection too";
        // Choosing 65001 enables the box again, and the tick set afterwards is returned together
        // with the new encoding.
        choose(65001);
        EXPECT_TRUE(d->cbSignature->isEnabled());
        d->cbSignature->setChecked(true);
        d->OKBtn->click();
    });
    ASSERT_TRUE(dialog.executeForSave(&files, encoding, signature));
    EXPECT_EQ(encoding, 65001);
    EXPECT_TRUE(signature);
}

TEST_F(EncodingDialogTest, ASeparatorMovesTheSelectionUp)
{
    FakeFileDialog files;
    int32_t encoding = 65001;
    bool signature = false;
    Answer answer([&](TFileEncodingDlg *d) {
        const int separator = d->cbEncodings->findData(kSeparatorCodePage);
        // The separator must not be the first entry, because the selection moves to the one above
        // it.
        ASSERT_GT(separator, 0);
        const QString above = d->cbEncodings->itemText(separator - 1);
        // The correction happens within this call: the next line already finds the index one
        // lower, without any event processing.
        d->cbEncodings->setCurrentIndex(separator);
        EXPECT_EQ(d->cbEncodings->currentIndex(), separator - 1);
        EXPECT_EQ(d->cbEncodings->currentText(), above);
        d->OKBtn->click();
    });
    ASSERT_TRUE(dialog.executeForSave(&files, encoding, signature));
    // The result is the entry above the separator and not the 65001 that was selected when the
    // dialog opened.
    EXPECT_EQ(encoding, 1201);
}

} // namespace
