// The texts of the main window (its panels, placards, tool and status bars,
// the results window's tabs) are not cut at 96 or at 144 DPI: the window is
// opened in a child process at that DPI and every text widget is compared
// with its size hint.
#include "formfixture.h"
#include "mainwindow/results/resultswindow.h"
#include "textfit.h"

#include <QTabWidget>

namespace {

class MainWindowTexts : public qxtest::FormTest {};

TEST_F(MainWindowTexts, FitAtStandardAndHighDpi)
{
    for (const int dpi : {96, 144}) {
        QString output;
        EXPECT_EQ(qxtest::runTestAtDpi(u"MainWindowTexts.DISABLED_InChild"_qs, dpi, &output), 0)
            << dpi << " DPI\n" << output.toStdString();
    }
}

// Run by the test above, at the DPI it asks for: the window as it starts,
// with each results tab in front once.
TEST_F(MainWindowTexts, DISABLED_InChild)
{
    useDefaultSchemes();
    ASSERT_TRUE(buildForm());
    form->idlePass();
    QTabWidget *pages = form->ResultsPageControl;
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        EXPECT_EQ(qxtest::clippedTexts(form.get()).join(u'\n').toStdString(), "")
            << "results tab " << pages->tabText(i).toStdString();
    }
}

} // namespace
