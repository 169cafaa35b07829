// The texts of the core's windows (the task-dialog box and the splash
// window) are not cut at 96 or at 144 DPI: each window is opened in a child
// process at that DPI and every text widget is compared with its size hint.
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtaskdialogform.h"
#include "core/windows/jyxtdinfo.h"
#include "core/windows/splashwindow.h"
#include "core/windows/squeezedlabel.h"
#include "qx_test.h"
#include "textfit.h"

#include <memory>

namespace {

class CoreWindowTexts : public qxtest::QxTest {};

TEST_F(CoreWindowTexts, ALongTextIsShortenedInTheMiddleNotCut)
{
    const QString address = u"https://www.example.com/a/very/long/path/to/the/page/index.html?page=2"_qs;
    SqueezedLabel label;
    label.setFullText(address);
    label.show();
    label.resize(label.fontMetrics().horizontalAdvance(address) / 2, label.sizeHint().height());
    EXPECT_TRUE(label.text().startsWith(u"https://"_qs)) << label.text().toStdString();
    EXPECT_TRUE(label.text().endsWith(u"page=2"_qs)) << label.text().toStdString();
    EXPECT_TRUE(label.text().contains(QChar(0x2026)));
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.contentsRect().width());
    EXPECT_EQ(label.toolTip(), address);
    label.resize(label.fontMetrics().horizontalAdvance(address) + 10, label.height());
    EXPECT_EQ(label.text(), address);
    EXPECT_EQ(label.toolTip(), u""_qs);
}

TEST_F(CoreWindowTexts, FitAtStandardAndHighDpi)
{
    for (const int dpi : {96, 144}) {
        QString output;
        EXPECT_EQ(qxtest::runTestAtDpi(u"CoreWindowTexts.DISABLED_InChild"_qs, dpi, &output), 0)
            << dpi << " DPI\n" << output.toStdString();
    }
}

// Run by the test above, at the DPI it asks for.
TEST_F(CoreWindowTexts, DISABLED_InChild)
{
    // A box with every part the program's boxes use, as long as they come.
    JyxTDInfo info;
    info.flags |= JyxTDInfo::kSaveButtons;
    info.addCustomButton(u"Save &All");
    info.setFooterWarning(u"This file has also changed on disk. If you save, then the changes on disk will be lost.",
                          0);
    info.setExpandedText(u"If you continue, you'll be asked the filename and encoding to use to save the first "
                         u"document. After that, ALL opened documents will automatically be saved using the same "
                         u"encoding (with no prompting).",
                         0);
    info.verificationText = std::make_unique<StrStoreW>(u"&Do not show this again");
    BoxDescription box = describeTaskDialog(
        u"The Shift key was held down for a 'Save All' operation.\n\nThis will force all opened documents to be "
        u"resaved with a single specified character encoding (that you will be asked for next).",
        u"PYX Quillox: Save Changes?", JyxMB::kIconWarning, u"Save changes to \"a-rather-long-file-name.html\"?",
        &info);
    for (const bool expanded : {false, true}) {
        JyxTaskDialogForm form(box);
        form.setExpanded(expanded);
        EXPECT_EQ(qxtest::clippedTexts(&form).join(u'\n').toStdString(), "") << "task dialog, expanded " << expanded;
    }

    prgclass program(&prg);
    prg->ifc->flags5 |= interfaceclass::kFlags5ShowSplash;
    showSplash();
    ASSERT_NE(SplashForm, nullptr);
    setSplashStatus(u"Initializing editors and other controls...");
    EXPECT_EQ(qxtest::clippedTexts(SplashForm).join(u'\n').toStdString(), "") << "splash window";
    closeSplash();
}

} // namespace
