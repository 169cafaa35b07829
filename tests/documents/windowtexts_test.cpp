// The texts of the documents' windows (Open From the Web in both modes and
// the progress window of a request) are not cut at 96 or at 144 DPI: each
// window is opened in a child process at that DPI and every text widget is
// compared with its size hint.
#include "documents/web/topenfromwebform.h"
#include "documents/web/tupdatecheckform.h"
#include "documentsfixture.h"
#include "textfit.h"

#include <QCheckBox>

namespace qxtest {
namespace {

class DocumentWindowTexts : public DocumentsTest {};

TEST_F(DocumentWindowTexts, FitAtStandardAndHighDpi)
{
    for (const int dpi : {96, 144}) {
        QString output;
        EXPECT_EQ(runTestAtDpi(u"DocumentWindowTexts.DISABLED_InChild"_qs, dpi, &output), 0)
            << dpi << " DPI\n" << output.toStdString();
    }
}

// Run by the test above, at the DPI it asks for.
TEST_F(DocumentWindowTexts, DISABLED_InChild)
{
    for (const uint32_t mode : {TOpenFromWebForm::kModeOpenFromWeb, TOpenFromWebForm::kModeAddTarget}) {
        TOpenFromWebForm form(nullptr);
        form.mode = mode;
        form.UseUPCheckBox->setChecked(true);
        form.updateCredentialControls();
        EXPECT_EQ(clippedTexts(&form).join(u'\n').toStdString(), "") << "Open From the Web, mode " << mode;
    }

    TUpdateCheckForm progress(nullptr);
    progress.setAttribute(Qt::WA_DeleteOnClose, false);
    progress.setLabelText(u"Opening \"https://www.example.com/documents/2024/reports/index.html?page=2\"..."_qs);
    progress.built().markDone();
    EXPECT_EQ(clippedTexts(&progress).join(u'\n').toStdString(), "") << "progress window";
}

} // namespace
} // namespace qxtest
