// The texts of the tools' windows (file encoding in both modes, Go to Line,
// the list editor and the tips window) are not cut at 96 or at 144 DPI: each
// window is opened in a child process at that DPI and every text widget is
// compared with its size hint.
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "modal_answer.h"
#include "qx_test.h"
#include "textfit.h"
#include "tools/tfileencodingdlg.h"
#include "tools/tgotolineform.h"
#include "tools/tjyxlisteditorform.h"
#include "tools/tjyxtipform.h"

#include <QPushButton>

#include <memory>

namespace {

class OneFile : public CallerFileDialog {
public:
    bool browse() override { return false; }
    QStringList selectedFiles() const override { return {u"/home/user/sites/example/index.html"_qs}; }
};

std::string clipped(QWidget *window)
{
    return qxtest::clippedTexts(window).join(u'\n').toStdString();
}

class ToolWindowTexts : public qxtest::QxTest {};

TEST_F(ToolWindowTexts, FitAtStandardAndHighDpi)
{
    for (const int dpi : {96, 144}) {
        QString output;
        EXPECT_EQ(qxtest::runTestAtDpi(u"ToolWindowTexts.DISABLED_InChild"_qs, dpi, &output), 0)
            << dpi << " DPI\n" << output.toStdString();
    }
}

// Run by the test above, at the DPI it asks for.
TEST_F(ToolWindowTexts, DISABLED_InChild)
{
    prgclass program(&prg);
    prg->vol->mainWindowReady = true;
    QWidget owner;
    OneFile files;
    for (const bool save : {false, true}) {
        TFileEncodingDlg dialog(&owner);
        qxtest::ModalAnswer<TFileEncodingDlg> answer([&](TFileEncodingDlg *d) {
            EXPECT_EQ(clipped(d), "") << "file encoding, save " << save;
            d->CancelBtn->click();
        });
        std::optional<int32_t> encoding;
        int32_t saveEncoding = 65001;
        bool flag = false;
        QString path;
        if (save)
            dialog.executeForSave(&files, saveEncoding, flag);
        else
            dialog.executeForOpen(&files, &path, encoding, &flag);
        EXPECT_TRUE(answer.answered());
    }

    TGoToLineForm goToLine(&owner);
    goToLine.setLineCount(1234567);
    EXPECT_EQ(clipped(&goToLine), "") << "Go to Line";

    for (const int mode : {0, 1}) {
        TJyxListEditorForm editor(&owner);
        editor.setMode(mode);
        EXPECT_EQ(clipped(&editor), "") << "list editor, mode " << mode;
    }

    showTipsWindow(&owner, kTipsEvenWhenOff);
    ASSERT_TRUE(JyxTipForm);
    EXPECT_EQ(clipped(JyxTipForm), "") << "tips window";
    destroyTipWindow();
}

} // namespace
